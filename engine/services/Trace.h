#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Time.h"

namespace eng {

// One line per observable event ("12.350 sound m_click.mp3"), stamped with game time. Tests and the
// QA runner read it; without a sink it costs nothing.
class Trace {
public:
    explicit Trace(std::function<Duration()> clock) : clock_(std::move(clock)) {}
    void setSink(std::function<void(const std::string& line)> sink) { sink_ = std::move(sink); }
    bool enabled() const { return static_cast<bool>(sink_); }
    void event(std::string_view kind, std::string_view detail);

private:
    std::function<Duration()> clock_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace eng
