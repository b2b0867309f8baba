/*
 * Runs the game without a window: the constructor builds the headless canvas, audio and host, then
 * the engine on top of them, and launches the app. Game time moves when a wait, until, tap or drag
 * reaches step(), which advances one engine frame and then calls the afterFrame hook. Advancing
 * does not draw, so shots and statistics render first. Trace lines gather in trace_, which count()
 * and timeOf() search, while the find methods walk the node tree of the top scene.
 */
#include "hosts/qa/QaSession.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/headless/HeadlessCanvas.h"
#include "engine/platform/headless/RecordingAudio.h"
#include "engine/platform/headless/RecordingHost.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/Trace.h"
#include "game/app/ChalkstormApp.h"
#include "hosts/qa/SceneDump.h"

namespace qa {

namespace {

// Rounds to the nearest frame at 60 per second: 0.5 s gives 30 frames, 0.01 s gives 1 (from 0.6),
// and 0.008 s gives 0 (from 0.48).
int framesFor(double seconds) {
    return static_cast<int>(std::lround(seconds * 60.0));
}

// Walks depth first and adds a node before its children, so matches come out in tree order.
// Visibility is not checked, and a match does not stop the descent into its children.
void collect(eng::Node* n, const std::string& picture, std::vector<eng::Node*>& out) {
    if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->pictureName() == picture) out.push_back(n);
    if (auto* b = dynamic_cast<eng::ImageButton*>(n); b && b->normalPicture() == picture) out.push_back(n);
    for (auto& c : n->children()) collect(c.get(), picture, out);
}

}  // namespace

Session::Session(Options options) : options_(std::move(options)) {
    canvas_ = std::make_unique<eng::HeadlessCanvas>(640, 1096);
    audio_ = std::make_unique<eng::RecordingAudio>();
    host_ = std::make_unique<eng::RecordingHost>();
    eng::EngineConfig config;
    ChalkstormApp::configureEngine(config);
    config.assetFolder = options_.assets;
    config.settingsFolder = options_.settings;
    config.settingsReadOnly = options_.settingsReadOnly;
    config.seed = options_.seed;
    config.atlases = options_.atlases;
    if (options_.date) {
        eng::Date d = *options_.date;
        // The lambda holds its own copy of the date, so the game sees the same day for the whole
        // run.
        config.today = [d] { return d; };
    }
    eng::Renderer& renderer = options_.renderer ? *options_.renderer : canvas_->renderer();
    engine_ = std::make_unique<eng::Engine>(config, renderer, *audio_, *host_);
    // These values go in before nativeEntry and launch, so the app already finds them when it
    // starts.
    for (auto& [key, value] : options_.sets) engine_->settings().setInt(key, value);
    // Set before the app is created, so lines traced during start-up are kept too. The line is
    // stored before it is passed on, so a traceSink that calls count() already finds it.
    engine_->trace().setSink([this](const std::string& line) {
        trace_.push_back(line);
        if (options_.traceSink) options_.traceSink(line);
    });
    ChalkstormApp& app = nativeEntry(*engine_, options_.start);
    engine_->launch(app);
}

Session::~Session() {
    // The engine goes before releaseApp(), and while trace_ still exists: trace_ is declared after
    // engine_, so plain member destruction would remove it first and leave the sink writing into a
    // dead vector.
    engine_.reset();
    releaseApp();
}

double Session::time() const {
    return engine_->director().time().toSeconds();
}
bool Session::ended() const {
    return engine_->director().ended();
}
std::optional<int> Session::exitCode() const {
    return engine_->exitCode();
}

void Session::step() {
    // Makes further frames harmless once the game has ended; afterFrame is then not called either.
    if (ended()) return;
    engine_->frame();
    if (options_.afterFrame) options_.afterFrame();
}

void Session::frames(int count) {
    for (int i = 0; i < count && !ended(); ++i) step();
}

void Session::wait(double seconds) {
    const int count = framesFor(seconds);
    // The request is used up here even if the wait rounds to no frames, so it cannot leak into a
    // later call.
    const bool drawBefore = std::exchange(drawBeforeLast_, false);
    if (!drawBefore || count <= 0) {
        frames(count);
        return;
    }
    // With the request set, wait(0.5) runs 29 frames, draws, then runs the 30th.
    frames(count - 1);
    if (!ended()) engine_->render();
    frames(1);
}

void Session::until(double seconds) {
    const bool drawBefore = std::exchange(drawBeforeLast_, false);
    const double interval = engine_->director().frameInterval().toSeconds();
    // In the background no game time passes, so stop counting frames there.
    while (!ended() && !engine_->inBackground() && time() + 1e-9 < seconds) {
        // True when one more interval reaches the target, so the drawing comes just before the
        // last step. The 1e-9 keeps floating-point error from adding an extra frame at the target.
        if (drawBefore && time() + interval + 1e-9 >= seconds) engine_->render();
        step();
    }
}

void Session::down(eng::Vec2 at) {
    engine_->director().touchDown(at);
}
void Session::move(eng::Vec2 at) {
    engine_->director().touchMove(at);
}
void Session::up(eng::Vec2 at) {
    engine_->director().touchUp(at);
}

// One frame passes between press and release; none follows the release, so the caller must advance
// time to see what comes of it.
void Session::tap(eng::Vec2 at) {
    down(at);
    step();
    up(at);
}

void Session::drag(eng::Vec2 from, eng::Vec2 to, int steps, double seconds) {
    steps = std::max(steps, 1);
    int total = framesFor(seconds);
    down(from);
    int done = 0;
    for (int i = 1; i <= steps; ++i) {
        // Each due frame is computed from the total, not added up from rounded parts, so errors do
        // not build up. With 30 frames in 20 steps the moves come after frames 2, 3, 5, 6 and so
        // on, ending at exactly 30.
        int due = static_cast<int>(std::lround(static_cast<double>(total) * i / steps));
        frames(due - done);
        done = due;
        float k = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * k);
    }
    up(to);
}

void Session::backKey() {
    engine_->director().keyReleased(eng::Key::Back);
}
void Session::background() {
    engine_->enterBackground();
}
void Session::foreground() {
    engine_->enterForeground();
}

bool Session::shot(const std::string& name, std::string& error) {
    std::error_code ec;
    // An error here is ignored on purpose of the flow: if the folder is unusable, saving fails
    // below and gives the reason.
    std::filesystem::create_directories(options_.shots, ec);
    engine_->render();
    std::filesystem::path file = options_.shots / (name + ".png");
    if (!engine_->renderer().saveScreenshot(file)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::string Session::stats() {
    engine_->render();
    std::string line = engine_->statsLine();
    engine_->trace().event("stats", line);
    return line;
}

void Session::dump() {
    const eng::Scene* top = engine_->director().top();
    if (!top) return;
    for (const std::string& line : visibleNodeLines(*top)) engine_->trace().event("node", line);
}

int Session::count(std::string_view event) const {
    int n = 0;
    for (auto& line : trace_) {
        auto space = line.find(' ');
        // Compares everything after the first space, so the match must be exact: "scene" does not
        // count "scene Scene_Home".
        if (space != std::string::npos && std::string_view(line).substr(space + 1) == event) ++n;
    }
    return n;
}

double Session::timeOf(std::string_view event) const {
    for (auto& line : trace_) {
        auto space = line.find(' ');
        if (space != std::string::npos && std::string_view(line).substr(space + 1) == event)
            return std::stod(line.substr(0, space));
    }
    return -1;
}

std::vector<eng::Node*> Session::findAll(const std::string& picture) const {
    std::vector<eng::Node*> out;
    if (eng::Scene* s = engine_->director().top()) collect(s, picture, out);
    return out;
}

// First match in tree order, or null if nothing shows the picture.
eng::Node* Session::find(const std::string& picture) const {
    auto all = findAll(picture);
    return all.empty() ? nullptr : all.front();
}

std::string Session::runningSceneName() const {
    eng::Scene* s = engine_->director().top();
    return s ? s->name() : std::string();
}

}  // namespace qa
