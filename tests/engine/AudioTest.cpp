// The audio service: what it traces, what it asks the device for, and silence when muted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Assets.h"
#include "engine/services/Audio.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using Lines = std::vector<std::string>;

// Drives the engine's audio service and checks it from two sides: the lines it writes to the
// trace, and the plays and stops that reach the test device. The fixture writes two sound files,
// starts a scene and clears the trace, so each test sees only its own lines. Tests call the
// service through audio(), while t.audio() is the device's record; the two number their sounds
// separately.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        t.writeAsset("m_click.mp3", "sound");
        t.writeAsset("m_bg.mp3", "sound");
        t.startScene();
        t.frames(3);
        t.clearTrace();
    }
    eng::Audio& audio() { return t.engine().audio(); }
    // Keeps the time stamps and the order of the lines, unlike traceOf("stop"), whose results
    // begin at the word itself.
    Lines soundLines() {
        Lines out;
        for (const auto& line : t.trace())
            if (line.find(" sound ") != std::string::npos || line.find(" loop ") != std::string::npos ||
                line.find(" stop ") != std::string::npos)
                out.push_back(line);
        return out;
    }
    TestEngine t;
};

TEST_F(AudioTest, TracesEffectsLoopsAndStopsWithTheGameTime) {
    audio().play("m_click.mp3");
    int loop = audio().playLoop("m_bg.mp3");
    t.frames(60);
    audio().stop(loop);
    // Time is counted in frames of 1/60 second: the fixture's 3 give 0.050, and 60 more give
    // 1.050.
    EXPECT_EQ(soundLines(), (Lines{"0.050 sound m_click.mp3", "0.050 loop m_bg.mp3 " + std::to_string(loop),
                                   "1.050 stop " + std::to_string(loop)}));
    ASSERT_EQ(t.audio().plays().size(), 2u);
    EXPECT_EQ(t.audio().plays()[0].file, "m_click.mp3");
    EXPECT_FALSE(t.audio().plays()[0].loop);
    EXPECT_TRUE(t.audio().plays()[1].loop);
    EXPECT_EQ(t.audio().stops(), std::vector<int>{t.audio().plays()[1].id})
        << "the device's own id is stopped";
}

TEST_F(AudioTest, IdsAreTheGamesOwnAndAStoppedLoopStopsOnce) {
    int first = audio().playLoop("m_bg.mp3");
    int effect = audio().play("m_click.mp3");
    int second = audio().playLoop("m_bg.mp3");
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    EXPECT_NE(effect, first);
    EXPECT_EQ(audio().playingLoops(), 2u);
    audio().stop(first);
    audio().stop(first);
    audio().stop(9999);
    EXPECT_EQ(t.traceOf("stop"), Lines{"stop " + std::to_string(first)});
    audio().stopAll();
    // Only the loop still playing adds a line here; the effect gets no stop line, and the first
    // loop is not stopped again.
    EXPECT_EQ(t.traceOf("stop"), (Lines{"stop " + std::to_string(first), "stop " + std::to_string(second)}));
    EXPECT_EQ(audio().playingLoops(), 0u);
}

TEST_F(AudioTest, MutedPlaysNothingAndTracesNothing) {
    audio().setMuted(true);
    EXPECT_EQ(audio().play("m_click.mp3"), 0);
    EXPECT_EQ(audio().playLoop("m_bg.mp3"), 0);
    // Muted calls return 0, so a caller may hand that id back to stop() without checking it; no
    // line is traced.
    audio().stop(0);
    EXPECT_TRUE(t.audio().plays().empty());
    EXPECT_TRUE(soundLines().empty());
    audio().setMuted(false);
    audio().play("m_click.mp3");
    // A count of one also shows that the muted calls were dropped, not held back until the sound
    // returned.
    EXPECT_EQ(t.audio().plays().size(), 1u);
}

TEST_F(AudioTest, AMissingOrUndecodableFileIsSilentButTheGameGoesOn) {
    t.audio().makeUndecodable("m_bg.mp3");
    int loop = audio().playLoop("m_bg.mp3");
    audio().play("m_nothing.mp3");
    EXPECT_GT(loop, 0) << "the game still gets an id it can stop";
    audio().stop(loop);
    EXPECT_TRUE(t.audio().stops().empty()) << "nothing was playing on the device";
    EXPECT_TRUE(t.engine().assets().missing().count("m_nothing.mp3"));
    // This file exists and only fails to decode, so it is not listed as missing, unlike the one
    // never written.
    EXPECT_FALSE(t.engine().assets().missing().count("m_bg.mp3"));
    // The stop is traced although the device was never asked, so the trace does not depend on
    // decoding.
    EXPECT_EQ(t.traceOf("stop").size(), 1u);
}

TEST_F(AudioTest, PauseAndResumeReachTheDevice) {
    audio().pauseAll();
    EXPECT_TRUE(t.audio().paused());
    audio().resumeAll();
    EXPECT_FALSE(t.audio().paused());
}

}  // namespace

namespace {

TEST(AudioMusic, StartingTheMusicStopsTheOneBeforeAndStoppingItTwiceIsHarmless) {
    chalk::test::TestEngine t;
    t.writeAsset("m_bg.mp3", "x");
    eng::Audio& audio = t.engine().audio();
    int first = audio.playMusic("m_bg.mp3");
    int second = audio.playMusic("m_bg.mp3");
    EXPECT_NE(first, second);
    EXPECT_EQ(audio.musicId(), second);
    EXPECT_EQ(audio.playingLoops(), 1u);
    audio.stopMusic();
    audio.stopMusic();
    EXPECT_EQ(audio.musicId(), 0);
    // One stop comes from the second playMusic replacing the first, one from the first stopMusic;
    // the repeated stopMusic adds none.
    EXPECT_EQ(t.traceOf("stop").size(), 2u);
}

}  // namespace
