/*
 * Plays nothing but hands out ids, counting loops as active until they are stopped or faded.
 */
#include "engine/platform/headless/RecordingAudio.h"

#include <climits>
#include <system_error>

namespace eng {

int RecordingAudio::play(const std::filesystem::path& file, bool loop) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return 0;  // a missing sound is silent
    int id = nextId_;
    // Wraps to 1 because 0 means nothing was started.
    nextId_ = nextId_ == INT_MAX ? 1 : nextId_ + 1;
    if (loop) loops_.insert(id);
    files_[id] = file.filename().string();
    return id;
}

void RecordingAudio::fadeOut(int id, Duration d) {
    auto it = files_.find(id);
    // An unknown id is still recorded, with an empty name.
    fades_.push_back({it == files_.end() ? std::string() : it->second, d});
    loops_.erase(id);
}

void RecordingAudio::stop(int id) {
    loops_.erase(id);
}

}  // namespace eng
