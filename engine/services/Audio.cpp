/*
 * Starts and stops sounds through the backend and hands out its own ids for them. Plays of both
 * kinds go through start, which files loops under their id and a scene's effects under that scene.
 * stop and stopAll work from the first record, fadeOutSoundsOf from the second. The music is a
 * loop whose id is also kept in music_.
 */
#include "engine/services/Audio.h"

#include "engine/services/Assets.h"
#include "engine/services/AudioBackend.h"
#include "engine/services/Trace.h"

namespace eng {

Audio::Audio(AudioBackend& backend, Assets& assets, Trace& trace)
    : backend_(backend), assets_(assets), trace_(trace) {}

int Audio::start(const std::string& name, bool loop, const Scene* from) {
    // Returns before an id is used up, so muted calls leave no gap in the numbering.
    if (muted_) return 0;
    if (!assets_.exists(name)) assets_.recordMissing(name);
    int backendId = backend_.play(assets_.resolve(name), loop);
    int id = nextId_++;
    // Only loops need remembering: effects end by themselves.
    if (loop) playing_[id] = {backendId, loop};
    if (from && !loop && backendId > 0) {
        std::deque<int>& sounds = soundsOf_[from];
        sounds.push_back(backendId);
        // The 129th sound of a scene pushes out its first.
        if (sounds.size() > kRememberedPerScene) sounds.pop_front();
    }
    if (loop)
        trace_.event("loop", name + " " + std::to_string(id));
    else
        trace_.event("sound", name);
    return id;
}

int Audio::play(const std::string& name) {
    return start(name, false);
}
int Audio::play(const std::string& name, const Scene* from) {
    return start(name, false, from);
}

void Audio::fadeOutSoundsOf(const Scene* scene, Duration d) {
    auto it = soundsOf_.find(scene);
    if (it == soundsOf_.end()) return;
    for (int backendId : it->second) backend_.fadeOut(backendId, d);
    // Scenes are keyed by address, so a stale entry could pass to a later scene created at the
    // same one.
    soundsOf_.erase(it);
}

int Audio::playLoop(const std::string& name) {
    return start(name, true);
}

void Audio::stop(int id) {
    auto it = playing_.find(id);
    // Effects and id 0 are not in the map, so stopping them does nothing.
    if (it == playing_.end()) return;
    if (it->second.backendId > 0) backend_.stop(it->second.backendId);
    playing_.erase(it);
    trace_.event("stop", std::to_string(id));
}

int Audio::playMusic(const std::string& name) {
    stopMusic();
    music_ = playLoop(name);
    return music_;
}

void Audio::stopMusic() {
    if (music_ != 0) stop(music_);
    music_ = 0;
}

void Audio::stopAll() {
    while (!playing_.empty()) stop(playing_.begin()->first);
}

void Audio::pauseAll() {
    backend_.pauseAll();
}
void Audio::resumeAll() {
    backend_.resumeAll();
}

std::size_t Audio::playingLoops() const {
    return playing_.size();
}

}  // namespace eng
