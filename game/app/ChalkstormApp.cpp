#include "game/app/ChalkstormApp.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "game/app/MusicState.h"
#include "game/app/SceneFlow.h"

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace {

std::unique_ptr<ChalkstormApp>& appSlot() {
    static std::unique_ptr<ChalkstormApp> slot;
    return slot;
}

void debugLog(const char* tag, const char* text) {
#if defined(__ANDROID__)
    __android_log_print(ANDROID_LOG_DEBUG, tag, "%s", text);
#else
    std::fprintf(stderr, "D/%s: %s\n", tag, text);
#endif
}

}  // namespace

ChalkstormApp::ChalkstormApp(eng::Engine& engine, std::string firstScreen)
    : engine_(engine), firstScreen_(std::move(firstScreen)) {
    setMusicState(1);
}

bool ChalkstormApp::applicationDidFinishLaunching() {
    eng::Director& director = engine_.director();
    director.setDisplayStats(false);
    // Exact fit: 640 x 1096 design points stretched over the whole screen, each axis on its own.
    director.setDesignResolution({640, 1096});
    director.setAnimationInterval(eng::Duration::ticks(eng::Duration::kTicksPerSecond / 60));
    // The host attaches its view here; the design resolution is set again once it is attached.
    director.setDesignResolution({640, 1096});
    auto first = flow::create(engine_, firstScreen_);
    if (!first) first = flow::create(engine_, "Scene_Splash");
    director.runWithScene(std::move(first));
    return true;
}

void ChalkstormApp::applicationDidEnterBackground() {
    engine_.director().stopAnimation();
}

void ChalkstormApp::applicationWillEnterForeground() {
    engine_.director().startAnimation();
}

ChalkstormApp& nativeEntry(eng::Engine& engine, std::string firstScreen) {
    debugLog("main", "native entry: creating the application");
    appSlot() = std::make_unique<ChalkstormApp>(engine, std::move(firstScreen));
    return *appSlot();
}

ChalkstormApp* currentApp() {
    return appSlot().get();
}
void releaseApp() {
    appSlot().reset();
}
