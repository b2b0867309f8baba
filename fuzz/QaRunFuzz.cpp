// Any bytes as a QA script, run on the real game with the built assets: a script that parses plays
// to its end (or the game's) with exit code 0, 2 or the game's own, never a crash, a hang or a
// sanitizer report. Scripts that would play more than a minute are cut to keep each run short.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"

namespace {

constexpr double kLongestPlay = 60;

// The game time a script asks for, as far as its numbers say.
double playTime(const qa::Script& script) {
    double total = 0, clock = 0;
    for (const qa::Command& c : script.commands) {
        if (c.name == "wait" && !c.numbers.empty()) total += c.numbers[0];
        if (c.name == "until" && !c.numbers.empty() && c.numbers[0] > clock) {
            total += c.numbers[0] - clock;
            clock = c.numbers[0];
        }
        if (c.name == "drag") total += c.numbers.size() > 5 ? c.numbers[5] : 0.5;
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    auto script = qa::parseScript(in, "fuzz.qa", error);
    if (!script || playTime(*script) > kLongestPlay) return 0;
    const auto settings = fuzz::scratchFolder() / "settings";
    std::filesystem::remove_all(settings);
    qa::Options options;
    options.assets = CHALK_FUZZ_ASSETS;
    options.settings = settings;
    options.shots = fuzz::scratchFolder();
    options.date = eng::Date{2027, 1, 3};
    qa::Session session(options);
    const int code = qa::runScript(session, *script, "fuzz.qa", error);
    if (code != 0 && code != 2 && !session.exitCode()) std::abort();
    return 0;
}
