/*
 * Tests MixerAudio through SDL's dummy audio driver, which needs no sound hardware. Each test gets
 * a folder with a silent WAV and a file that is no MP3, plus a newly opened mixer. play returns a
 * positive id for a sound and 0 for none, and later calls find the sound by that id. Loops are
 * used wherever a sound must still be playing when it is checked.
 */
#include "engine/platform/sdl/MixerAudio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using eng::MixerAudio;

// One second of 16-bit mono silence as a plain WAV file.
void writeSilence(const fs::path& file) {
    const std::uint32_t rate = 22050, samples = rate, dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // A RIFF size leaves out its own first 8 bytes: 36 covers WAVE (4), the fmt chunk (8 + 16) and
    // the data header (8), and the samples add 22050 * 2 = 44100, giving 44136.
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(dataBytes);
    out << std::string(dataBytes, '\0');
}

class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder_ = fs::temp_directory_path() / ("mixer-audio-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        writeSilence(folder_ / "hum.wav");
        std::ofstream(folder_ / "noise.mp3") << "definitely not an mp3 stream";
        audio_ = MixerAudio::open();
        // The dummy driver normally opens; a machine without it simply has nothing to test here.
        if (!audio_) GTEST_SKIP() << "no audio device, not even the dummy driver";
    }
    void TearDown() override {
        // Closed before the folder goes and before the next SetUp, because open gives null while
        // another mixer exists.
        audio_.reset();
        fs::remove_all(folder_);
    }

    fs::path folder_;
    std::unique_ptr<MixerAudio> audio_;
};

TEST_F(MixerAudioTest, MissingOrUndecodableFilesAreSilent) {
    EXPECT_EQ(audio_->play(folder_ / "absent.wav", false), 0);
    EXPECT_EQ(audio_->play(folder_ / "absent.wav", true), 0);
    EXPECT_EQ(audio_->play(folder_ / "noise.mp3", false), 0);
    EXPECT_EQ(audio_->play(folder_ / "noise.mp3", false), 0);  // remembered failure, still silent
    EXPECT_EQ(audio_->play(folder_, true), 0);
}

TEST_F(MixerAudioTest, StoppingByIdEndsThatSoundOnly) {
    int a = audio_->play(folder_ / "hum.wav", true);
    int b = audio_->play(folder_ / "hum.wav", true);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    EXPECT_TRUE(audio_->isPlaying(a));
    EXPECT_TRUE(audio_->isPlaying(b));
    audio_->stop(a);
    EXPECT_FALSE(audio_->isPlaying(a));
    EXPECT_TRUE(audio_->isPlaying(b));
    audio_->stop(b);
    EXPECT_FALSE(audio_->isPlaying(b));
}

TEST_F(MixerAudioTest, StaleIdNeverStopsTheSoundThatReusedItsChannel) {
    int first = audio_->play(folder_ / "hum.wav", true);
    ASSERT_GT(first, 0);
    audio_->stop(first);
    int second = audio_->play(folder_ / "hum.wav", true);  // lands on the channel just freed
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    // The old id is used again although its sound is gone; the new loop must survive it.
    audio_->stop(first);
    EXPECT_TRUE(audio_->isPlaying(second));
}

TEST_F(MixerAudioTest, MoreSoundsThanChannelsStillPlay) {
    std::vector<int> ids;
    // Forty loops at once, none of which ends by itself, so each needs a channel of its own.
    for (int i = 0; i < 40; ++i) ids.push_back(audio_->play(folder_ / "hum.wav", true));
    for (int id : ids) EXPECT_TRUE(audio_->isPlaying(id)) << id;
}

TEST_F(MixerAudioTest, PausedSoundsAreStillOwnedAndResume) {
    int loop = audio_->play(folder_ / "hum.wav", true);
    audio_->pauseAll();
    // Started while everything is paused: it still gets an id and must be playing after resumeAll.
    int late = audio_->play(folder_ / "hum.wav", true);
    EXPECT_GT(late, 0);
    EXPECT_TRUE(audio_->isPlaying(loop));
    audio_->resumeAll();
    EXPECT_TRUE(audio_->isPlaying(loop));
    EXPECT_TRUE(audio_->isPlaying(late));
}

TEST_F(MixerAudioTest, OnlyOneMixerAtATime) {
    EXPECT_EQ(MixerAudio::open(), nullptr);
    audio_.reset();
    audio_ = MixerAudio::open();
    EXPECT_NE(audio_, nullptr);
}

}  // namespace
