/*
 * Builds an engine on fake devices inside a throwaway folder and drives it by hand: pointer and
 * key events go straight to the engine, and time passes only when a test asks for frames. Each
 * trace line the engine emits lands in a list that tests query by kind.
 */
#include "support/TestEngine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <system_error>

#include "engine/services/Trace.h"

namespace chalk::test {

namespace {

std::filesystem::path makeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "chalk-engine-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so `pattern` then holds the real path. A failure is
    // recorded but does not stop the constructor.
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
    return pattern;
}

}  // namespace

TestEngine::TestEngine(std::uint64_t seed) : TestEngine(std::function<void(eng::EngineConfig&)>{}, seed) {}

TestEngine::TestEngine(const std::function<void(eng::EngineConfig&)>& configure, std::uint64_t seed)
    : root_(makeTemporaryFolder()), assets_(root_ / "assets"), settings_(root_ / "settings") {
    std::filesystem::create_directories(assets_);
    eng::EngineConfig config;
    config.assetFolder = assets_;
    config.settingsFolder = settings_;
    config.seed = seed;
    config.today = [] { return eng::Date{2024, 6, 11}; };
    // The game's names for the assets the engine draws on its own behalf, as its hosts give them.
    config.statsFont = "f_MarkerFelt.ttf";
    config.particleTexture = "p_dot.png";
    // The seed-only constructor passes an empty function, which is skipped here.
    if (configure) configure(config);
    engine_ = std::make_unique<eng::Engine>(config, renderer_, audio_, host_);
    engine_->trace().setSink([this](const std::string& line) { trace_.push_back(line); });
}

TestEngine::~TestEngine() {
    // The engine goes first, while its folders, the fake devices and the trace list its sink
    // writes to still exist.
    engine_.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

void TestEngine::writeAsset(const std::string& name, const std::string& content) const {
    std::ofstream out(assets_ / name, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<std::string> TestEngine::traceOf(std::string_view kind) const {
    std::vector<std::string> out;
    for (const auto& line : trace_) {
        auto space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string_view rest = std::string_view(line).substr(space + 1);
        // The kind must end at a space or the line's end: "scene" matches "scene Scene_Home" but
        // not "scenery x".
        if (rest.substr(0, kind.size()) == kind && (rest.size() == kind.size() || rest[kind.size()] == ' '))
            out.emplace_back(rest);
    }
    return out;
}

eng::Scene* TestEngine::startScene(const std::string& name) {
    auto scene = makeScene(name);
    // Taken before the move empties `scene`; the caller gets a non-owning pointer.
    eng::Scene* raw = scene.get();
    director().start(std::move(scene));
    return raw;
}

void TestEngine::frames(int count) {
    for (int i = 0; i < count; ++i) engine_->frame();
}

void TestEngine::runFor(eng::Duration d) {
    // The cast drops a partial frame: 0.05 s at a 0.02 s interval runs 2 frames.
    frames(static_cast<int>(d.count() / director().frameInterval().count()));
}

void TestEngine::pointer(eng::PlatformEvent::Kind kind, eng::Vec2 at) {
    eng::PlatformEvent e;
    e.kind = kind;
    e.pixel = director().designToPixels().apply(at);
    engine_->handle(e);
}

void TestEngine::tap(eng::Vec2 at) {
    down(at);
    // One frame runs with the pointer held; none runs after the release.
    frames(1);
    up(at);
}

void TestEngine::down(eng::Vec2 at) {
    pointer(eng::PlatformEvent::Kind::PointerDown, at);
}
void TestEngine::move(eng::Vec2 at) {
    pointer(eng::PlatformEvent::Kind::PointerMove, at);
}
void TestEngine::up(eng::Vec2 at) {
    pointer(eng::PlatformEvent::Kind::PointerUp, at);
}

void TestEngine::backKey() {
    eng::PlatformEvent e;
    e.kind = eng::PlatformEvent::Kind::BackKey;
    engine_->handle(e);
}

}  // namespace chalk::test
