#include "hosts/desktop/DesktopGame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/RecordingAudio.h"
#include "engine/platform/sdl/DesktopHost.h"
#include "engine/platform/sdl/DesktopWindow.h"
#include "engine/platform/sdl/MixerAudio.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/services/FolderLock.h"
#include "engine/services/SettingsStore.h"
#include "game/app/ChalkstormApp.h"
#include "hosts/desktop/ScriptedPlay.h"
#include "hosts/qa/QaScript.h"

namespace {

// After a stall (a dragged window, a debugger) the game catches up at most this many frames, so it
// does not fast-forward through a whole scene.
constexpr int kMaxCatchUpFrames = 5;

// How long each presented frame took to make (events, the frames due and the drawing with its
// present), with the game time and what was on the screen, for --frame-times.
class FrameTimes {
public:
    explicit FrameTimes(std::filesystem::path file) : file_(std::move(file)) {}
    bool on() const { return !file_.empty(); }
    void add(double gameTime, double ms, int frames, int draws, std::string scene, std::string moment) {
        presents_.push_back({gameTime, ms, frames, draws, std::move(scene), std::move(moment)});
    }
    // Writes every present to the file and the ones over a 60 Hz frame's budget to standard output.
    void finish() const {
        if (!on()) return;
        std::ofstream out(file_);
        out << "game_time_s,ms,frames,draws,scene,after_moment\n";
        std::vector<double> all;
        int mostDraws = 0;
        for (const Present& p : presents_) {
            out << p.gameTime << ',' << p.ms << ',' << p.frames << ',' << p.draws << ',' << p.scene << ','
                << p.moment << '\n';
            all.push_back(p.ms);
            mostDraws = std::max(mostDraws, p.draws);
        }
        std::sort(all.begin(), all.end());
        const double median = all.empty() ? 0 : all[all.size() / 2];
        const double worst = all.empty() ? 0 : all.back();
        int over = 0;
        for (const Present& p : presents_)
            if (p.ms > kBudgetMs) ++over;
        std::printf(
            "presents %zu median %.2f ms max %.2f ms over %.1f ms: %d, most draw calls in a frame %d\n",
            presents_.size(), median, worst, kBudgetMs, over, mostDraws);
        for (const Present& p : presents_)
            if (p.ms > kBudgetMs)
                std::printf("  %8.3f s %7.2f ms  %s (after %s)\n", p.gameTime, p.ms, p.scene.c_str(),
                            p.moment.empty() ? "the start" : p.moment.c_str());
        std::fflush(stdout);
    }

private:
    static constexpr double kBudgetMs = 1000.0 / 60;
    struct Present {
        double gameTime, ms;
        int frames, draws;
        std::string scene, moment;
    };
    std::filesystem::path file_;
    std::vector<Present> presents_;
};

std::optional<ScriptedPlay> readPlay(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string error;
    auto script = qa::parseScript(in, file.filename().string(), error);
    if (!script) {
        std::fprintf(stderr, "chalkstorm: %s\n", error.c_str());
        return std::nullopt;
    }
    return ScriptedPlay(*script);
}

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
    // Pages a screen will draw are decoded on a worker while the transition to it runs
    // (CHALKSTORM_DECODE_AHEAD=0: when first drawn, for the frame-time benchmark's before and after).
    const char* ahead = std::getenv("CHALKSTORM_DECODE_AHEAD");
    if (auto* sdl = dynamic_cast<eng::SdlRenderer*>(&window->renderer()))
        sdl->setDecodingAhead(!(ahead && std::string(ahead) == "0"));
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
    std::optional<ScriptedPlay> play;
    if (!cl.play.empty() && !(play = readPlay(cl.play))) return 2;
    FrameTimes times(cl.frameTimes);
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
        long framesDone = 0;
        std::string moment;
        // Touches and keys of the script due before the next frame; false once it has ended.
        auto playDue = [&] {
            for (const ScriptedPlay::Action& a : play->due(framesDone)) {
                eng::Director& d = engine.director();
                switch (a.kind) {
                    case ScriptedPlay::Kind::Down:
                        d.touchDown(a.at);
                        break;
                    case ScriptedPlay::Kind::Move:
                        d.touchMove(a.at);
                        break;
                    case ScriptedPlay::Kind::Up:
                        d.touchUp(a.at);
                        break;
                    case ScriptedPlay::Kind::Back:
                        d.keyReleased(eng::Key::Back);
                        break;
                    case ScriptedPlay::Kind::Background:
                        engine.enterBackground();
                        break;
                    case ScriptedPlay::Kind::Foreground:
                        engine.enterForeground();
                        break;
                    case ScriptedPlay::Kind::Moment:
                        moment = a.name;
                        break;
                    case ScriptedPlay::Kind::Quit:
                        return false;
                }
            }
            // Half a second after its last line the play is over.
            return !(play->finished() && framesDone >= play->lastFrame() + 30);
        };
        while (!engine.director().ended()) {
            const double started = window->seconds();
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
            bool playing = true;
            for (int i = 0; i < due && !engine.director().ended(); ++i) {
                if (play && !(playing = playDue())) break;
                engine.frame();
                ++framesDone;
                pending -= frame;
                changed = true;
            }
            if (!playing) break;
            pending = std::max(pending, 0.0);
            if (changed) {
                engine.render();
                drawn = true;
                if (times.on()) {
                    eng::Scene* top = engine.director().top();
                    times.add(static_cast<double>(framesDone) / 60.0, (window->seconds() - started) * 1000.0,
                              due, engine.renderer().lastFrameStats().draws,
                              top ? top->name() : std::string(), moment);
                }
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
    times.finish();
    return code;
}
