#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AudioBackend.h"

namespace eng {

// Sound through SDL_mixer. Each play gets a fresh id bound to the channel it plays on; when the channel
// is reused by a later sound the old id no longer matches, so stopping a finished sound never cuts off
// someone else's. Only one can be open at a time (the mixer is process-wide).
class MixerAudio : public AudioBackend {
public:
    // nullptr when there is no audio device (the game then runs silent).
    static std::unique_ptr<MixerAudio> open();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    int play(const std::filesystem::path& file, bool loop) override;
    void stop(int id) override;
    void fadeOut(int id, Duration d) override;
    void pauseAll() override;
    void resumeAll() override;

    bool isPlaying(int id) const;

private:
    MixerAudio() = default;
    Mix_Chunk* chunk(const std::filesystem::path& file);
    int channelOf(int id) const;
    int freeChannel();
    int nextId();

    std::map<std::string, Mix_Chunk*> chunks_;  // failures are remembered as null
    std::vector<int> channelIds_;               // id of the sound each channel was last given
    int lastId_ = 0;
    bool paused_ = false;
};

}  // namespace eng
