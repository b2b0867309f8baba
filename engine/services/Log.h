#pragma once
#include <string_view>

namespace eng {

// A line of the program's own log, for whoever watches the device, under a tag naming the part of the
// program it comes from. The platform decides where it goes: the system log on Android
// (engine/platform/android/AndroidLog.cpp), standard error elsewhere, as "D/tag: text".
void logDebug(std::string_view tag, std::string_view text);

}  // namespace eng
