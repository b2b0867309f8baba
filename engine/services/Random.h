#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The game's one source of randomness; seeded, so headless runs repeat exactly.
class Random {
public:
    explicit Random(std::uint64_t seed) : gen_(static_cast<std::mt19937::result_type>(seed)) {}
    // A non-negative integer.
    int next() { return static_cast<int>(gen_() & 0x7fffffffu); }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(gen_() >> 8) / 16777216.f; }
    // Uniform in [-1, 1).
    float signedUnit() { return unit() * 2.f - 1.f; }

private:
    std::mt19937 gen_;
};

}  // namespace eng
