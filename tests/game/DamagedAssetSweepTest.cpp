// Every asset a scenario script uses, taken away or damaged in turn, with the script played again: no
// crash, no hang, and the lost file named in the trace ("missing FILE"). By default each file is removed;
// CHALK_ASSET_SWEEP=full also empties it and cuts it in half (as .ci/reliability.sh does).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/services/Assets.h"
#include "hosts/qa/QaScript.h"
#include "tests/game/support/AssetFolderCopy.h"
#include "tests/game/support/GameHarness.h"

namespace {

namespace fs = std::filesystem;

struct Scenario {
    std::string file;
    qa::Options options;
    qa::Script script;
};

// The script without its shots (pictures are not what this test looks at) and the first screen and
// saved values its leading comments name.
Scenario load(const fs::path& path, const fs::path& settings) {
    Scenario s{path.filename().string(), harness::options(settings, "Scene_Splash"), {}};
    harness::applyScriptHeader(s.options, path);
    std::ifstream in(path);
    std::string error;
    auto script = qa::parseScript(in, s.file, error);
    EXPECT_TRUE(script) << error;
    if (script)
        for (auto& c : script->commands)
            if (c.name != "shot") s.script.commands.push_back(c);
    return s;
}

enum class Damage { Removed, Emptied, CutInHalf };
const char* describe(Damage d) {
    return d == Damage::Removed ? "removed" : d == Damage::Emptied ? "emptied" : "cut in half";
}

std::vector<fs::path> scenarioFiles() {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(CHALK_TEST_SCENARIOS))
        if (e.path().extension() == ".qa") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class AssetSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(AssetSweep, EveryUsedFileLostInTurnIsNamedAndTheScriptPlaysOn) {
    const fs::path path = fs::path(CHALK_TEST_SCENARIOS) / GetParam();
    const char* mode = std::getenv("CHALK_ASSET_SWEEP");
    const bool full = mode && std::string(mode) == "full";
    std::vector<Damage> damages = {Damage::Removed};
    if (full) damages = {Damage::Removed, Damage::Emptied, Damage::CutInHalf};

    std::set<std::string> used;
    {
        harness::TempFolder settings;
        Scenario clean = load(path, settings.path());
        qa::Session session(clean.options);
        std::string error;
        qa::runScript(session, clean.script, clean.file, error);
        for (const auto& name : session.engine().assets().requested())
            if (fs::is_regular_file(harness::assetFolder() / name)) used.insert(name);
    }
    ASSERT_FALSE(used.empty());

    int cases = 0, named = 0;
    for (const auto& name : used) {
        for (Damage damage : damages) {
            harness::AssetFolderCopy assets;
            if (damage == Damage::Removed) assets.remove(name);
            if (damage == Damage::Emptied) assets.cutShort(name, 0, 1);
            if (damage == Damage::CutInHalf) assets.cutShort(name, 1, 2);
            harness::TempFolder settings;
            Scenario s = load(path, settings.path());
            s.options.assets = assets.path();
            qa::Session session(s.options);
            std::string error;
            const int code = qa::runScript(session, s.script, s.file, error);
            ++cases;
            EXPECT_EQ(code, 0) << name << " " << describe(damage) << ": " << error;
            const bool said = session.count("missing " + name) == 1;
            named += said ? 1 : 0;
            // A file cut in half may still decode (a sound, a JPEG's first rows); a lost one never does.
            if (damage != Damage::CutInHalf) {
                EXPECT_TRUE(said) << name << " " << describe(damage) << " was not named";
            }
        }
    }
    RecordProperty("cases", cases);
    std::printf("[          ] %s: %zu files, %d cases, %d named\n", GetParam().c_str(), used.size(), cases,
                named);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AssetSweep, ::testing::ValuesIn([] {
                             std::vector<std::string> names;
                             for (auto& f : scenarioFiles()) names.push_back(f.filename().string());
                             return names;
                         }()),
                         [](const auto& info) {
                             std::string n = info.param.substr(0, info.param.find('.'));
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
