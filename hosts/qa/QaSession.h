#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Geometry.h"

namespace eng {
class Node;
class HeadlessCanvas;
class RecordingAudio;
class RecordingHost;
}  // namespace eng

class ChalkstormApp;

namespace qa {

struct Options {
    std::filesystem::path assets = "assets";
    std::filesystem::path settings;                 // required: the folder of the saved progress
    bool settingsReadOnly = false;                  // read it, write nothing there
    std::vector<std::pair<std::string, int>> sets;  // saved before start-up
    std::uint64_t seed = 1;
    std::optional<eng::Date> date;
    std::string start = "Scene_Splash";
    std::filesystem::path shots = ".";
    // Receives every trace line as it happens (the runner writes them out; tests may leave it empty).
    std::function<void(const std::string&)> traceSink;
    // Benchmarks: draw with this renderer instead of the headless canvas, every picture from its own file.
    eng::Renderer* renderer = nullptr;
    // Called after every frame the game advances (tests and benchmarks that look at every frame).
    std::function<void()> afterFrame;
    bool atlases = true;
};

// The real game on the headless platform, driven frame by frame. The QA runner's script commands and
// the game tests use the same calls.
class Session {
public:
    explicit Session(Options options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    eng::Engine& engine() { return *engine_; }
    double time() const;
    bool ended() const;
    std::optional<int> exitCode() const;

    void wait(double seconds);   // rounded to whole frames
    void until(double seconds);  // to an absolute game time
    // The next wait or until also draws the frame before its last one. A measured frame is then drawn
    // as a running game draws every frame, after the one before it: what a renderer keeps from frame to
    // frame (the pictures of a cross-fade) is there as it would be on a device.
    void drawFrameBeforeNextMoment() { drawBeforeLast_ = true; }
    void frames(int count);
    void down(eng::Vec2 at);
    void move(eng::Vec2 at);
    void up(eng::Vec2 at);
    void tap(eng::Vec2 at);
    void drag(eng::Vec2 from, eng::Vec2 to, int steps = 20, double seconds = 0.5);
    void backKey();
    void background();
    void foreground();
    // PNG of the current frame into the shots folder; false (with a reason) when it cannot be written.
    bool shot(const std::string& name, std::string& error);
    // Renders the current frame and traces its statistics line.
    std::string stats();
    // Traces the top scene's visible nodes, a "node ..." line each (SceneDump.h); changes nothing.
    void dump();

    const std::vector<std::string>& trace() const { return trace_; }
    // Trace lines without their time stamp that equal `event` ("scene Scene_Home").
    int count(std::string_view event) const;
    // The time of the first trace line whose event equals `event`, or -1.
    double timeOf(std::string_view event) const;

    // The running scene's visible or hidden nodes showing this picture (sprites, buttons).
    std::vector<eng::Node*> findAll(const std::string& picture) const;
    eng::Node* find(const std::string& picture) const;
    std::string runningSceneName() const;

private:
    void step();

    Options options_;
    std::unique_ptr<eng::HeadlessCanvas> canvas_;
    std::unique_ptr<eng::RecordingAudio> audio_;
    std::unique_ptr<eng::RecordingHost> host_;
    std::unique_ptr<eng::Engine> engine_;
    std::vector<std::string> trace_;
    bool drawBeforeLast_ = false;
    bool wasDown_ = false;
};

}  // namespace qa
