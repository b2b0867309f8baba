#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace eng {

struct ColorF {
    float r = 1, g = 1, b = 1, a = 1;
};

// How a particle effect looks, read from a plist definition file.
struct ParticleDefinition {
    std::string texture;  // empty: the engine's default particle picture
    int maxParticles = 100;
    float duration = -1;      // seconds of emission; < 0: until stopped
    float emissionRate = -1;  // per second; < 0: maxParticles / lifetime
    float lifetime = 1, lifetimeVariance = 0;
    float speed = 100, speedVariance = 0;
    float angle = 90, angleVariance = 0;
    float gravityX = 0, gravityY = 0;
    float sourceVarianceX = 0, sourceVarianceY = 0;
    float startSize = 32, startSizeVariance = 0, endSize = 32, endSizeVariance = 0;
    float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    ColorF startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    ColorF endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    bool additive = false;

    float rate() const;
    // nullopt when the file is missing or is not a plist dictionary; unknown keys are ignored. A number
    // that is not finite keeps its default and one out of its sane range is clamped into it; each such
    // value is described in `problems`.
    static std::optional<ParticleDefinition> load(const std::filesystem::path& file,
                                                  std::vector<std::string>* problems = nullptr);
    static std::optional<ParticleDefinition> parse(const std::string& xml,
                                                   std::vector<std::string>* problems = nullptr);
};

}  // namespace eng
