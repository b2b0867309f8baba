// The log on Android: the system log, where `adb logcat` shows it. Built in place of
// engine/services/Log.cpp when the engine is built for Android.
#include <android/log.h>

#include <string>

#include "engine/services/Log.h"

namespace eng {

void logDebug(std::string_view tag, std::string_view text) {
    const std::string tagText(tag);
    __android_log_print(ANDROID_LOG_DEBUG, tagText.c_str(), "%.*s", static_cast<int>(text.size()),
                        text.data());
}

}  // namespace eng
