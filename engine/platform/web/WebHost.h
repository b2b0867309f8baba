#pragma once
#include "engine/services/HostBridge.h"

namespace eng {

// The game in a browser page: store links open in a new tab; there is no ad service, so requests are
// only logged to the browser's console.
class WebHost : public HostBridge {
public:
    void callHostMethod(const std::string& hostClass, const std::string& method) override;
    void openLink(const std::string& url) override;
};

}  // namespace eng
