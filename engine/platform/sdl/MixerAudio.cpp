/*
 * Plays sound files through SDL_mixer and gives each started sound an id, found again by searching
 * a table of the last id given to each channel. Playing loads the file once into a cache, picks an
 * idle channel, adding channels when all are busy, and records a new id for it. Stopping, fading
 * and querying start from that id and do nothing once no channel holds it. A process-wide flag
 * refuses a second instance while one is open.
 */
#include "engine/platform/sdl/MixerAudio.h"

#include <climits>
#include <system_error>

namespace eng {

namespace {

constexpr int kChannels = 32;
// Busy scenes may start more effects than there are channels; the mixer grows up to this.
constexpr int kMaxChannels = 128;

bool mixerOpen = false;

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open() {
    if (mixerOpen) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mixerOpen = true;
    std::unique_ptr<MixerAudio> audio(new MixerAudio());
    // Sized by the count the mixer reports rather than the one asked for, because channel numbers
    // index this table.
    audio->channelIds_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kChannels)), 0);
    return audio;
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen = false;
}

Mix_Chunk* MixerAudio::chunk(const std::filesystem::path& file) {
    auto key = file.string();
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    std::error_code ec;
    // A file missing at its first play stays silent for the life of this object, even if it
    // appears later.
    Mix_Chunk* loaded = std::filesystem::is_regular_file(file, ec) ? Mix_LoadWAV(key.c_str()) : nullptr;
    chunks_[key] = loaded;
    return loaded;
}

int MixerAudio::nextId() {
    // Wraps to 1, not 0: play returns 0 for failure and channelOf rejects ids below 1.
    lastId_ = lastId_ == INT_MAX ? 1 : lastId_ + 1;
    return lastId_;
}

int MixerAudio::freeChannel() {
    int total = static_cast<int>(channelIds_.size());
    for (int ch = 0; ch < total; ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (total >= kMaxChannels) return -1;
    // With all 32 channels busy this asks for 48 and returns 32, the first new one.
    int grown = Mix_AllocateChannels(total + 16);
    channelIds_.resize(static_cast<std::size_t>(grown), 0);
    return grown > total ? total : -1;
}

int MixerAudio::play(const std::filesystem::path& file, bool loop) {
    Mix_Chunk* sound = chunk(file);
    if (!sound) return 0;
    int wanted = freeChannel();
    if (wanted < 0) return 0;
    int channel = Mix_PlayChannel(wanted, sound, loop ? -1 : 0);
    if (channel < 0) return 0;
    // A sound started while everything is paused waits with the others.
    if (paused_) Mix_Pause(channel);
    int id = nextId();
    channelIds_[static_cast<std::size_t>(channel)] = id;
    return id;
}

int MixerAudio::channelOf(int id) const {
    if (id <= 0) return -1;
    for (std::size_t ch = 0; ch < channelIds_.size(); ++ch)
        if (channelIds_[ch] == id) return static_cast<int>(ch);
    return -1;
}

void MixerAudio::stop(int id) {
    int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelIds_[static_cast<std::size_t>(channel)] = 0;
}

void MixerAudio::fadeOut(int id, Duration d) {
    int channel = channelOf(id);
    if (channel < 0 || !Mix_Playing(channel)) return;
    // Rounds down, so a fade shorter than one millisecond halts the sound at once.
    const int ms = static_cast<int>(d.count() * 1000 / Duration::kTicksPerSecond);
    if (ms <= 0)
        Mix_HaltChannel(channel);
    else
        Mix_FadeOutChannel(channel, ms);
}

// A channel keeps its id after its sound ends, so the mixer is asked too; a paused sound still
// counts as playing.
bool MixerAudio::isPlaying(int id) const {
    int channel = channelOf(id);
    return channel >= 0 && Mix_Playing(channel);
}

void MixerAudio::pauseAll() {
    paused_ = true;
    Mix_Pause(-1);
}

void MixerAudio::resumeAll() {
    paused_ = false;
    Mix_Resume(-1);
}

}  // namespace eng
