#pragma once
#include <memory>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {

class SdlRenderer;

// An off-screen frame in memory with a software renderer on it: tests, the QA runner and screenshots
// draw exactly what the game draws without a display (any SDL_VIDEODRIVER, even none, will do).
class HeadlessCanvas {
public:
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 1096;

    // Throws std::runtime_error when the frame or the renderer cannot be created.
    explicit HeadlessCanvas(int width = kDefaultWidth, int height = kDefaultHeight);
    ~HeadlessCanvas();
    HeadlessCanvas(const HeadlessCanvas&) = delete;
    HeadlessCanvas& operator=(const HeadlessCanvas&) = delete;

    Renderer& renderer();
    // The same renderer, with the switches of its own that benchmarks and its tests turn.
    SdlRenderer& sdlRenderer();
    int width() const;
    int height() const;
    // The colour of one pixel of the last finished frame (top-left origin); transparent black outside.
    Color pixelAt(int x, int y) const;

private:
    void release();

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool ttfStarted_ = false;
};

}  // namespace eng
