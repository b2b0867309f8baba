/*
 * Runs one scripted session without a window and turns its outcome into an exit status. The script
 * is parsed first, then the trace output is opened, the settings folder chosen and locked, and
 * only then is a session built on it. Optional random play follows on the same options once that
 * session has been destroyed. Setup errors, a failed script step and a lost trace give 2, and
 * progress in use by another game gives its own status.
 */
#include "hosts/qa/QaRunner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

#include "engine/services/FolderLock.h"
#include "engine/services/Trace.h"
#include "hosts/qa/Monkey.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"

namespace {

// Random play after the script, on the same saved progress; exit code 1 when an invariant broke.
int runMonkey(const qa::Options& options, const MonkeyRun& monkey) {
    qa::Monkey player(options, monkey.seed);
    const qa::Monkey::Result r = player.play(monkey.seconds);
    std::string screens;
    // The map is sorted by name, so the same rounds print in the same order on every run.
    for (const auto& [name, rounds] : r.screens) screens += " " + name + "=" + std::to_string(rounds);
    std::fprintf(stderr, "monkey: seed %llu, %.0f s of game time, %lld actions, %d launches, rounds:%s\n",
                 static_cast<unsigned long long>(monkey.seed), r.gameSeconds, r.actions, r.launches,
                 screens.c_str());
    if (r.ok) {
        std::fprintf(stderr, "monkey: 0 faults\n");
        return 0;
    }
    std::fprintf(stderr, "monkey: FAULT %s\n", r.failure.c_str());
    return 1;
}

}  // namespace

int runHeadless(const CommandLine& cl) {
    std::string scriptName = cl.script == "-" ? std::string("<stdin>") : cl.script;
    std::ifstream file;
    if (cl.script != "-") {
        file.open(cl.script);
        if (!file) {
            std::fprintf(stderr, "%s: cannot open the script\n", cl.script.c_str());
            return 2;
        }
    }
    // Shared by parsing and running. A successful parse leaves it empty, which the check after the
    // script run relies on.
    std::string error;
    auto script = qa::parseScript(cl.script == "-" ? std::cin : file, scriptName, error);
    if (!script) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    std::ofstream traceFile;
    std::ostream* traceOut = nullptr;
    if (cl.trace == "-") {
        traceOut = &std::cout;
    } else if (!cl.trace.empty()) {
        traceFile.open(cl.trace);
        if (!traceFile) {
            std::fprintf(stderr, "%s: cannot write the trace\n", cl.trace.c_str());
            return 2;
        }
        traceOut = &traceFile;
    }

    // Without --settings a run starts from a fresh install and leaves nothing behind, so two identical
    // runs give identical traces.
    std::filesystem::path scratch;
    if (cl.settings.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "chalkstorm-qa-XXXXXX").string();
        // The call replaces the X's in the string itself, so afterwards it holds the name of the
        // folder that was made.
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "chalkstorm: cannot make a temporary settings folder\n");
            return 2;
        }
        scratch = pattern;
    }
    // Cleans up on every return below. It is declared before the lock, so the lock is destroyed
    // first and the folder removed after it. With --settings the path is empty and the given
    // folder is left alone.
    struct RemoveScratch {
        std::filesystem::path path;
        ~RemoveScratch() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } removeScratch{scratch};

    // As in the desktop game: a second runner (or game) on the same progress ends at once.
    const eng::FolderLock progress(cl.settings.empty() ? scratch : cl.settings);
    if (!progress.letsAGamePlay()) return kProgressInUse;

    qa::Options o;
    o.assets = cl.assets;
    o.settings = cl.settings.empty() ? scratch : cl.settings;
    o.settingsReadOnly = !progress.held();
    o.sets = cl.sets;
    o.seed = cl.seed;
    o.date = cl.date;
    o.start = cl.start;
    o.shots = cl.shots;
    // A trace that did not reach its file (a full disk) is a failed run, however the script ended.
    int traceError = 0;
    if (traceOut)
        o.traceSink = [traceOut, &traceError](const std::string& line) {
            if (traceError) return;
            // Cleared first, so an error left by some earlier call is not reported as the reason
            // this write failed.
            errno = 0;
            *traceOut << line << '\n' << std::flush;
            // Only the first failure is kept, and later lines are dropped. A stream can fail
            // without setting errno, and EIO then keeps the value from staying 0, which means no
            // error.
            if (!*traceOut) traceError = errno ? errno : EIO;
        };
    const auto traceLost = [&] {
        if (!traceError) return false;
        std::fprintf(stderr, "%s: cannot write the trace: %s\n",
                     cl.trace == "-" ? "<stdout>" : cl.trace.c_str(), std::strerror(traceError));
        return true;
    };

    int code;
    {
        qa::Session session(o);
        code = qa::runScript(session, *script, scriptName, error);
        // The game's own exit code may also be 2, so the text decides whether there is a script
        // error to print.
        if (code == 2 && !error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
        // Reached with no exit code when the script ended or failed while the game was still
        // running; the trace then gets the status decided here.
        if (!session.exitCode()) session.engine().trace().event("exit", std::to_string(code));
    }
    // The session above is gone by now, so the two never use the settings folder at the same time.
    // A script that did not end with 0 skips the random play.
    if (code == 0 && cl.monkey) code = runMonkey(o, *cl.monkey);
    return traceLost() ? 2 : code;
}
