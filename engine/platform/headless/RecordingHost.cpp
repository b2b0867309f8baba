/*
 * Appends calls and links to two separate lists, so the order between a call and a link is not
 * kept.
 */
#include "engine/platform/headless/RecordingHost.h"

namespace eng {

void RecordingHost::callHostMethod(const std::string& hostClass, const std::string& method) {
    calls_.push_back({hostClass, method});
}

void RecordingHost::openLink(const std::string& url) {
    links_.push_back(url);
}

void RecordingHost::clear() {
    calls_.clear();
    links_.clear();
}

}  // namespace eng
