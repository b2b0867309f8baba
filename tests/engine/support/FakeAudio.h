#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/services/AudioBackend.h"

namespace chalk::test {

// A sound device that only remembers what it was asked to do.
class FakeAudio : public eng::AudioBackend {
public:
    struct Play {
        std::string file;  // file name only
        bool loop = false;
        int id = 0;
    };

    // Files the device cannot decode: play returns 0 for them.
    void makeUndecodable(const std::string& name) { undecodable_.insert(name); }

    const std::vector<Play>& plays() const { return plays_; }
    const std::vector<int>& stops() const { return stops_; }
    int pauses() const { return pauses_; }
    int resumes() const { return resumes_; }
    bool paused() const { return paused_; }

    int play(const std::filesystem::path& file, bool loop) override;
    void stop(int id) override { stops_.push_back(id); }
    void fadeOut(int id, eng::Duration d) override { fades_.push_back({id, d}); }
    struct Fade {
        int id = 0;
        eng::Duration over;
    };
    const std::vector<Fade>& fades() const { return fades_; }
    void pauseAll() override;
    void resumeAll() override;

private:
    std::set<std::string> undecodable_;
    std::vector<Play> plays_;
    std::vector<int> stops_;
    std::vector<Fade> fades_;
    int nextId_ = 100;
    int pauses_ = 0, resumes_ = 0;
    bool paused_ = false;
};

}  // namespace chalk::test
