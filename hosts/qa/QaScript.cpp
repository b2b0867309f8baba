/*
 * Reads scenario scripts into commands and plays them on a session. Parsing goes line by line: the
 * comment is cut off, the words are split, and the command is checked against a table of argument
 * counts and then against limits on time and steps. The first bad line ends it with a message
 * naming file and line. Running relies on those checks, since it indexes the numbers and converts
 * the step count without testing them again.
 */
#include "hosts/qa/QaScript.h"

#include <cmath>
#include <map>
#include <sstream>

#include "hosts/qa/QaSession.h"

namespace qa {

namespace {

// With wantsName set the command takes exactly one word and the two counts are not looked at.
// Otherwise the number of arguments must lie between them, both ends included.
struct Shape {
    int minNumbers, maxNumbers;
    bool wantsName;
};

// Every script command with the count of numbers it takes.
const std::map<std::string, Shape>& shapes() {
    // A drag takes two points, then optionally the steps and then the seconds, so the seconds
    // cannot be given without the steps. A command added here also needs a branch in runScript, or
    // it parses and does nothing.
    static const std::map<std::string, Shape> s = {
        {"wait", {1, 1, false}},       {"until", {1, 1, false}}, {"tap", {2, 2, false}},
        {"down", {2, 2, false}},       {"move", {2, 2, false}},  {"up", {2, 2, false}},
        {"drag", {4, 6, false}},       {"key", {0, 0, true}},    {"background", {0, 0, false}},
        {"foreground", {0, 0, false}}, {"shot", {0, 0, true}},   {"stats", {0, 0, false}},
        {"quit", {0, 0, false}},       {"dump", {0, 0, false}},
    };
    return s;
}

// The longest time one command may span and the most steps of a drag. Far beyond any real script (the
// longest waits half a minute, drags take 20 steps), near enough that a typo such as "wait 1e7" is
// refused at once rather than running for days.
constexpr double kLongestSeconds = 24 * 60 * 60;
constexpr double kMostDragSteps = 10000;

// The reason a command's time or steps are out of range, or "" when they are fine.
std::string checkTimeAndSteps(const Command& c) {
    // The count of numbers must have been checked before this is called, because the first one is
    // read without a test.
    auto tooLong = [](double seconds) { return seconds > kLongestSeconds; };
    const std::string longest = "time too large (at most 86400 s)";
    if (c.name == "wait" || c.name == "until") {
        if (c.numbers[0] < 0) return "negative time";
        if (tooLong(c.numbers[0])) return longest;
    }
    if (c.name == "drag" && c.numbers.size() >= 5) {
        double steps = c.numbers[4];
        // The comparison with floor refuses 2.5, and the upper limit keeps the later conversion to
        // int in range.
        if (steps < 1 || steps > kMostDragSteps || steps != std::floor(steps))
            return "drag steps must be a whole number from 1 to 10000";
    }
    if (c.name == "drag" && c.numbers.size() == 6) {
        if (c.numbers[5] < 0) return "negative time";
        if (tooLong(c.numbers[5])) return longest;
    }
    return {};
}

// May change out even when it returns false, so callers must look at the result first.
bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    std::size_t used = 0;
    try {
        out = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    // std::stod stops at the first character it cannot use: "12px" gives 12 with 2 of 4 characters
    // used and is refused here. It also accepts "inf" and "nan", which the finite test turns away.
    return used == word.size() && std::isfinite(out);
}

bool validShotName(const std::string& name) {
    // A shot name becomes a file name in the shots folder: no folders, no hidden files.
    if (name.empty() || name[0] == '.') return false;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold for bytes outside ASCII.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

}  // namespace

std::optional<Script> parseScript(std::istream& in, const std::string& fileName, std::string& error) {
    Script script;
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& reason) {
        error = fileName + ":" + std::to_string(lineNo) + ": " + reason;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // The cut comes before the words are split, so a # inside a word ends the line too: "shot
        // a#b" is read as "shot a".
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        // Blank and comment lines are skipped only after being counted, so line numbers in
        // messages match the script.
        if (w.empty()) continue;
        auto shape = shapes().find(w[0]);
        if (shape == shapes().end()) return fail("unknown command '" + w[0] + "'");
        Command c;
        c.name = w[0];
        c.line = lineNo;
        std::size_t argc = w.size() - 1;
        if (shape->second.wantsName) {
            if (argc != 1) return fail(c.name + " takes one word");
            c.text = w[1];
            if (c.name == "key" && c.text != "back")
                return fail("unknown key '" + c.text + "' (only 'back')");
            if (c.name == "shot" && !validShotName(c.text)) return fail("bad shot name '" + c.text + "'");
        } else {
            if (static_cast<int>(argc) < shape->second.minNumbers ||
                static_cast<int>(argc) > shape->second.maxNumbers)
                return fail(c.name + " takes " + std::to_string(shape->second.minNumbers) +
                            (shape->second.maxNumbers != shape->second.minNumbers
                                 ? " to " + std::to_string(shape->second.maxNumbers)
                                 : std::string()) +
                            " numbers");
            for (std::size_t i = 1; i < w.size(); ++i) {
                double v;
                if (!parseNumber(w[i], v)) return fail("bad number '" + w[i] + "'");
                c.numbers.push_back(v);
            }
            // Must follow the count check and the loop above, as it indexes the parsed numbers.
            if (std::string why = checkTimeAndSteps(c); !why.empty()) return fail(why);
        }
        script.commands.push_back(std::move(c));
    }
    // A script that cannot be read to its end (a folder, a read error) is not a shorter script.
    if (in.bad()) {
        ++lineNo;
        return fail("cannot read the script");
    }
    return script;
}

// Returns 2 with error filled when a shot fails. Otherwise it returns the game's exit code, or 0
// if the game is still running when the script ends.
int runScript(Session& s, const Script& script, const std::string& fileName, std::string& error) {
    auto point = [](const Command& c, std::size_t i) {
        return eng::Vec2{static_cast<float>(c.numbers[i]), static_cast<float>(c.numbers[i + 1])};
    };
    for (std::size_t i = 0; i < script.commands.size(); ++i) {
        const Command& c = script.commands[i];
        // Tested before each command, since the one before may have ended the game; the rest of
        // the script is then dropped.
        if (s.ended()) break;
        const std::string& n = c.name;
        // Looks one command ahead, so for "wait 2" followed by "stats" the session is told before
        // the wait starts. Only a directly following stats counts, and the last command has none
        // after it.
        const bool measuredNext = i + 1 < script.commands.size() && script.commands[i + 1].name == "stats";
        if (measuredNext && (n == "wait" || n == "until")) s.drawFrameBeforeNextMoment();
        if (n == "wait")
            s.wait(c.numbers[0]);
        else if (n == "until")
            s.until(c.numbers[0]);
        else if (n == "tap")
            s.tap(point(c, 0));
        else if (n == "down")
            s.down(point(c, 0));
        else if (n == "move")
            s.move(point(c, 0));
        else if (n == "up")
            s.up(point(c, 0));
        else if (n == "drag")
            s.drag(point(c, 0), point(c, 2), c.numbers.size() >= 5 ? static_cast<int>(c.numbers[4]) : 20,
                   c.numbers.size() >= 6 ? c.numbers[5] : 0.5);
        else if (n == "key")
            s.backKey();
        else if (n == "background")
            s.background();
        else if (n == "foreground")
            s.foreground();
        else if (n == "stats")
            s.stats();
        else if (n == "dump")
            s.dump();
        else if (n == "shot") {
            std::string why;
            if (!s.shot(c.text, why)) {
                // The line number stored while parsing lets a failure during the run point at the
                // script line, in the same form as a parse error.
                error = fileName + ":" + std::to_string(c.line) + ": " + why;
                return 2;
            }
        } else if (n == "quit")
            break;
    }
    return s.exitCode().value_or(0);
}

}  // namespace qa
