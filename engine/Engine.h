#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Graveyard.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/render/Renderer.h"

namespace eng {

class Director;
class Assets;
class Audio;
class AudioBackend;
class HostBridge;
class Random;
class SettingsStore;
class Trace;

struct Date {
    int year = 2000, month = 1, day = 1;
    int yyyymmdd() const { return year * 10000 + month * 100 + day; }
    static Date localToday();
};

struct EngineConfig {
    std::filesystem::path assetFolder = "assets";
    std::filesystem::path settingsFolder = "settings";
    // The progress is read but nothing is written to its folder (a game that could not lock it).
    bool settingsReadOnly = false;
    std::uint64_t seed = 1;
    std::function<Date()> today;  // empty: the local calendar date
    // A desktop window keeps the design's aspect with bars at any size; a phone screen is filled exactly.
    bool letterbox = false;
    bool atlases = true;  // false: every picture from its own file (benchmark baseline)
    // Assets of the game the engine draws on its own behalf; empty: none.
    std::string statsFont;        // the frame-statistics overlay's font
    std::string particleTexture;  // the picture of particles whose definition names none
};

// The application the engine runs: told when launching has finished and when it goes to the
// background and comes back.
class Application {
public:
    virtual ~Application() = default;
    virtual bool launched() = 0;
    virtual void wentToBackground() = 0;
    virtual void cameToForeground() = 0;
};

// The one context object: owns the director and every service. Tests build a fresh one.
class Engine {
public:
    Engine(EngineConfig config, Renderer& renderer, AudioBackend& audio, HostBridge& host);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Director& director() { return *director_; }
    Director* directorIfAlive() { return director_.get(); }
    Graveyard& graveyard() { return graveyard_; }
    Assets& assets() { return *assets_; }
    Audio& audio() { return *audio_; }
    SettingsStore& settings() { return *settings_; }
    HostBridge& host() { return host_; }
    // The game's draws (sparkle voices, the mini-game's picks).
    Random& random() { return *random_; }
    // The particles' own stream, from the same seed: how many particles a frame emits never changes
    // what the game draws.
    Random& particleRandom() { return *particleRandom_; }
    Trace& trace() { return *trace_; }
    Renderer& renderer() { return renderer_; }
    const EngineConfig& config() const { return config_; }
    Date today() const;
    // Opens a link through the host (traced as "link URL").
    void openLink(const std::string& url);

    // Starts the application (calls its launch handler).
    bool launch(Application& app);
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }

    // The game asks to end the process with this code once the current frame is over.
    void requestExit(int code);
    std::optional<int> exitCode() const { return exitCode_; }

    // Pointer events arrive in output pixels and are handed on in design points.
    void handle(const PlatformEvent& event);
    void frame();
    // Draws the current frame (with the statistics overlay when switched on) and presents it.
    RenderStats render();
    // "draws 6 fill 1.84 nodes 57 textures 31 texmem 12.6" for the last rendered frame.
    std::string statsLine() const;

private:
    void drawStatsOverlay();

    EngineConfig config_;
    Renderer& renderer_;
    HostBridge& host_;
    Graveyard graveyard_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Random> particleRandom_;
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Director> director_;
    Application* app_ = nullptr;
    bool background_ = false;
    std::optional<int> exitCode_;
    RenderStats lastStats_;
    int lastNodes_ = 0;
    // The overlay's text, made again only when the line changes, and then at most every
    // kOverlayRefreshFrames drawn frames.
    static constexpr int kOverlayRefreshFrames = 15;
    std::string overlayLine_;
    std::shared_ptr<Texture> overlayText_;
    int overlayAge_ = 0;
};

}  // namespace eng
