#pragma once
#include <deque>
#include <map>
#include <string>

#include "engine/core/Time.h"

namespace eng {

class AudioBackend;
class Assets;
class Scene;
class Trace;

// The game's sounds by file name. Ids are the game's own (1, 2, 3, ...), independent of the device,
// so traces are the same with and without sound.
class Audio {
public:
    Audio(AudioBackend& backend, Assets& assets, Trace& trace);

    int play(const std::string& name);  // once
    // Once, for a scene: when that scene is left, what is left of the sound fades out with it.
    int play(const std::string& name, const Scene* from);
    // The scene is being left: its sounds still playing fade out over `d` and are forgotten.
    void fadeOutSoundsOf(const Scene* scene, Duration d);
    int playLoop(const std::string& name);  // until stopped
    void stop(int id);
    void stopAll();
    // The one background music: it plays on across scenes until the next one starts or it is stopped.
    int playMusic(const std::string& name);
    void stopMusic();
    int musicId() const { return music_; }
    void pauseAll();
    void resumeAll();
    // While muted nothing starts; sounds already playing are left alone (the caller stops the loop).
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    std::size_t playingLoops() const;

private:
    int start(const std::string& name, bool loop, const Scene* from = nullptr);

    AudioBackend& backend_;
    Assets& assets_;
    Trace& trace_;
    bool muted_ = false;
    int nextId_ = 1;
    int music_ = 0;
    struct Playing {
        int backendId;
        bool loop;
    };
    std::map<int, Playing> playing_;
    // Device ids of the latest sounds each scene started. The device can play no more than this at
    // once, so a sound older than that many of its scene's has ended.
    static constexpr std::size_t kRememberedPerScene = 128;
    std::map<const Scene*, std::deque<int>> soundsOf_;
};

}  // namespace eng
