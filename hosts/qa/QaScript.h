#pragma once
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qa {

class Session;

struct Command {
    std::string name;
    std::vector<double> numbers;
    std::string text;  // shot name
    int line = 0;
};

struct Script {
    std::vector<Command> commands;
};

// Parses a whole script; on the first bad line returns nullopt with "FILE:LINE: reason" in `error`.
std::optional<Script> parseScript(std::istream& in, const std::string& fileName, std::string& error);

// Runs the commands until the script or the game ends. Returns the exit code of the run: the game's
// own code if it ended, 0 at the end of the script, 2 when a command fails (reason in `error`).
int runScript(Session& session, const Script& script, const std::string& fileName, std::string& error);

}  // namespace qa
