/*
 * Builds the engine's services around a renderer, audio backend and host it is given by reference,
 * then drives them. Platform events enter through handle(), which turns them into touches, keys,
 * pauses or an exit for the director. Time and drawing are separate: frame() steps the director
 * and render() draws its current state, so a caller can step without drawing or draw the same
 * moment again. The trace runs through the services, recording missing assets, saves, links and
 * the exit.
 */
#include "engine/Engine.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Director.h"
#include "engine/core/RenderContext.h"
#include "engine/services/Assets.h"
#include "engine/services/Audio.h"
#include "engine/services/HostBridge.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/Trace.h"

namespace eng {

Date Date::localToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0: tm_year 124, tm_mon 2, tm_mday 1
    // becomes 2024, 3, 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Engine::Engine(EngineConfig config, Renderer& renderer, AudioBackend& audio, HostBridge& host)
    : config_(std::move(config)), renderer_(renderer), host_(host) {
    // The clock needs its null test: director_ is created last in this constructor and moved out
    // first in the destructor, and time reads zero in both spans.
    trace_ = std::make_unique<Trace>([this] { return director_ ? director_->time() : Duration::zero(); });
    random_ = std::make_unique<Random>(config_.seed);
    // The XOR gives particles a different seed derived from the same config value, so their draws
    // do not advance random_, and one seed still repeats both sequences.
    particleRandom_ = std::make_unique<Random>(config_.seed ^ 0x9E3779B97F4A7C15ull);
    assets_ = std::make_unique<Assets>(renderer_, config_.assetFolder, config_.atlases);
    assets_->setMissingObserver([this](const std::string& name) {
        std::fprintf(stderr, "chalkstorm: missing %s\n", name.c_str());
        trace_->event("missing", name);
    });
    // Takes references to the assets and the trace, so both must exist by now.
    audio_ = std::make_unique<Audio>(audio, *assets_, *trace_);
    settings_ = std::make_unique<SettingsStore>(
        config_.settingsFolder, SettingsStore::ReportFn{}, FileCalls::system(),
        config_.settingsReadOnly ? SettingsStore::Access::ReadOnly : SettingsStore::Access::ReadWrite);
    // "save" only once the value is on disk; a write that did not get there is a line of its own.
    settings_->setSaveObserver([this](const std::string& key, int value, bool saved) {
        trace_->event(saved ? "save" : "save-failed", key + " " + std::to_string(value));
    });
    director_ = std::make_unique<Director>(*this);
    director_->setLetterbox(config_.letterbox);
    director_->setOutputSize(renderer_.outputWidth(), renderer_.outputHeight());
}

Engine::~Engine() {
    // Scenes first, while the director and the services their nodes talk to still exist.
    auto director = std::move(director_);
    director.reset();
    // Runs in the destructor body, when the director is gone but the services, being members, are
    // still alive.
    graveyard_.flush();
}

Date Engine::today() const {
    return config_.today ? config_.today() : Date::localToday();
}

void Engine::openLink(const std::string& url) {
    trace_->event("link", url);
    host_.openLink(url);
}

bool Engine::launch(Application& app) {
    // Only the address is kept, so the app must outlive its use by the background and foreground
    // calls.
    app_ = &app;
    // Said here rather than when the store opened, so the trace of the run has it.
    if (std::string note = settings_->openingNote(); !note.empty()) trace_->event("settings", note);
    return app.launched();
}

// A repeated call does nothing. With an app, its hook takes the place of the engine's own frame
// pause, so pausing frames is then left to the app.
void Engine::enterBackground() {
    if (background_) return;
    background_ = true;
    director_->cancelTouch();
    audio_->pauseAll();
    if (app_)
        app_->wentToBackground();
    else
        director_->pauseFrames();
}

void Engine::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (app_)
        app_->cameToForeground();
    else
        director_->resumeFrames();
    // Mirrors the way in: sound stops before the app hears of the background and resumes after it
    // hears of the return.
    audio_->resumeAll();
}

void Engine::requestExit(int code) {
    if (exitCode_) return;
    exitCode_ = code;
    trace_->event("exit", std::to_string(code));
    director_->end();
}

void Engine::handle(const PlatformEvent& event) {
    using K = PlatformEvent::Kind;
    switch (event.kind) {
        case K::PointerDown:
            director_->touchDown(director_->pixelToDesign(event.pixel));
            break;
        case K::PointerMove:
            director_->touchMove(director_->pixelToDesign(event.pixel));
            break;
        case K::PointerUp:
            director_->touchUp(director_->pixelToDesign(event.pixel));
            break;
        case K::BackKey:
            director_->keyReleased(Key::Back);
            break;
        case K::OtherKey:
            director_->keyReleased(Key::Other);
            break;
        case K::ToggleStats:
            director_->showStats(!director_->statsShown());
            break;
        case K::Background:
            enterBackground();
            break;
        case K::Foreground:
            enterForeground();
            break;
        case K::Resized:
            director_->setOutputSize(renderer_.outputWidth(), renderer_.outputHeight());
            break;
        case K::Quit:
            requestExit(0);
            break;
    }
}

void Engine::frame() {
    director_->step();
}

RenderStats Engine::render() {
    // Read again before each draw, so a size change that came without a Resized event still
    // reaches the director.
    director_->setOutputSize(renderer_.outputWidth(), renderer_.outputHeight());
    renderer_.beginFrame({0, 0, 0, 255});
    lastNodes_ = director_->draw(renderer_);
    if (director_->statsShown()) drawStatsOverlay();
    renderer_.endFrame();
    // Stored after the overlay is drawn, so the overlay's draws and fill are those of the previous
    // render, while its node count is current.
    lastStats_ = renderer_.lastFrameStats();
    return lastStats_;
}

std::string Engine::statsLine() const {
    double screen = static_cast<double>(renderer_.outputWidth()) * renderer_.outputHeight();
    char line[160];
    // Fill is in screenfuls: 1402880 pixels on a 640 by 1096 output prints 2.00. An output of zero
    // area prints 0.00 instead of dividing by zero.
    std::snprintf(line, sizeof line, "draws %d fill %.2f nodes %d textures %zu texmem %.1f", lastStats_.draws,
                  screen > 0 ? lastStats_.fillPixels / screen : 0.0, lastNodes_, assets_->textureCount(),
                  static_cast<double>(assets_->textureBytes()) / (1024.0 * 1024.0));
    return line;
}

void Engine::drawStatsOverlay() {
    std::string line = statsLine();
    // Figures that change every frame would cost a text rendering every frame, more than the frame they
    // describe; a few times a second is as fast as anyone reads.
    ++overlayAge_;
    // The age keeps growing while the line stays the same, so a change after a long quiet spell
    // shows at once.
    if (line != overlayLine_ && (!overlayText_ || overlayAge_ >= kOverlayRefreshFrames)) {
        overlayAge_ = 0;
        overlayText_ = config_.statsFont.empty() ? nullptr
                                                 : renderer_.renderText(assets_->resolve(config_.statsFont),
                                                                        22, line, {255, 255, 255, 255});
        overlayLine_ = std::move(line);
    }
    const std::shared_ptr<Texture>& text = overlayText_;
    if (!text) return;
    RenderContext rc(renderer_, director_->designToPixels());
    const auto& info = text->info();
    Rect box{{8, 8}, {static_cast<float>(info.width), static_cast<float>(info.height)}};
    // The backing goes first, to lie under the text, with 4 units to spare on each side: a 200 by
    // 22 text at (8, 8) gets a 208 by 30 box at (4, 4).
    rc.drawTexturedRect(nullptr, Affine{}, {{4, 4}, {box.size.width + 8, box.size.height + 8}}, 0, 0, 1, 1,
                        {0, 0, 0, 160});
    rc.drawTexturedRect(text.get(), Affine{}, box, 0, 0, 1, 1, {255, 255, 255, 255});
}

}  // namespace eng
