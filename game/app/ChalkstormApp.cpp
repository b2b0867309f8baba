/*
 * Keeps one application object in a process-wide slot and, once launched, sets up the director and
 * starts the first scene. The object holds the engine by reference, so the engine must outlive its
 * use.
 */
#include "game/app/ChalkstormApp.h"

#include "engine/core/Director.h"
#include "engine/services/Log.h"
#include "game/app/MusicState.h"
#include "game/app/SceneFlow.h"

namespace {

std::unique_ptr<ChalkstormApp>& appSlot() {
    static std::unique_ptr<ChalkstormApp> slot;
    return slot;
}

}  // namespace

ChalkstormApp::ChalkstormApp(eng::Engine& engine, std::string firstScreen)
    : engine_(engine), firstScreen_(std::move(firstScreen)) {
    // The music state is process-wide, so building a replacement application turns sound on again.
    setMusicState(1);
}

void ChalkstormApp::configureEngine(eng::EngineConfig& config) {
    config.statsFont = "f_MarkerFelt.ttf";
    config.particleTexture = "p_dot.png";
}

bool ChalkstormApp::launched() {
    eng::Director& director = engine_.director();
    director.showStats(false);
    // Exact fit: 640 x 1096 design points stretched over the whole screen, each axis on its own.
    director.setDesignSize({640, 1096});
    director.setFrameInterval(eng::Duration::ticks(eng::Duration::kTicksPerSecond / 60));
    // The host attaches its view here; the design resolution is set again once it is attached.
    director.setDesignSize({640, 1096});
    auto start = flow::find(firstScreen_);
    auto first = start ? flow::create(engine_, *start) : nullptr;
    // An unknown name such as "Foo" leaves `first` null, as does a known screen that cannot be
    // created; both fall back to the splash screen.
    if (!first) first = flow::create(engine_, screens::kSplash);
    director.start(std::move(first));
    return true;
}

void ChalkstormApp::wentToBackground() {
    engine_.director().pauseFrames();
}

void ChalkstormApp::cameToForeground() {
    engine_.director().resumeFrames();
}

ChalkstormApp& nativeEntry(eng::Engine& engine, std::string firstScreen) {
    eng::logDebug("main", "native entry: creating the application");
    // The new object is fully built before the old one is destroyed, so references from an earlier
    // call dangle afterwards.
    appSlot() = std::make_unique<ChalkstormApp>(engine, std::move(firstScreen));
    return *appSlot();
}

// Null before `nativeEntry` and after `releaseApp`.
ChalkstormApp* currentApp() {
    return appSlot().get();
}
void releaseApp() {
    appSlot().reset();
}
