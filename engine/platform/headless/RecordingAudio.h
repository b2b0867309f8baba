#pragma once
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/services/AudioBackend.h"

namespace eng {

// The silent audio of headless runs (and of a desktop without a sound device). It hands out ids like a
// real device would and remembers which loops are still playing, so tests can ask. One-shot sounds
// have no length here: they count as finished as soon as they start.
class RecordingAudio : public AudioBackend {
public:
    int play(const std::filesystem::path& file, bool loop) override;
    void stop(int id) override;
    void fadeOut(int id, Duration d) override;
    void pauseAll() override { paused_ = true; }
    void resumeAll() override { paused_ = false; }

    bool isPlaying(int id) const { return loops_.count(id) != 0; }
    std::size_t activeCount() const { return loops_.size(); }
    bool paused() const { return paused_; }
    // The sounds asked to fade out, by file name, with the time given.
    struct Fade {
        std::string file;
        Duration over;
    };
    const std::vector<Fade>& fades() const { return fades_; }

private:
    int nextId_ = 1;
    std::map<int, std::string> files_;
    std::vector<Fade> fades_;
    std::set<int> loops_;
    bool paused_ = false;
};

}  // namespace eng
