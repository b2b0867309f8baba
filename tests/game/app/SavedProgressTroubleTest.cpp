// What the trace says when the saved progress cannot be read or written: "save" only for values on
// disk, "save-failed" for the others, and one "settings" line for a file found unreadable or damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/support/GameHarness.h"

namespace {

constexpr eng::Vec2 kCollect{490, 98};

// Both helper prefixes are tested at position 0 of the text, so "save" also catches "save-failed".
// The trace order is kept for the whole-list comparison.
std::vector<std::string> savesOf(const qa::Session& s) {
    std::vector<std::string> out;
    for (auto& e : harness::events(s))
        if (e.text.rfind("save", 0) == 0 || e.text.rfind("settings", 0) == 0) out.push_back(e.text);
    return out;
}

TEST(SavedProgressTrouble, AnUnreadableFileIsSaidAndNothingIsTracedAsSaved) {
    harness::TempFolder dir;
    // A FIFO stands where the settings file belongs: the name exists, but there is no stored text
    // behind it.
    ASSERT_EQ(::mkfifo((dir.path() / "settings.txt").c_str(), 0644), 0);
    qa::Session s(harness::options(dir.path(), "Scene_DailyBonus"));
    s.wait(1.2);
    s.tap(kCollect);
    // Comparing the whole list also rules out a plain "save" line and a second "settings" line.
    EXPECT_EQ(savesOf(s), (std::vector<std::string>{"settings unreadable from-memory",
                                                    "save-failed DBCOUNT 0", "save-failed ARRVAL 1",
                                                    "save-failed DAY 1", "save-failed coin 100"}));
    EXPECT_EQ(s.engine().settings().getInt("coin", 0), 100) << "the session goes on from memory";
}

TEST(SavedProgressTrouble, ADamagedFileIsSaidAndItsReadableKeysKept) {
    harness::TempFolder dir;
    {
        // Written one by one: of a group, a damaged member would take the others with it.
        eng::SettingsStore store(dir.path());
        store.setInt("coin", 340);
        store.setInt("DAY", 2);
    }
    std::string text;
    {
        std::ifstream in(dir.path() / "settings.txt");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    text.replace(text.find("DAY=2"), 5, "DAY=9");
    std::ofstream(dir.path() / "settings.txt") << text;
    qa::Session s(harness::options(dir.path(), "Scene_Home"));
    s.wait(0.5);
    EXPECT_EQ(harness::events(s).front().text, "settings repaired");
    EXPECT_EQ(s.engine().settings().getInt("coin", 0), 340);
    EXPECT_EQ(s.engine().settings().getInt("DAY", -1), -1);
}

}  // namespace
