/*
 * Notes down play, pause and resume requests and hands out rising ids.
 */
#include "support/FakeAudio.h"

namespace chalk::test {

int FakeAudio::play(const std::filesystem::path& file, bool loop) {
    std::string name = file.filename().string();
    int id = undecodable_.count(name) ? 0 : nextId_++;
    // Refused files are listed too, with id 0.
    plays_.push_back({name, loop, id});
    return id;
}

void FakeAudio::pauseAll() {
    ++pauses_;
    paused_ = true;
}

void FakeAudio::resumeAll() {
    ++resumes_;
    paused_ = false;
}

}  // namespace chalk::test
