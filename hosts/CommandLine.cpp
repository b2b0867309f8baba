/*
 * Turns the program's arguments into a CommandLine, builds the help text, and finds the default
 * folders for assets and saved progress. The small parsers in the unnamed namespace check one kind
 * of text each and report failure as false; parseCommandLine calls them and words the error for
 * the user. It stops at the first bad argument, so the options before it are already stored in the
 * output when it returns false. The screen names come from flow::screenNames(), both for checking
 * --start and for the list in the help, so the two agree.
 */
#include "hosts/CommandLine.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "game/app/SceneFlow.h"

namespace {

// Exactly an optional minus and decimal digits: no spaces, no plus, nothing after.
bool parseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    if (s.empty() || s[0] == '+') return false;
    // from_chars skips no spaces and ignores the locale. A number too large for long long comes
    // back as an error code instead of a wrapped value.
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // The end check refuses trailing text: "12x" parses as 12 but stops one character early.
    return ec == std::errc{} && ptr == end;
}

bool parseUnsigned(const std::string& s, std::uint64_t& out) {
    const char* end = s.data() + s.size();
    // The first character must be a digit, so "-1", "+1" and " 1" all fail, as does an empty
    // string.
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// A saved key as the game spells them: letters, digits and underscores.
bool validKey(const std::string& key) {
    if (key.empty()) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Exactly YYYY-MM-DD, a real calendar day.
bool parseDate(const std::string& s, eng::Date& d) {
    // The length is tested first, so every fixed position read below exists.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    // Digits are checked before stoi runs, because stoi would accept a leading space or sign and
    // throws when it finds no number.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
    // February has 29 here so that a leap day passes the range test; the leap year rule below then
    // decides. 2000-02-29 passes, 1900-02-29 does not.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || day < 1 || day > days[m - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && day == 29 && !leap) return false;
    // Written only once every check has passed, so a refused date leaves the caller's value as it
    // was.
    d = {y, m, day};
    return true;
}

// SEED:SECONDS of random play.
bool parseMonkey(const std::string& s, std::uint64_t& seed, double& seconds) {
    // Splits at the first colon: "7:60" gives seed 7 and 60 seconds, while "7:60:1" fails because
    // "60:1" is not a plain number.
    const auto colon = s.find(':');
    if (colon == std::string::npos || !parseUnsigned(s.substr(0, colon), seed)) return false;
    std::uint64_t whole = 0;
    // Whole seconds from 1 to 10,000,000. The seed has already been stored by now, even if this
    // test fails.
    if (!parseUnsigned(s.substr(colon + 1), whole) || whole == 0 || whole > 10'000'000) return false;
    seconds = static_cast<double>(whole);
    return true;
}

}  // namespace

// Walks the arguments once from left to right. A repeated option overwrites its earlier value,
// except --set, which collects. On false, error holds the reason and out may be partly filled, so
// the caller must not use it.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. Whatever comes next is taken, even if it starts with a dash; that is
        // how "--script -" works.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a later bad argument still makes the call fail.
            out.help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--assets") {
            if (!value(v)) return false;
            out.assets = v;
        } else if (a == "--settings") {
            if (!value(v)) return false;
            out.settings = v;
        } else if (a == "--set") {
            if (!value(v)) return false;
            auto eq = v.find('=');
            long long n;
            // The order matters: n has no value until parseInt succeeds, and only then is its
            // range tested. Parsing into long long lets 3000000000 be read and refused here before
            // the narrowing cast to int below.
            if (eq == std::string::npos || !validKey(v.substr(0, eq)) || !parseInt(v.substr(eq + 1), n) ||
                n < INT32_MIN || n > INT32_MAX) {
                error = "--set wants KEY=INTEGER, not '" + v + "'";
                return false;
            }
            // Entries keep their command line order, and a key given twice stays in the list
            // twice.
            out.sets.emplace_back(v.substr(0, eq), static_cast<int>(n));
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parseUnsigned(v, out.seed)) {
                error = "--seed wants a non-negative integer, not '" + v + "'";
                return false;
            }
        } else if (a == "--date") {
            if (!value(v)) return false;
            eng::Date d;
            if (!parseDate(v, d)) {
                error = "--date wants YYYY-MM-DD, not '" + v + "'";
                return false;
            }
            out.date = d;
        } else if (a == "--monkey") {
            if (!value(v)) return false;
            // The value must exist before its fields can be filled. A second --monkey starts again
            // from fresh fields.
            out.monkey.emplace();
            if (!parseMonkey(v, out.monkey->seed, out.monkey->seconds)) {
                error = "--monkey wants SEED:SECONDS (whole seconds of game time), not '" + v + "'";
                return false;
            }
        } else if (a == "--start") {
            if (!value(v)) return false;
            out.start = v;
        } else if (a == "--script") {
            if (!value(v)) return false;
            out.script = v;
        } else if (a == "--play") {
            if (!value(v)) return false;
            out.play = v;
        } else if (a == "--frame-times") {
            if (!value(v)) return false;
            out.frameTimes = v;
        } else if (a == "--trace") {
            if (!value(v)) return false;
            out.trace = v;
        } else if (a == "--shots") {
            if (!value(v)) return false;
            out.shots = v;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Checked after the loop whether or not --start was given, so the default held in out.start
    // must be a known screen name too.
    bool known = false;
    for (auto& n : flow::screenNames()) known = known || n == out.start;
    if (!known) {
        error = "unknown screen class '" + out.start + "' for --start";
        return false;
    }
    return true;
}

std::string helpText() {
    std::string screens;
    for (auto& n : flow::screenNames()) screens += "    " + n + "\n";
    // The compiler joins these adjacent literals into one before the single + adds the screen
    // list, so a new line of help needs no operator of its own.
    return "usage: chalkstorm [options]            the game in a window\n"
           "       chalkstorm --headless [options]  the QA runner: the real game without a window\n"
           "\n"
           "options:\n"
           "  --assets DIR       built assets (default: the assets folder beside the program's folder)\n"
           "  --settings DIR     saved progress (default: $XDG_DATA_HOME/chalkstorm or "
           "~/.local/share/chalkstorm;\n"
           "                     headless: a fresh temporary folder, removed at the end)\n"
           "  --set KEY=VALUE    save an integer before start-up (repeatable)\n"
           "  --seed N           seed of the game's random source (default 1)\n"
           "  --date YYYY-MM-DD  today's date for everything that reads the calendar\n"
           "  --start CLASS      start in this screen instead of the splash screen\n"
           "  --script FILE|-    headless: the script to run (default: standard input)\n"
           "  --play FILE        desktop: play a scenario script in the window on the game's own clock\n"
           "                     (its touches at their frames; ends after its last line)\n"
           "  --frame-times FILE desktop: write how long each presented frame took to make, and list\n"
           "                     those over 16.7 ms on standard output at the end\n"
           "  --trace FILE|-     headless: write the trace of events here (- = standard output)\n"
           "  --shots DIR        headless: folder for shot PNGs (default: shots)\n"
           "  --monkey SEED:SECONDS\n"
           "                     headless: random play for SECONDS of game time after the script, on every\n"
           "                     screen, checking the game's invariants (exit 1 and the reason if one "
           "breaks)\n"
           "  --help             this text\n"
           "\n"
           "script lines (# starts a comment; coordinates are design points of 640 x 1096, origin "
           "bottom-left):\n"
           "  wait S                                advance S seconds (whole frames of 1/60 s)\n"
           "  until S                               advance to the absolute game time S\n"
           "  tap X Y | down X Y | move X Y | up X Y\n"
           "  drag X1 Y1 X2 Y2 [STEPS] [SECONDS]    down, evenly spaced moves, up (20 steps, 0.5 s)\n"
           "  key back                              the back key\n"
           "  background | foreground               the app leaves / comes back (no time passes between)\n"
           "  shot NAME                             PNG of the current frame into the shots folder\n"
           "  stats                                 render and trace the frame statistics (after a wait or\n"
           "                                        until, the frame before is drawn too, as in the game)\n"
           "  dump                                  trace the top scene's visible nodes, a node line each\n"
           "  quit                                  end the run (exit code 0)\n"
           "  A bad line stops the run with FILE:LINE: reason and exit code 2.\n"
           "\n"
           "trace lines: TIME scene CLASS | sound FILE | loop FILE ID | stop ID | host TEXT | link URL |\n"
           "             save KEY VALUE | save-failed KEY VALUE | settings repaired|damaged|unreadable |\n"
           "             missing FILE | monkey SCREEN | exit CODE | stats draws N fill F nodes N textures N "
           "texmem MIB |\n"
           "             hint SCREEN PICTURE (the idle hand appears, pointing at PICTURE: after 3 s with\n"
           "             nothing touched while the child could act, then every 5 s) |\n"
           "             node PICTURE X Y size W H scale SX SY rotation R opacity O z Z tag T touches "
           "yes|no depth D\n"
           "             (from dump: a picture, \"label text\" or kind; anchor and covered box in design "
           "points)\n"
           "\n"
           "desktop keys: mouse = finger, Escape / Backspace = back key, F3 = frame statistics\n"
           "\n"
           "screen classes for --start:\n" +
           screens;
}

std::filesystem::path defaultAssetFolder(const char* argv0) {
    std::error_code ec;
    // On Linux this link names the running executable, whatever the current folder or the way it
    // was started. With ec passed in, a failed read falls through to argv0 instead of throwing.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    // Drops the file name, then its folder: /opt/game/bin/app gives /opt/game/assets.
    return exe.parent_path().parent_path() / "assets";
}

std::filesystem::path defaultSettingsFolder() {
    // A variable that is set but empty counts as unset; otherwise the result would be a path
    // relative to the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "chalkstorm";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "chalkstorm";
    // With neither variable usable, progress goes to a folder under the current one.
    return "chalkstorm-data";
}
