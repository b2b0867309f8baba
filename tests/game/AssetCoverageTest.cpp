// No picture, sound, particle definition or font the game asks for may be missing from the built
// assets: every file name written in the game's sources must exist, and every scenario script must
// play through without the engine recording a miss (that catches names built at run time too).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "engine/services/Assets.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/GameHarness.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesInGameSources() {
    static const std::regex name(R"re("([A-Za-z][A-Za-z0-9_]*\.(png|jpg|mp3|plist|otf|ttf))")re");
    std::set<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(fs::path(CHALK_SOURCE_DIR) / "game")) {
        if (!entry.is_regular_file()) continue;
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            // Examples in comments are not names the game asks for.
            auto first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line.compare(first, 2, "//") == 0) continue;
            for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    return names;
}

TEST(AssetCoverage, EveryFileNameInTheGameSourcesIsBuilt) {
    auto names = namesInGameSources();
    ASSERT_FALSE(names.empty());
    std::string missing;
    for (auto& n : names)
        if (!fs::is_regular_file(harness::assetFolder() / n)) missing += " " + n;
    EXPECT_TRUE(missing.empty()) << "not in the built assets:" << missing;
}

TEST(AssetCoverage, EveryScenarioPlaysWithoutAMissingAsset) {
    int played = 0;
    for (auto& entry : fs::directory_iterator(CHALK_TEST_SCENARIOS)) {
        if (entry.path().extension() != ".qa") continue;
        harness::TempFolder dir;
        auto options = harness::options(dir.path(), "Scene_Splash");
        std::ifstream in(entry.path());
        std::string error;
        auto script = qa::parseScript(in, entry.path().filename().string(), error);
        ASSERT_TRUE(script) << error;
        harness::applyScriptHeader(options, entry.path());
        qa::Session session(options);
        qa::runScript(session, *script, entry.path().filename().string(), error);
        std::string missing;
        for (auto& n : session.engine().assets().missing()) missing += " " + n;
        EXPECT_TRUE(missing.empty()) << entry.path().filename() << " asked for missing assets:" << missing;
        ++played;
    }
    EXPECT_GT(played, 0);
}

}  // namespace
