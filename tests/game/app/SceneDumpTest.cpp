// The QA runner's `dump`: the top scene's visible nodes in the trace, a line each, and nothing else
// changed by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using harness::TempFolder;

// Holds copies of what one run left behind, so two runs can be compared with == after their
// sessions and temporary folders are gone.
struct Played {
    std::vector<std::string> trace;
    std::vector<std::string> shots;  // the PNGs' bytes, by name
};

// Builds the script in memory from the scenario file, adding `dump` lines if asked, then plays it
// in a new session with settings and shot folders of its own, so a second run does not start from
// the first one's saved progress. A script that fails to parse is reported and leaves the shots
// empty, while the trace of the session's start still comes back.
Played play(const std::string& scenario, const std::string& start, bool dumpAfterEveryLine) {
    std::ifstream in(harness::scenario(scenario));
    std::stringstream text;
    for (std::string line; std::getline(in, line);) {
        text << line << "\n";
        // Comments and empty lines get no dump: "# intro", "wait 1" becomes "# intro", "wait 1",
        // "dump".
        if (dumpAfterEveryLine && !line.empty() && line[0] != '#') text << "dump\n";
    }
    TempFolder settings, shots;
    qa::Options o = harness::options(settings.path(), start);
    o.shots = shots.path();
    qa::Session s(o);
    std::string error;
    auto script = qa::parseScript(text, scenario, error);
    EXPECT_TRUE(script) << error;
    if (script) {
        EXPECT_EQ(qa::runScript(s, *script, scenario, error), 0) << error;
    }
    Played r{s.trace(), {}};
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(shots.path())) files.push_back(f.path());
    // The order of directory_iterator is unspecified; unsorted, two equal sets of shots could
    // compare as different.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::ifstream png(f, std::ios::binary);
        // With the name in front of the bytes, a shot saved under another name counts as a
        // difference too.
        r.shots.push_back(f.filename().string() + ":" +
                          std::string(std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>()));
    }
    return r;
}

// Tells dump lines by the text " node ". An ordinary trace line holding that text would be dropped
// from one side of the comparison and fail the test.
std::vector<std::string> withoutNodes(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    for (const std::string& line : trace)
        if (line.find(" node ") == std::string::npos) out.push_back(line);
    return out;
}

struct DumpCase {
    const char* name;
    const char* scenario;
    const char* start;
};
void PrintTo(const DumpCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneDump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(SceneDump, ChangesNoOtherTraceLineAndNoShot) {
    const Played plain = play(GetParam().scenario, GetParam().start, false);
    const Played dumped = play(GetParam().scenario, GetParam().start, true);
    // Without this, a `dump` that wrote nothing would pass the comparisons below.
    EXPECT_GT(dumped.trace.size(), plain.trace.size());
    // The plain trace is compared unfiltered, so a node line written without `dump` fails here
    // too.
    EXPECT_EQ(withoutNodes(dumped.trace), plain.trace);
    EXPECT_EQ(dumped.shots, plain.shots);
    // Two runs without shots would compare equal and prove nothing.
    EXPECT_FALSE(plain.shots.empty());
}

INSTANTIATE_TEST_SUITE_P(Scripts, SceneDump,
                         ::testing::Values(DumpCase{"Bouquet", "bouquet_playthrough.qa", "Scene_Bouquet"},
                                           DumpCase{"MiniGame", "minigame_playthrough.qa",
                                                    "Scene_Experiment_5_MiniGame"}),
                         harness::ByName());

// One line per visible node, with where it is, its size, scale, turn, opacity, z, tag and whether it
// hears touches; hidden nodes and what hangs under them are left out.
TEST(SceneDumpLines, TellEachVisibleNodeOfTheTopScene) {
    TempFolder settings;
    qa::Session s(harness::options(settings.path(), "Scene_Experiment_5_MiniGame"));
    s.wait(0.5);
    s.dump();
    std::vector<std::string> nodes;
    // The 6 is the length of " node ": "0.500 node scene 0 0" is cut to "scene 0 0", which keeps
    // the time out of the comparisons.
    for (const std::string& line : s.trace())
        if (line.find(" node ") != std::string::npos) nodes.push_back(line.substr(line.find(" node ") + 6));
    ASSERT_FALSE(nodes.empty());
    // A parent comes before what hangs under it: the scene is first at depth 0, its layer next at
    // depth 1.
    EXPECT_EQ(nodes[0],
              "scene 0 0 size 640 1096 scale 1 1 rotation 0 opacity 255 z 0 tag -1 touches no depth 0");
    EXPECT_EQ(nodes[1],
              "layer 0 0 size 640 1096 scale 1 1 rotation 0 opacity 255 z 0 tag -1 touches yes depth 1");
    auto has = [&](const std::string& line) {
        return std::find(nodes.begin(), nodes.end(), line) != nodes.end();
    };
    // The stage, the left zone drawn at opacity 0, the panel waiting at scale 0 in the middle.
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const std::string& l) {
        // rfind from position 0 tests how the line starts; the picture's size, which follows, is
        // left open.
        return l.rfind("se5_mg_stageSelector.png 320 408 size ", 0) == 0 &&
               l.find(" scale 1 1 rotation 0 opacity 255 z 0 tag -1 touches no depth 2") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const std::string& l) {
        return l.rfind("se5_mg_left-side.png 90 548 ", 0) == 0 && l.find(" opacity 0 ") != std::string::npos;
    }));
    // Scale 0 does not count as hidden: the panel is listed, with size 0 0.
    EXPECT_TRUE(
        has("c_complete.png 320 548 size 0 0 scale 0 0 rotation 0 opacity 255 z 500 tag -1 touches no "
            "depth 2"));
    for (const std::string& l : nodes) EXPECT_EQ(l.find("Highest Score"), std::string::npos) << "hidden";
}

}  // namespace
