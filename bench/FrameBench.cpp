// Frame CPU (update + draw) of the game against the naive baseline, measured side by side in one
// process: at every moment a playthrough script measures or shoots (its `stats` and `shot` lines), two
// copies of the game, one on the engine's renderer and one on the naive one, are brought to the same
// moment and then run frame for frame, alternating, so both see the same machine at the same time.
// Before each measured frame its side draws the frame it stands at once more, unmeasured: a game runs
// alone, so neither side is timed while the processor's caches still hold the other's pictures (with single
// frames alternating, the engine's frames took about twice as long as alone, the naive renderer's pages of
// whole pictures having pushed everything else out). --cold-caches measures that way instead.
//
//   frame_bench [--pairs N] [--csv FILE] [--as-before] [--cold-caches] [--at SECONDS] [--only engine|naive]
//               [--busiest N] [--copy-turned] [--perf-control CTL[,ACK]] [SCRIPT.qa ...]
//               (default: every *_playthrough.qa)
//
// --busiest N: instead of the scripts' own moments, the N frames of each script that cost the engine
// most: the script is first played on the engine alone, every frame drawn and timed (the completion
// bursts, the explosion, the fades' middles), then each of those frames is measured side by side as
// above. --copy-turned: the engine's software renderer draws turned quads (particles) with SDL's
// rotating copy, one call each, as before it filled them itself.
//
// --as-before: the engine side runs without atlases and without culling, as the engine drew before
// them (pictures trimmed one by one, one texture each, batched draws), for the before/after record.
// --at: only the moments at that game time (to a frame); with --busiest, the frame at that time. --only: run
// one side's frames and not the other's, so a profiler sees one renderer alone (the ratio is then
// meaningless). --perf-control: the FIFOs of `perf record -D -1 --control fifo:CTL,ACK`, so perf samples the
// measured frames only:
//   mkfifo ctl ack
//   perf record -D -1 --control fifo:ctl,ack -g -- frame_bench --perf-control ctl,ack --only engine ...
// Prints one line per moment: median frame time of each (with min-max), the ratio of the medians, the
// draw calls of each, and the texture memory of each (the naive side holds every picture whole).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "NaiveRenderer.h"
#include "engine/core/Director.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/services/Assets.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"

namespace fs = std::filesystem;

namespace {

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return {};
    return {v[v.size() / 2], v.front(), v.back()};
}

struct Moment {
    std::string script;
    double time = 0;
    Spread engine, naive;
    int engineDraws = 0, naiveDraws = 0;
    // Texture memory at the moment: the engine's pages against every picture as its own whole texture.
    double engineTexMiB = 0, naiveTexMiB = 0;
};

// The leading "# start:" and "# set:" comments of a script.
qa::Options optionsFor(const fs::path& script, const fs::path& settings) {
    qa::Options o;
    o.assets = CHALK_BUILT_ASSETS;
    o.settings = settings;
    o.date = eng::Date{2024, 3, 1};
    o.shots = settings / "shots";
    std::ifstream head(script);
    for (std::string line; std::getline(head, line) && line.rfind("#", 0) == 0;) {
        if (line.rfind("# start: ", 0) == 0) o.start = line.substr(9);
        if (auto eq = line.find('='); line.rfind("# set: ", 0) == 0 && eq != std::string::npos)
            o.sets.emplace_back(line.substr(7, eq - 7), std::stoi(line.substr(eq + 1)));
    }
    return o;
}

double frameMicros(qa::Session& s) {
    auto t0 = std::chrono::steady_clock::now();
    s.frames(1);
    s.engine().render();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

struct Setup {
    int pairs = 40;
    bool asBefore = false;
    bool coldCaches = false;  // no unmeasured frame of its own side before each measured one
    bool runEngine = true, runNaive = true;
    double at = -1;   // game time of the only moments to measure; below zero, every moment
    int busiest = 0;  // above zero: the scripts' costliest frames instead of their moments
    bool copyTurned = false;
    std::string perfControl, perfAck;  // perf record's control and acknowledgement FIFOs, if any
};

// Switches a `perf record --control` on or off (waiting for its acknowledgement when there is a FIFO
// for it), so a profile holds the measured frames and not the loading and playing up to them.
void tellProfiler(const Setup& setup, const char* command) {
    if (setup.perfControl.empty()) return;
    if (std::FILE* ctl = std::fopen(setup.perfControl.c_str(), "w")) {
        std::fprintf(ctl, "%s\n", command);
        std::fclose(ctl);
    }
    if (setup.perfAck.empty()) return;
    if (std::FILE* ack = std::fopen(setup.perfAck.c_str(), "r")) {
        char line[16];
        if (!std::fgets(line, sizeof line, ack)) line[0] = 0;
        std::fclose(ack);
    }
}

// Both copies play the script up to its `stats` line number `upTo` (without its shots), then run `pairs`
// frames each, alternating. Nothing when the moment is not one of those asked for.
// Thrown by a session's frame hook when the frame to be measured is reached.
struct Reached {};

// Stops the script at the end of its frame number `frame` (counted from 1), when there is one.
void reachFrame(qa::Options& options, long frame) {
    if (frame <= 0) return;
    auto count = std::make_shared<long>(0);
    options.afterFrame = [count, frame] {
        if (++*count == frame) throw Reached{};
    };
}

void play(qa::Session& s, const qa::Script& script, const std::string& name) {
    std::string error;
    try {
        qa::runScript(s, script, name, error);
    } catch (const Reached&) {
    }
}

void switchEngine(qa::Session& engine, const Setup& setup) {
    if (auto* sdl = dynamic_cast<eng::SdlRenderer*>(&engine.engine().renderer()))
        sdl->setFillingTurnedQuads(!setup.copyTurned);
}

// Plays the whole script on the engine alone, every frame drawn and timed; the numbers (from 1) of
// its `count` costliest frames, at least ten frames apart.
std::vector<long> busiestFrames(const fs::path& file, const qa::Script& script, const Setup& setup,
                                int count) {
    qa::Script all;
    for (const qa::Command& c : script.commands)
        if (c.name != "shot" && c.name != "stats") all.commands.push_back(c);
    fs::path root = fs::temp_directory_path() / ("chalk-frame-scan-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::vector<std::pair<double, long>> costs;
    {
        qa::Options options = optionsFor(file, root);
        options.atlases = !setup.asBefore;
        qa::Session* session = nullptr;
        long frames = 0;
        options.afterFrame = [&] {
            ++frames;
            if (!session || session->ended()) return;
            const std::size_t bytes = session->engine().assets().textureBytes();
            auto t0 = std::chrono::steady_clock::now();
            session->engine().render();
            auto t1 = std::chrono::steady_clock::now();
            // A frame that decoded a page is not a busy frame to draw: what it costs is the decoding,
            // which the frame-time recorder (bench/frame_times.sh) looks at.
            if (session->engine().assets().textureBytes() > bytes) return;
            // Drawn once more: the lesser of the two, so that one-off work (a text made) and a
            // moment's noise do not make a frame look busy.
            session->engine().render();
            auto t2 = std::chrono::steady_clock::now();
            const double first = std::chrono::duration<double, std::micro>(t1 - t0).count();
            const double second = std::chrono::duration<double, std::micro>(t2 - t1).count();
            costs.emplace_back(std::min(first, second), frames);
        };
        qa::Session engine(options);
        session = &engine;
        engine.engine().director().setCulling(!setup.asBefore);
        switchEngine(engine, setup);
        play(engine, all, file.filename().string());
        session = nullptr;
    }
    fs::remove_all(root);
    std::sort(costs.begin(), costs.end(), std::greater<>());
    std::vector<long> chosen;
    for (const auto& [micros, frame] : costs) {
        if (static_cast<int>(chosen.size()) >= count) break;
        if (std::any_of(chosen.begin(), chosen.end(), [f = frame](long c) { return std::labs(c - f) < 10; }))
            continue;
        chosen.push_back(frame);
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::optional<Moment> measure(const fs::path& file, const qa::Script& script, std::size_t upTo,
                              const Setup& setup, long frame = 0) {
    qa::Script prefix;
    for (std::size_t i = 0; i < upTo; ++i)
        if (script.commands[i].name != "shot" && script.commands[i].name != "stats")
            prefix.commands.push_back(script.commands[i]);
    fs::path root = fs::temp_directory_path() / ("chalk-frame-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "engine");
    fs::create_directories(root / "naive");
    NaiveRenderer naiveRenderer(640, 1096);
    qa::Options naiveOptions = optionsFor(file, root / "naive");
    naiveOptions.renderer = &naiveRenderer;
    naiveOptions.atlases = false;
    reachFrame(naiveOptions, frame);
    qa::Session naive(naiveOptions);
    naive.engine().director().setCulling(false);
    qa::Options engineOptions = optionsFor(file, root / "engine");
    engineOptions.atlases = !setup.asBefore;
    reachFrame(engineOptions, frame);
    qa::Session engine(engineOptions);
    engine.engine().director().setCulling(!setup.asBefore);
    switchEngine(engine, setup);
    play(engine, prefix, file.filename().string());
    if (setup.at >= 0 && std::fabs(engine.time() - setup.at) > 0.5 / 60) {
        fs::remove_all(root);
        return std::nullopt;
    }
    play(naive, prefix, file.filename().string());
    Moment m;
    m.script = file.filename().string();
    m.time = engine.time();
    // Warm up: pages and pictures decoded, caches filled.
    for (int i = 0; i < 2; ++i) {
        if (setup.runEngine) frameMicros(engine);
        if (setup.runNaive) frameMicros(naive);
    }
    std::vector<double> e, n;
    tellProfiler(setup, "enable");
    for (int i = 0; i < setup.pairs; ++i) {
        if (setup.runEngine) {
            if (!setup.coldCaches) engine.engine().render();
            e.push_back(frameMicros(engine));
        }
        if (setup.runNaive) {
            if (!setup.coldCaches) naive.engine().render();
            n.push_back(frameMicros(naive));
        }
    }
    tellProfiler(setup, "disable");
    m.engine = spread(e);
    m.naive = spread(n);
    m.engineDraws = engine.engine().renderer().lastFrameStats().draws;
    m.naiveDraws = naive.engine().renderer().lastFrameStats().draws;
    m.engineTexMiB = static_cast<double>(engine.engine().assets().textureBytes()) / (1024.0 * 1024.0);
    m.naiveTexMiB = static_cast<double>(naive.engine().assets().textureBytes()) / (1024.0 * 1024.0);
    fs::remove_all(root);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    Setup setup;
    std::string csv;
    std::vector<fs::path> scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pairs" && i + 1 < argc)
            setup.pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--busiest" && i + 1 < argc)
            setup.busiest = std::max(1, std::atoi(argv[++i]));
        else if (a == "--copy-turned")
            setup.copyTurned = true;
        else if (a == "--as-before")
            setup.asBefore = true;
        else if (a == "--cold-caches")
            setup.coldCaches = true;
        else if (a == "--at" && i + 1 < argc)
            setup.at = std::atof(argv[++i]);
        else if (a == "--only" && i + 1 < argc) {
            std::string side = argv[++i];
            setup.runEngine = side == "engine";
            setup.runNaive = side == "naive";
        } else if (a == "--perf-control" && i + 1 < argc) {
            std::string fifos = argv[++i];
            auto comma = fifos.find(',');
            setup.perfControl = fifos.substr(0, comma);
            if (comma != std::string::npos) setup.perfAck = fifos.substr(comma + 1);
        } else if (a == "--csv" && i + 1 < argc)
            csv = argv[++i];
        else
            scripts.emplace_back(a);
    }
    if (scripts.empty()) {
        for (auto& entry : fs::directory_iterator(CHALK_SCENARIOS))
            if (entry.path().filename().string().ends_with("_playthrough.qa"))
                scripts.push_back(entry.path());
        std::sort(scripts.begin(), scripts.end());
    }
    std::FILE* out = csv.empty() ? nullptr : std::fopen(csv.c_str(), "w");
    if (out)
        std::fprintf(
            out,
            "script,time,engine_us,engine_min,engine_max,naive_us,naive_min,naive_max,engine_texmem_mib,"
            "naive_texmem_mib\n");
    std::printf("%-24s %8s  %28s  %28s  %7s  %9s  %s\n", "script", "time s", "engine us median [min-max]",
                "naive us median [min-max]", "naive/x", "draws e/n", "texmem MiB e/n");
    for (const fs::path& file : scripts) {
        std::ifstream in(file);
        std::string error;
        auto script = qa::parseScript(in, file.filename().string(), error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        auto isMoment = [&](std::size_t i) {
            return script->commands[i].name == "stats" || script->commands[i].name == "shot";
        };
        // The moments: the script's own stats and shot lines, or its costliest frames.
        std::vector<std::pair<std::size_t, long>> moments;
        if (setup.busiest > 0 && setup.at >= 0) {
            // The frame at that time, without looking for the busiest.
            moments.emplace_back(script->commands.size(), std::lround(setup.at * 60));
        } else if (setup.busiest > 0) {
            for (long frame : busiestFrames(file, *script, setup, setup.busiest))
                moments.emplace_back(script->commands.size(), frame);
        } else {
            for (std::size_t i = 0; i < script->commands.size(); ++i)
                // A stats line right after a shot is the same moment.
                if (isMoment(i) && !(i > 0 && isMoment(i - 1))) moments.emplace_back(i, 0);
        }
        for (const auto& [upTo, frame] : moments) {
            std::optional<Moment> found = measure(file, *script, upTo, setup, frame);
            if (!found) continue;
            const Moment& m = *found;
            std::printf(
                "%-24s %8.3f  %9.0f [%7.0f-%7.0f]  %9.0f [%7.0f-%7.0f]  %6.1fx  %4d/%-4d  %.1f/%.1f (%.0f "
                "%%)\n",
                m.script.c_str(), m.time, m.engine.median, m.engine.min, m.engine.max, m.naive.median,
                m.naive.min, m.naive.max, m.naive.median / std::max(m.engine.median, 1e-9), m.engineDraws,
                m.naiveDraws, m.engineTexMiB, m.naiveTexMiB,
                100 * m.engineTexMiB / std::max(m.naiveTexMiB, 1e-9));
            std::fflush(stdout);
            if (out)
                std::fprintf(out, "%s,%.3f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.2f,%.2f\n", m.script.c_str(),
                             m.time, m.engine.median, m.engine.min, m.engine.max, m.naive.median, m.naive.min,
                             m.naive.max, m.engineTexMiB, m.naiveTexMiB);
        }
    }
    if (out) std::fclose(out);
    return 0;
}
