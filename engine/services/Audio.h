#pragma once
#include <map>
#include <string>

namespace eng {

class AudioBackend;
class Assets;
class Trace;

// The game's sounds by file name. Ids are the game's own (1, 2, 3, ...), independent of the device,
// so traces are the same with and without sound.
class Audio {
public:
    Audio(AudioBackend& backend, Assets& assets, Trace& trace);

    int play(const std::string& name);      // once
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
    int start(const std::string& name, bool loop);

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
};

}  // namespace eng
