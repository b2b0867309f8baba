// Start-up, the splash and loading timelines, screen creation and the QA runner's command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/services/Assets.h"
#include "engine/services/FolderLock.h"
#include "game/app/ChalkstormApp.h"
#include "game/app/MusicState.h"
#include "game/app/SceneFlow.h"
#include "game/common/GameLayer.h"
#include "game/scenes/menu/Scene_Loading.h"
#include "game/scenes/menu/Scene_Splash.h"
#include "hosts/CommandLine.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::TempFolder;

using harness::topLayer;

// Follows the timeline in rising order, since until() plays on to a moment counted from the
// session's start. The bar is full at 2.5 s, half a second before the home scene comes.
TEST(Splash, SendsLoadBannersFillsTheBarAndGoesHomeAtThreeSeconds) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    EXPECT_EQ(s.timeOf("host loadBanners"), 0.0);
    EXPECT_EQ(s.timeOf("scene Scene_Splash"), 0.0);
    auto* splash = topLayer<Scene_Splash>(s);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->bar()->percentage(), 2);
    s.until(1.25);
    // 1.25 s is half of the 2.5 s the bar takes to fill. The tolerance accepts readings from 49.99
    // to 54.01, so a bar one 2 % step early or late still passes.
    EXPECT_NEAR(splash->bar()->percentage(), 52, 2.01);
    s.until(2.5);
    EXPECT_EQ(splash->bar()->percentage(), 100);
    s.until(3.0);
    EXPECT_EQ(s.timeOf("scene Scene_Home"), 3.0);
    EXPECT_TRUE(s.engine().director().inTransition());  // the home scene fades in over 1 s
    s.until(4.0);
    EXPECT_FALSE(s.engine().director().inTransition());
    // A depth of 1 shows that the home scene took the splash's place instead of being pushed on
    // top of it.
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
}

// Compares the trace's length before and after the input, so a reaction that writes a line is
// caught even when the scene stays the same.
TEST(Splash, IgnoresTouchesAndTheBackKey) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    std::size_t before = s.trace().size();
    s.tap({320, 548});
    s.backKey();
    s.drag({10, 10}, {600, 1000});
    EXPECT_EQ(s.trace().size(), before);
    EXPECT_EQ(s.runningSceneName(), "Scene_Splash");
}

// The ten seconds in the background would carry the splash well past its end if they counted. The
// clock stays at 1.0 instead, and two more seconds in the foreground bring the home scene at 3.0,
// as in a run without a pause.
TEST(Splash, NoTimePassesInTheBackground) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    s.wait(1);
    s.background();
    s.wait(10);
    EXPECT_EQ(s.runningSceneName(), "Scene_Splash");
    EXPECT_NEAR(s.time(), 1.0, 1e-9);
    s.foreground();
    s.wait(2);
    EXPECT_EQ(s.timeOf("scene Scene_Home"), 3.0);
}

// Saved levels count from 0, so 6 stands for the seventh and last, Scene_RoomCleanUp. The bar is
// read shortly before and after its steps, and the ad's time is looked up in the trace afterwards.
TEST(Loading, BarStepsAdAndLevelStartFollowTheTimeline) {
    TempFolder dir;
    auto o = harness::options(dir.path(), "Scene_Loading");
    o.sets = {{"level", 6}};
    qa::Session s(o);
    EXPECT_EQ(s.timeOf("host cacheSlot1"), 0.0);
    auto* loading = topLayer<Scene_Loading>(s);
    ASSERT_NE(loading, nullptr);
    struct Point {
        double at;
        float percent;
    };
    // The bar holds at 90 % from 4.5 s to 6.5 s.
    for (Point p :
         {Point{0.1, 10}, {0.6, 20}, {2.1, 50}, {2.9, 50}, {3.1, 60}, {4.6, 90}, {6.4, 90}, {6.6, 100}}) {
        // The points must stay in rising order, as the session plays forward from one to the next.
        s.until(p.at);
        EXPECT_EQ(loading->bar()->percentage(), p.percent) << "at " << p.at;
    }
    s.until(7.0);
    EXPECT_EQ(s.timeOf("host showSlot1"), 2.5);
    EXPECT_EQ(s.timeOf("scene Scene_RoomCleanUp"), 7.0);
}

// Each index gets a new folder and session, because the level is set before the session starts.
// The expected name comes from flow::levelScreen, so this checks that the loading screen agrees
// with that table, not which screen stands at which index; the tests with levels 6 and 2 name
// theirs outright.
TEST(Loading, StartsTheLevelOfEachSavedIndex) {
    for (int level = 0; level < 7; ++level) {
        TempFolder dir;
        auto o = harness::options(dir.path(), "Scene_Loading");
        o.sets = {{"level", level}};
        qa::Session s(o);
        s.until(7.0);
        EXPECT_EQ(s.runningSceneName(), flow::levelScreen(level)->text) << "level " << level;
    }
}

// Only an edited file holds such an index; the screen must not be stuck with its bar full for ever.
TEST(Loading, AnIndexOutsideTheMapOpensTheMapAfterItsSevenSeconds) {
    // -1 and 7 lie just outside the valid range 0 to 6 on either side; 1000 lies far beyond it.
    for (int level : {-1, 7, 1000}) {
        TempFolder dir;
        auto o = harness::options(dir.path(), "Scene_Loading");
        o.sets = {{"level", level}};
        qa::Session s(o);
        // Just before the end the bar is already full and the loading screen still shows, so the
        // map comes at the usual seven seconds and not as an early way out.
        s.until(6.9);
        EXPECT_EQ(s.runningSceneName(), "Scene_Loading");
        EXPECT_EQ(topLayer<Scene_Loading>(s)->bar()->percentage(), 100);
        s.until(7.0);
        EXPECT_EQ(s.runningSceneName(), "Scene_Selection") << "level " << level;
        EXPECT_EQ(s.timeOf("scene Scene_Selection"), 7.0);
    }
}

TEST(Loading, IgnoresTouchesAndTheBackKey) {
    TempFolder dir;
    auto o = harness::options(dir.path(), "Scene_Loading");
    o.sets = {{"level", 2}};
    qa::Session s(o);
    s.wait(1.2);
    std::size_t before = s.trace().size();
    s.tap({320, 548});
    s.backKey();
    s.drag({10, 10}, {600, 1000});
    EXPECT_EQ(s.trace().size(), before);
    EXPECT_EQ(s.runningSceneName(), "Scene_Loading");
    // Playing on to 7.0 shows that the input neither delayed nor hurried the change of scene.
    s.until(7.0);
    EXPECT_EQ(s.timeOf("scene Scene_OutSideClass"), 7.0);
}

// The session has already made an application, so this is a second native entry on the same
// engine. currentApp() must then give the very object that nativeEntry returned.
TEST(Startup, NativeEntryReplacesTheApplicationAndResetsTheMusicState) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    ChalkstormApp* first = currentApp();
    ASSERT_NE(first, nullptr);
    // Set to 0 first, so that the 1 read below can come from the reset and not from the state
    // before it.
    setMusicState(0);
    ChalkstormApp& second = nativeEntry(s.engine());
    EXPECT_EQ(currentApp(), &second);
    EXPECT_EQ(getMusicState(), 1);
}

TEST(Startup, NativeEntryWritesOneDebugLineUnderTheTagMain) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    // Capturing starts after the session is made, which keeps the session's own start-up output
    // out. The comparison is exact, so any further line on stderr fails the test.
    testing::internal::CaptureStderr();
    nativeEntry(s.engine());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D/main: native entry: creating the application\n");
}

// The engine draws its statistics overlay and particles of definitions naming no picture with assets
// of the game, which the game names for it; both are among the built assets.
TEST(Startup, TheEngineIsGivenTheGamesFontAndParticlePicture) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    const eng::EngineConfig& config = s.engine().config();
    EXPECT_EQ(config.statsFont, "f_MarkerFelt.ttf");
    EXPECT_EQ(config.particleTexture, "p_dot.png");
    EXPECT_TRUE(s.engine().assets().exists(config.statsFont));
    EXPECT_NE(s.engine().assets().picture(config.particleTexture), nullptr);
}

// Inherits GameLayer's constructors so that makeScreen can build it like a real screen, and then
// refuses in init().
class FailingScreen : public GameLayer {
public:
    using GameLayer::GameLayer;
    bool init() override { return false; }
};

// A failed init() still yields a scene, not null, but the layer is not hung into it.
TEST(Startup, AScreenWhoseCreationFailsIsAnEmptyScene) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    auto scene = makeScreen<FailingScreen>(s.engine(), "FailingScreen");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->children().empty());
}

// Every named screen has a class, and every class a name: the registry and the names agree.
TEST(Startup, EveryScreenNameCreatesItsScreenAndNoOtherNameIsKnown) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    for (ScreenName screen : screens::kAll) {
        auto scene = flow::create(s.engine(), screen);
        ASSERT_NE(scene, nullptr) << screen.text;
        EXPECT_EQ(scene->name(), screen.text);
        EXPECT_EQ(flow::find(screen.text), screen);
    }
    // Together with the loop above, equal counts reveal a name registered in addition to those of
    // kAll.
    EXPECT_EQ(flow::screenNames().size(), std::size(screens::kAll));
    for (const auto& name : flow::screenNames()) EXPECT_TRUE(flow::find(name)) << name;
    EXPECT_FALSE(flow::find("Scene_Nowhere"));
    // Names are matched with their case: "Scene_Home" is known, "scene_home" is not.
    EXPECT_FALSE(flow::find("scene_home"));
    EXPECT_FALSE(flow::levelScreen(7));
    EXPECT_FALSE(flow::levelScreen(-1));
}

// --- the runner as a program ---------------------------------------------------------------------

struct RunResult {
    // The program's exit status, or -1 if it did not end by exiting.
    int code;
    // Standard output and standard error together, as 2>&1 joins them.
    std::string out;
};

// Runs the built program through the shell with a script file and a settings folder of its own,
// and waits for it to end. The caller's args come last, so a test can repeat --settings, --assets
// or --script to override the one given here. The shell splits args and strips quotes: '--set
// 'coin= 5'' reaches the program as two arguments, the second with its blank inside.
RunResult runner(const std::string& args, const std::string& script) {
    TempFolder dir;
    auto scriptFile = dir.path() / "s.qa";
    // The unnamed stream closes at the end of this statement, so the script is on disk before the
    // program starts.
    std::ofstream(scriptFile) << script;
    std::string cmd = std::string(CHALK_BINARY) + " --headless --settings " +
                      (dir.path() / "settings").string() + " --assets " + harness::assetFolder().string() +
                      " --script " + scriptFile.string() + " " + args + " 2>&1";
    RunResult r{0, ""};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    // The output has been read to its end by now, so the program cannot be stuck on a full pipe
    // while pclose waits for it.
    int status = pclose(p);
    // pclose gives a wait status, not an exit code; WEXITSTATUS has a meaning only after a normal
    // exit. A crash becomes -1, which no test expects.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// "--trace -" sends the trace to the output that runner() collects. Four seconds cover the change
// to the home scene at 3.0 and its one second of fading in.
TEST(QaRunner, TracesTheSplashAndHomeHandOver) {
    RunResult r = runner("--trace -", "wait 4\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("0.000 scene Scene_Splash\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0.000 host loadBanners\n"), std::string::npos);
    EXPECT_NE(r.out.find("3.000 scene Scene_Home\n"), std::string::npos);
    EXPECT_NE(r.out.find("4.000 exit 0\n"), std::string::npos);
}

TEST(QaRunner, ABadScriptLineStopsWithFileLineAndReason) {
    struct Case {
        const char* script;
        const char* reason;
    };
    // The first entry names Case so that the compiler can deduce the list's type; the others can
    // then be plain braces.
    for (Case c : {Case{"wait 1\njump 3\n", ":2: unknown command 'jump'"},
                   {"tap 1 x\n", ":1: bad number 'x'"},
                   {"# fine\n\nwait\n", ":3: wait takes 1 numbers"},
                   {"key home\n", ":1: unknown key 'home'"},
                   {"shot ../x\n", ":1: bad shot name '../x'"},
                   {"drag 1 2 3 4 0\n", ":1: drag steps"},
                   // Beyond what the frame counter holds: not a run that silently waits no time at all.
                   {"wait 1\nwait 1e10\n", ":2: time too large"},
                   {"until 4e7\n", ":1: time too large"},
                   {"drag 1 2 3 4 1e18\n", ":1: drag steps"},
                   {"drag 1 2 3 4 5 1e9\n", ":1: time too large"},
                   // Far past any real script: refused at once rather than run for days.
                   {"wait 86401\n", ":1: time too large (at most 86400 s)"},
                   {"wait 3.5e7\n", ":1: time too large (at most 86400 s)"},
                   {"until 86400.5\n", ":1: time too large"},
                   {"drag 1 2 3 4 10001\n", ":1: drag steps must be a whole number from 1 to 10000"},
                   {"drag 1 2 3 4 2147483648\n", ":1: drag steps"},
                   {"drag 1 2 3 4 20 90000\n", ":1: time too large"}}) {
        RunResult r = runner("", c.script);
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.out.find(std::string("s.qa") + c.reason), std::string::npos) << r.out;
    }
}

// The script given here is a folder. On Linux opening one can succeed while reading it fails, so a
// runner that checked the opening alone would take it for an empty script and end with exit 0.
TEST(QaRunner, AScriptThatCannotBeReadIsAnErrorNotAnEmptyScript) {
    TempFolder notAFile;
    RunResult r = runner("--trace - --script " + notAFile.path().string(), "");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find(notAFile.path().string() + ":1: cannot read the script"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("exit 0"), std::string::npos) << r.out;
}

// The quoted values keep their blanks through the shell, so the program's own parsing has to
// refuse them. Others break a limit: 30 February does not exist, the twenty-digit seed does not
// fit in 64 bits, and a monkey run of 0 seconds is refused.
TEST(QaRunner, RejectsAnUnknownScreenClassAndBadOptions) {
    for (const char* args :
         {"--start Scene_Nowhere", "--date 2024-02-30", "--set coin", "--seed -1", "--frobnicate",
          // Only the documented spellings: YYYY-MM-DD, KEY=INTEGER, a plain number, SEED:SECONDS.
          "--date +024-03-01", "--date '2024-03- 1'", "--date 2024-0301", "--date 0000-01-01",
          "--set coin=+5", "--set 'coin= 5'", "--set 'coin=5 '", "--set =5", "--set 'my coin=5'", "--seed +5",
          "--seed ' 5'", "--seed 99999999999999999999", "--monkey 7", "--monkey 7:0", "--monkey x:10",
          "--monkey 7:1.5"}) {
        RunResult r = runner(args, "wait 1\n");
        EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    }
}

// Takes values at the edge of what is allowed: a leap day, a negative number, the largest signed
// 32-bit integer, and the smallest and largest unsigned 64-bit seeds.
TEST(QaRunner, AcceptsTheDocumentedForms) {
    for (const char* args : {"--date 2024-02-29", "--set coin=-5", "--set COIN_2=2147483647", "--seed 0",
                             "--seed 18446744073709551615"}) {
        RunResult r = runner(args, "wait 0.1\n");
        EXPECT_EQ(r.code, 0) << args << "\n" << r.out;
    }
}

// The --assets given here comes after runner()'s own and replaces it. A path that exists but is a
// plain file must be refused like one that does not exist.
TEST(QaRunner, AnAssetFolderThatIsMissingOrAFileIsAnError) {
    TempFolder dir;
    std::ofstream(dir.path() / "plain") << "x";
    for (std::string folder : {(dir.path() / "nowhere").string(), (dir.path() / "plain").string()}) {
        RunResult r = runner("--assets " + folder, "wait 1\n");
        EXPECT_EQ(r.code, 2) << folder;
        EXPECT_NE(r.out.find("asset folder " + folder), std::string::npos) << r.out;
    }
}

// Two games on one saved progress would each write their own view over the other's: the second ends at
// once with its own status and says why, and the progress is free again once the first has ended.
TEST(QaRunner, ASecondGameOnTheSameProgressEndsAndSaysSo) {
    TempFolder progress;
    {
        // The lock held by this test process plays the first game, and the program started below
        // is the second. It is released at the end of the block, which lets the last run succeed
        // on the same folder.
        const eng::FolderLock first(progress.path());
        ASSERT_TRUE(first.held()) << first.reason();
        RunResult r = runner("--settings " + progress.path().string(), "tap 320 300\nwait 1\n");
        EXPECT_EQ(r.code, kProgressInUse) << r.out;
        EXPECT_NE(r.out.find("another game is playing on the saved progress in " + progress.path().string()),
                  std::string::npos)
            << r.out;
        // Checked while the lock is still held, before a run that is allowed to use the folder.
        EXPECT_FALSE(std::filesystem::exists(progress.path() / "settings.txt")) << "nothing was written";
    }
    RunResult r = runner("--settings " + progress.path().string(), "wait 0.1\n");
    EXPECT_EQ(r.code, 0) << r.out;
}

// A progress folder that cannot be written (here: it cannot even be made, a file stands where it would
// go) does not stop the game: it plays from what it reads, writes nothing and says so, in the trace too.
TEST(QaRunner, AProgressFolderThatCannotBeWrittenPlaysAndSaysWhatItCannotSave) {
    TempFolder place;
    std::ofstream(place.path() / "file") << "not a folder";
    // A path below a plain file cannot be created by any user, while a write-protected folder
    // would not stop a run as root.
    const std::string folder = (place.path() / "file" / "progress").string();
    // Setting coin gives the run a value that it would have to save.
    RunResult r = runner("--settings " + folder + " --trace - --set coin=300", "wait 0.1\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("saves nothing"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("settings from-memory"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("settings: not saved"), std::string::npos) << r.out;
}

// A trace that cannot be written (a full disk) is a failed run that says why, not exit 0.
TEST(QaRunner, ATraceThatCannotBeWrittenFailsTheRunAndSaysWhy) {
    // On Linux, writes to /dev/full fail as if the disk were full.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // One script runs out of lines and the other ends with `quit`; both endings must notice the
    // failed trace.
    for (const char* script : {"wait 0.1\n", "wait 1\nquit\n"}) {
        RunResult r = runner("--trace /dev/full", script);
        EXPECT_EQ(r.code, 2) << script << r.out;
        EXPECT_NE(r.out.find("/dev/full: cannot write the trace: No space left on device"), std::string::npos)
            << r.out;
    }
}

// No --start is given, so the run begins with the splash, which still shows at 1.5 s. The shot's
// name becomes the file name, with .png added.
TEST(QaRunner, WritesShots) {
    TempFolder shots;
    RunResult r = runner("--shots " + shots.path().string(), "wait 1.5\nshot splash\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(shots.path() / "splash.png"));
}

}  // namespace
