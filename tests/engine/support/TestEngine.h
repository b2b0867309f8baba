#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "support/FakeAudio.h"
#include "support/FakeHost.h"
#include "support/FakeRenderer.h"
#include "support/Printing.h"

namespace chalk::test {

// A fresh engine on fake devices: its own temporary asset and settings folders, a fixed seed, and
// the trace collected line by line. Everything is removed again when it goes.
class TestEngine {
public:
    explicit TestEngine(std::uint64_t seed = 20240611);
    // `configure` changes the configuration last, just before the engine is built from it.
    explicit TestEngine(const std::function<void(eng::EngineConfig&)>& configure,
                        std::uint64_t seed = 20240611);
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    eng::Engine& engine() { return *engine_; }
    eng::Director& director() { return engine_->director(); }
    FakeRenderer& renderer() { return renderer_; }
    FakeAudio& audio() { return audio_; }
    FakeHost& host() { return host_; }

    const std::filesystem::path& assetFolder() const { return assets_; }
    const std::filesystem::path& settingsFolder() const { return settings_; }
    // Puts a file into the asset folder.
    void writeAsset(const std::string& name, const std::string& content) const;

    // Every trace line so far ("0.017 scene Scene_Home").
    const std::vector<std::string>& trace() const { return trace_; }
    // The trace lines of one kind, without their time stamps ("scene Scene_Home").
    std::vector<std::string> traceOf(std::string_view kind) const;
    void clearTrace() { trace_.clear(); }

    // A node of type T built on this engine.
    template <class T = eng::Node, class... A>
    std::unique_ptr<T> make(A&&... args) {
        return std::make_unique<T>(*engine_, std::forward<A>(args)...);
    }
    std::unique_ptr<eng::Scene> makeScene(const std::string& name) { return make<eng::Scene>(name); }
    // Runs an empty scene as the first one and returns it.
    eng::Scene* startScene(const std::string& name = "Scene_Test");

    // Whole frames of the engine's loop.
    void frames(int count);
    // As many whole frames as fit into `d`.
    void runFor(eng::Duration d);
    // Design point -> pointer events as the platform sends them (output pixels).
    void tap(eng::Vec2 at);
    void down(eng::Vec2 at);
    void move(eng::Vec2 at);
    void up(eng::Vec2 at);
    void backKey();

private:
    void pointer(eng::PlatformEvent::Kind kind, eng::Vec2 at);

    std::filesystem::path root_, assets_, settings_;
    FakeRenderer renderer_;
    FakeAudio audio_;
    FakeHost host_;
    std::vector<std::string> trace_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace chalk::test
