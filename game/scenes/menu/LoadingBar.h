#pragma once
#include <memory>
#include <string>

#include "engine/nodes/ProgressBar.h"

// The bar of the splash and loading screens: anchored at its bottom-left corner, filling from the
// left edge to the right, empty at first.
inline std::unique_ptr<eng::ProgressBar> makeLoadingBar(eng::Engine& engine, const std::string& picture,
                                                        eng::Vec2 at) {
    auto bar = std::make_unique<eng::ProgressBar>(engine, picture);
    bar->setAnchor({0, 0});
    bar->setPosition(at);
    bar->setBarChangeRate({1, 0});
    bar->setMidpoint({0, 0.1f});
    bar->setPercentage(0);
    return bar;
}
