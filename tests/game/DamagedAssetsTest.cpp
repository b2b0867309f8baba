// Lost and damaged asset files: the game goes on without the element, names the file once on stderr
// and in the trace ("missing FILE"), and a button without its picture can still be pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/support/AssetFolderCopy.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::AssetFolderCopy;

constexpr eng::Vec2 kPlay{250, 548};
constexpr eng::Vec2 kCollect{490, 98};

int missingLines(const qa::Session& s, const std::string& name) {
    return s.count("missing " + name);
}

TEST(DamagedAssets, AMissingPictureIsNamedOnceHoweverOftenItIsAskedFor) {
    AssetFolderCopy assets;
    assets.remove("sh_bg.jpg");
    harness::TempFolder settings;
    auto o = harness::options(settings.path(), "Scene_Home");
    o.assets = assets.path();
    o.atlases = false;  // every picture from its own file: the file taken away is the one asked for
    qa::Session s(o);
    s.wait(1);
    // The daily bonus shows the same background; home again asks for it a third time.
    s.until(4);
    s.tap(kPlay);
    ASSERT_TRUE(harness::waitForScene(s, "Scene_DailyBonus", 3));
    s.wait(1.5);
    s.tap(kCollect);
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Home", 3));
    EXPECT_EQ(missingLines(s, "sh_bg.jpg"), 1);
}

// Lost or damaged files of the daily bonus, with every picture from its own file (atlases off) and, for
// the atlas itself, from the screen's atlas. A lost or damaged page is named once and its pictures come
// from their own files; without its description a screen simply has no atlas (the folder is all there is
// to go by), so nothing is named then.
struct LostFile {
    const char* name;
    int keep, of;  // what is left of it: 0 of 1 is an empty file, -1 no file at all
    bool atlases = false;
    int named = 1;  // how often the file is named
};

void PrintTo(const LostFile& f, std::ostream* os) {
    *os << f.name
        << (f.keep < 0 ? " removed" : " cut to " + std::to_string(f.keep) + "/" + std::to_string(f.of));
}

class LostAsset : public ::testing::TestWithParam<LostFile> {};

TEST_P(LostAsset, IsNamedAndTheGameGoesOn) {
    AssetFolderCopy assets;
    const LostFile f = GetParam();
    if (f.keep < 0)
        assets.remove(f.name);
    else
        assets.cutShort(f.name, f.keep, f.of);
    harness::TempFolder settings;
    auto o = harness::options(settings.path(), "Scene_DailyBonus");
    o.assets = assets.path();
    o.atlases = f.atlases;
    qa::Session s(o);
    s.wait(1.2);
    s.stats();  // drawn, so a page is decoded
    const eng::Node* background = s.find("sdb_bg.png");
    ASSERT_NE(background, nullptr);
    if (std::string(f.name) != "sdb_bg.png") {
        EXPECT_FALSE(background->boundingBox().empty()) << "the background came from its own file";
    }
    s.tap(kCollect);
    s.wait(0.5);
    s.stats();  // drawn too, with whatever is left
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Home", 3));
    EXPECT_EQ(missingLines(s, f.name), f.named);
}

INSTANTIATE_TEST_SUITE_P(Files, LostAsset,
                         ::testing::Values(LostFile{"sdb_bg.png", -1, 1}, LostFile{"sdb_bg.png", 0, 1},
                                           LostFile{"sdb_bg.png", 1, 2}, LostFile{"m_click.mp3", -1, 1},
                                           LostFile{"m_click.mp3", 0, 1}, LostFile{"p_coin.plist", -1, 1},
                                           LostFile{"p_coin.plist", 1, 2},
                                           LostFile{"f_DalelandsUncialCondensed.otf", -1, 1},
                                           LostFile{"f_DalelandsUncialCondensed.otf", 1, 8},
                                           LostFile{"dailybonus.atlas.0.png", -1, 1, true},
                                           LostFile{"dailybonus.atlas.0.png", 1, 2, true},
                                           LostFile{"dailybonus.atlas.0.png", 0, 1, true},
                                           LostFile{"dailybonus.atlas", -1, 1, true, 0}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

// Without "sh_btn_play.png" the play button takes the size and look of its pressed picture.
TEST(DamagedAssets, AButtonWithoutItsPictureCanStillBePressed) {
    AssetFolderCopy assets;
    assets.remove("sh_btn_play.png");
    harness::TempFolder settings;
    auto o = harness::options(settings.path(), "Scene_Home");
    o.assets = assets.path();
    o.atlases = false;
    qa::Session s(o);
    s.until(4);
    EXPECT_TRUE(harness::tapUntilSceneChanges(s, kPlay, 3));
    EXPECT_EQ(s.runningSceneName(), "Scene_DailyBonus");
    EXPECT_EQ(missingLines(s, "sh_btn_play.png"), 1);
}

// The sparkle of the collect button from a definition only a damaged or edited file holds: sizes far
// beyond the screen and a lifetime that is not a number are drawn safely (the software renderer used
// to crash on such sizes and the colour cast was undefined).
TEST(DamagedAssets, ASparkleWithAbsurdSizesAndLifetimesIsDrawnSafely) {
    AssetFolderCopy assets;
    assets.replace("p_coin.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>texture</key><string>p_star.png</string>
  <key>maxParticles</key><integer>50</integer>
  <key>duration</key><real>0.5</real>
  <key>lifetime</key><real>inf</real>
  <key>startSize</key><real>100000</real>
  <key>startSizeVariance</key><real>1e30</real>
  <key>endSize</key><real>nan</real>
  <key>startColor</key><string>inf 1 1 1</string>
</dict></plist>
)");
    harness::TempFolder settings;
    auto o = harness::options(settings.path(), "Scene_DailyBonus");
    o.assets = assets.path();
    qa::Session s(o);
    s.wait(1.2);
    s.tap(kCollect);
    for (int frame = 0; frame < 20; ++frame) {
        s.frames(1);
        s.stats();
    }
    EXPECT_TRUE(harness::waitForScene(s, "Scene_Home", 3));
}

}  // namespace
