#include "hosts/web/WebGame.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/Director.h"
#include "engine/platform/headless/RecordingAudio.h"
#include "engine/platform/sdl/DesktopWindow.h"
#include "engine/platform/sdl/MixerAudio.h"
#include "engine/platform/web/WebHost.h"
#include "engine/services/SettingsStore.h"
#include "game/app/ChalkstormApp.h"

namespace {

// After a stall (a tab in the background, a slow phone) the game catches up at most this many frames,
// so it does not fast-forward through a whole scene.
constexpr int kMaxCatchUpFrames = 5;

// Browser back presses that arrived since the last frame (the page turns them into the game's back key
// so the game does not leave the page).
int pendingBackPresses = 0;

// Tells the page to copy the settings folder into IndexedDB whenever the store has written its file:
// every durable write replaces the file by a rename, so a new inode (or time, or size) is a new write.
class SettingsMirror {
public:
    explicit SettingsMirror(std::string file) : file_(std::move(file)) { changed(); }
    void syncIfWritten() {
        if (changed())
            EM_ASM({
                if (Module.chalkSyncSettings) Module.chalkSyncSettings();
            });
    }

private:
    bool changed() {
        struct stat st {};
        bool exists = ::stat(file_.c_str(), &st) == 0;
        bool differs = exists != exists_ || st.st_ino != ino_ || st.st_mtime != mtime_ || st.st_size != size_;
        exists_ = exists;
        ino_ = st.st_ino;
        mtime_ = st.st_mtime;
        size_ = st.st_size;
        return differs;
    }

    std::string file_;
    bool exists_ = false;
    ino_t ino_ = 0;
    time_t mtime_ = 0;
    off_t size_ = 0;
};

struct WebGame {
    std::unique_ptr<eng::DesktopWindow> window;
    std::unique_ptr<eng::AudioBackend> audio;
    eng::WebHost host;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<SettingsMirror> mirror;
    double last = 0;
    double pending = 0;
    bool drawn = false;
};

WebGame* game = nullptr;

void finish() {
    int code = game->engine->exitCode().value_or(0);
    emscripten_cancel_main_loop();
    game->engine.reset();
    releaseApp();
    delete game;
    game = nullptr;
    EM_ASM(
        {
            if (Module.chalkGameEnded) Module.chalkGameEnded($0);
        },
        code);
}

// One browser frame: the events since the last one, the whole game frames that are due, a new picture
// when anything may have changed.
void browserFrame() {
    eng::Engine& engine = *game->engine;
    bool changed = !game->drawn;
    eng::PlatformEvent ev;
    while (game->window->poll(ev)) {
        engine.handle(ev);
        changed = true;
    }
    for (; pendingBackPresses > 0; --pendingBackPresses) {
        eng::PlatformEvent back;
        back.kind = eng::PlatformEvent::Kind::BackKey;
        engine.handle(back);
        changed = true;
    }
    const double frame = engine.director().frameInterval().toSeconds();
    double now = game->window->seconds();
    game->pending += now - game->last;
    game->last = now;
    if (engine.inBackground()) {
        game->pending = 0;  // no time passes in the background
    } else {
        int due = std::min(static_cast<int>(game->pending / frame), kMaxCatchUpFrames);
        if (due == kMaxCatchUpFrames) game->pending = 0;
        for (int i = 0; i < due && !engine.director().ended(); ++i) {
            engine.frame();
            game->pending -= frame;
            changed = true;
        }
        game->pending = std::max(game->pending, 0.0);
    }
    game->mirror->syncIfWritten();
    if (engine.director().ended()) return finish();
    if (changed) {
        engine.render();
        // For the start-up measurement: the moment the first frame is on the canvas, since navigation.
        if (!game->drawn) EM_ASM({ Module.chalkFirstFrameMs = performance.now(); });
        game->drawn = true;
    }
}

// A hidden page gets no animation frames, so SDL's own hidden and shown events would wait in the queue
// until the page is back, while the sound played on. The page's visibility is handled at once instead,
// and SDL's copies of it are dropped.
EM_BOOL pageVisibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!game || !game->engine) return EM_FALSE;
    if (event->hidden) {
        game->engine->enterBackground();
    } else {
        game->engine->enterForeground();
        game->last = game->window->seconds();  // no time passes while hidden
        game->pending = 0;
    }
    return EM_FALSE;
}

int dropSdlVisibilityEvents(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 1;
    return event->window.event != SDL_WINDOWEVENT_HIDDEN && event->window.event != SDL_WINDOWEVENT_SHOWN;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void chalk_back_pressed() {
    ++pendingBackPresses;
}

int runWeb(const CommandLine& cl) {
    game = new WebGame();
    std::string error;
    game->window = eng::DesktopWindow::open("Chalkstorm", error);
    if (!game->window) {
        std::fprintf(stderr, "chalkstorm: %s\n", error.c_str());
        return 1;
    }
    // The page's script resumes the audio context on the first touch or key: browsers start sound only
    // after a gesture.
    game->audio = eng::MixerAudio::open();
    if (!game->audio) {
        std::fprintf(stderr, "chalkstorm: no audio device; the game runs silent\n");
        game->audio = std::make_unique<eng::RecordingAudio>();
    }
    eng::EngineConfig config;
    ChalkstormApp::configureEngine(config);
    config.assetFolder = cl.assets;
    config.settingsFolder = cl.settings.empty() ? std::filesystem::path("/settings") : cl.settings;
    config.seed = cl.seed;
    config.letterbox = true;
    if (cl.date) {
        eng::Date d = *cl.date;
        config.today = [d] { return d; };
    }
    game->engine = std::make_unique<eng::Engine>(config, game->window->renderer(), *game->audio, game->host);
    for (auto& [key, value] : cl.sets) game->engine->settings().setInt(key, value);
    game->mirror = std::make_unique<SettingsMirror>(game->engine->settings().file().string());
    ChalkstormApp& app = nativeEntry(*game->engine, cl.start);
    game->engine->launch(app);
    game->last = game->window->seconds();
    SDL_SetEventFilter(dropSdlVisibilityEvents, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, pageVisibilityChanged);
    // The browser calls us once per displayed frame; main returns to it and the game lives on.
    emscripten_set_main_loop(browserFrame, 0, false);
    return 0;
}
