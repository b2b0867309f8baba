#pragma once
#include <cmath>
#include <compare>
#include <cstdint>

namespace eng {

// Game time is counted in integer ticks so that sequences add up exactly: a 1/60 s frame and every
// whole millisecond are whole numbers of ticks, and no rounding drift builds up over a long session.
class Duration {
public:
    static constexpr std::int64_t kTicksPerSecond = 60000;

    constexpr Duration() = default;
    static constexpr Duration ticks(std::int64_t t) { return Duration(t); }
    static constexpr Duration seconds(double s) {
        return Duration(static_cast<std::int64_t>(s * kTicksPerSecond + (s >= 0 ? 0.5 : -0.5)));
    }
    static constexpr Duration zero() { return Duration(0); }

    constexpr std::int64_t count() const { return ticks_; }
    constexpr double toSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }

    constexpr Duration operator+(Duration o) const { return Duration(ticks_ + o.ticks_); }
    constexpr Duration operator-(Duration o) const { return Duration(ticks_ - o.ticks_); }
    constexpr Duration operator*(std::int64_t n) const { return Duration(ticks_ * n); }
    constexpr Duration& operator+=(Duration o) {
        ticks_ += o.ticks_;
        return *this;
    }
    constexpr Duration& operator-=(Duration o) {
        ticks_ -= o.ticks_;
        return *this;
    }
    constexpr auto operator<=>(const Duration&) const = default;

private:
    constexpr explicit Duration(std::int64_t t) : ticks_(t) {}
    std::int64_t ticks_ = 0;
};

inline namespace literals {
constexpr Duration operator""_s(long double s) {
    return Duration::seconds(static_cast<double>(s));
}
constexpr Duration operator""_s(unsigned long long s) {
    return Duration::seconds(static_cast<double>(s));
}
}  // namespace literals

}  // namespace eng
