#pragma once
#include <filesystem>

#include "engine/core/Time.h"

namespace eng {

// Plays sound files. Ids are positive; 0 means nothing is playing (missing or undecodable file,
// no audio device). Implementations: SDL_mixer on desktop, a silent recorder headless.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual int play(const std::filesystem::path& file, bool loop) = 0;
    virtual void stop(int id) = 0;
    // Lowers a sound to silence over `d` and ends it there (at once for no time); a sound that has
    // already ended is left alone.
    virtual void fadeOut(int id, Duration d) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
};

}  // namespace eng
