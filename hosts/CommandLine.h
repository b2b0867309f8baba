#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"

// The exit status of a game that finds another game playing on its saved progress.
constexpr int kProgressInUse = 3;

// Random play after the script (--monkey SEED:SECONDS). Outside CommandLine, so std::optional sees a
// complete type with its defaults (Clang rejects the nested form).
struct MonkeyRun {
    std::uint64_t seed = 1;
    double seconds = 0;
};

struct CommandLine {
    bool help = false;
    bool headless = false;
    std::filesystem::path assets;
    std::filesystem::path settings;
    std::vector<std::pair<std::string, int>> sets;
    std::uint64_t seed = 1;
    std::optional<eng::Date> date;
    std::string start = "Scene_Splash";
    std::string script = "-";
    std::string trace;
    std::filesystem::path shots = "shots";
    std::optional<MonkeyRun> monkey;   // random play after the script
    std::filesystem::path play;        // desktop: a scenario script played in the window on its own clock
    std::filesystem::path frameTimes;  // desktop: every presented frame's time written here
};

// False with a reason for an unknown option, a missing value or a bad number or date.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
std::string helpText();
// The built assets next to the program: <build>/hosts/chalkstorm -> <build>/assets.
std::filesystem::path defaultAssetFolder(const char* argv0);
// The player's data folder: $XDG_DATA_HOME/chalkstorm, else ~/.local/share/chalkstorm.
std::filesystem::path defaultSettingsFolder();
