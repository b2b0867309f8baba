#pragma once
#include <memory>
#include <string>

#include "engine/Engine.h"

// The game's application object: configures the engine when it has launched and runs the first
// screen; background and foreground stop and restart the frame loop. It holds no game data.
class ChalkstormApp : public eng::Application {
public:
    // `firstScreen` is the splash screen in the game; the QA runner may start elsewhere.
    explicit ChalkstormApp(eng::Engine& engine, std::string firstScreen = "Scene_Splash");

    // What every host sets before it builds the engine: the game's assets the engine draws on its own
    // behalf (the statistics overlay's font, the picture of particles whose definition names none).
    static void configureEngine(eng::EngineConfig& config);

    bool launched() override;
    void wentToBackground() override;
    void cameToForeground() override;

private:
    eng::Engine& engine_;
    std::string firstScreen_;
};

// The native entry the host calls once when it loads the game: one debug line under the tag "main",
// then the application object, which lives in one process-wide slot (a new one replaces the old).
ChalkstormApp& nativeEntry(eng::Engine& engine, std::string firstScreen = "Scene_Splash");
ChalkstormApp* currentApp();
void releaseApp();
