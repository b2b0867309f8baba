#pragma once
#include <cstddef>
#include <set>

#include "engine/services/AudioBackend.h"

namespace eng {

// The silent audio of headless runs (and of a desktop without a sound device). It hands out ids like a
// real device would and remembers which loops are still playing, so tests can ask. One-shot sounds
// have no length here: they count as finished as soon as they start.
class RecordingAudio : public AudioBackend {
public:
    int play(const std::filesystem::path& file, bool loop) override;
    void stop(int id) override;
    void pauseAll() override { paused_ = true; }
    void resumeAll() override { paused_ = false; }

    bool isPlaying(int id) const { return loops_.count(id) != 0; }
    std::size_t activeCount() const { return loops_.size(); }
    bool paused() const { return paused_; }

private:
    int nextId_ = 1;
    std::set<int> loops_;
    bool paused_ = false;
};

}  // namespace eng
