#include "hosts/desktop/DesktopGame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "engine/core/Director.h"
#include "engine/platform/headless/RecordingAudio.h"
#include "engine/platform/sdl/DesktopHost.h"
#include "engine/platform/sdl/DesktopWindow.h"
#include "engine/platform/sdl/MixerAudio.h"
#include "engine/services/FolderLock.h"
#include "engine/services/SettingsStore.h"
#include "game/app/ChalkstormApp.h"

namespace {

// After a stall (a dragged window, a debugger) the game catches up at most this many frames, so it
// does not fast-forward through a whole scene.
constexpr int kMaxCatchUpFrames = 5;

}  // namespace

int runDesktop(const CommandLine& cl) {
    std::string error;
    auto window = eng::DesktopWindow::open("Chalkstorm", error);
    if (!window) {
        std::fprintf(stderr, "chalkstorm: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<eng::AudioBackend> audio = eng::MixerAudio::open();
    if (!audio) {
        std::fprintf(stderr, "chalkstorm: no audio device; the game runs silent\n");
        audio = std::make_unique<eng::RecordingAudio>();
    }
    eng::DesktopHost host;
    eng::EngineConfig config;
    ChalkstormApp::configureEngine(config);
    config.assetFolder = cl.assets;
    config.settingsFolder = cl.settings.empty() ? defaultSettingsFolder() : cl.settings;
    // One game writes the progress at a time; a second one says so and ends before it reads anything.
    const eng::FolderLock progress(config.settingsFolder);
    if (!progress.letsAGamePlay()) return kProgressInUse;
    config.settingsReadOnly = !progress.held();
    config.seed = cl.seed;
    config.letterbox = true;
    if (cl.date) {
        eng::Date d = *cl.date;
        config.today = [d] { return d; };
    }
    int code = 0;
    {
        eng::Engine engine(config, window->renderer(), *audio, host);
        for (auto& [key, value] : cl.sets) engine.settings().setInt(key, value);
        ChalkstormApp& app = nativeEntry(engine, cl.start);
        engine.launch(app);

        // For the start-up benchmark: quit once the first frame is on the screen.
        const bool exitAfterFirstFrame = std::getenv("CHALKSTORM_FIRST_FRAME_EXIT") != nullptr;
        const double frame = engine.director().frameInterval().toSeconds();
        double last = window->seconds();
        double pending = 0;
        bool drawn = false;
        while (!engine.director().ended()) {
            eng::PlatformEvent ev;
            // A frame is drawn again only when something may have changed it: an event (a pressed
            // button shows its other picture at once, a resized window) or a frame of game time.
            bool changed = !drawn;
            while (window->poll(ev)) {
                engine.handle(ev);
                changed = true;
            }
            double now = window->seconds();
            pending += now - last;
            last = now;
            if (engine.inBackground()) {
                // No time passes in the background.
                pending = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            int due = std::min(static_cast<int>(pending / frame), kMaxCatchUpFrames);
            if (due == kMaxCatchUpFrames) pending = 0;
            for (int i = 0; i < due && !engine.director().ended(); ++i) {
                engine.frame();
                pending -= frame;
                changed = true;
            }
            pending = std::max(pending, 0.0);
            if (changed) {
                engine.render();
                drawn = true;
            }
            if (exitAfterFirstFrame) {
                // The benchmark's stopwatch ends here, at the first frame on the screen, not at exit.
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                std::printf("first frame %lld.%09ld %dx%d\n", static_cast<long long>(now.tv_sec), now.tv_nsec,
                            window->renderer().outputWidth(), window->renderer().outputHeight());
                std::fflush(stdout);
                break;
            }
            if (due == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        code = engine.exitCode().value_or(0);
    }
    releaseApp();
    return code;
}
