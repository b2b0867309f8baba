/*
 * Tests the rules RecordingAudio follows for ids and for which sounds count as playing. The files
 * hold a single letter, so a sound needs only an existing file, not decodable audio. Ids grow with
 * each sound started, a one-shot sound is over at once, and a loop goes on until it is stopped.
 */
#include "engine/platform/headless/RecordingAudio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class RecordingAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("recording-audio-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "m_click.mp3") << "x";
        std::ofstream(folder_ / "m_bg.mp3") << "x";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    eng::RecordingAudio audio_;
};

TEST_F(RecordingAudioTest, MissingFilesAreSilent) {
    EXPECT_EQ(audio_.play(folder_ / "absent.mp3", false), 0);
    EXPECT_EQ(audio_.play(folder_ / "absent.mp3", true), 0);
    EXPECT_EQ(audio_.play(folder_, true), 0);  // a folder is no sound either
    EXPECT_EQ(audio_.activeCount(), 0u);
}

TEST_F(RecordingAudioTest, IdsAreFreshAndOnlyLoopsKeepPlaying) {
    int click = audio_.play(folder_ / "m_click.mp3", false);
    int loop = audio_.play(folder_ / "m_bg.mp3", true);
    int loop2 = audio_.play(folder_ / "m_bg.mp3", true);
    EXPECT_GT(click, 0);
    EXPECT_GT(loop, click);
    EXPECT_GT(loop2, loop);
    EXPECT_FALSE(audio_.isPlaying(click));
    EXPECT_TRUE(audio_.isPlaying(loop));
    // The click is not counted, so only the two loops are active; stopping one below leaves 1,
    // whatever other ids are stopped.
    EXPECT_EQ(audio_.activeCount(), 2u);

    audio_.stop(loop);
    audio_.stop(loop);   // twice is harmless
    audio_.stop(click);  // a finished sound
    audio_.stop(12345);  // never handed out
    EXPECT_FALSE(audio_.isPlaying(loop));
    EXPECT_TRUE(audio_.isPlaying(loop2));
    EXPECT_EQ(audio_.activeCount(), 1u);
}

}  // namespace
