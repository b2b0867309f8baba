#pragma once
#include "engine/services/HostBridge.h"

namespace eng {

// The desktop shell: store links open in the browser; there is no ad service, so requests are only
// logged.
class DesktopHost : public HostBridge {
public:
    void callHostMethod(const std::string& hostClass, const std::string& method) override;
    void openLink(const std::string& url) override;
};

}  // namespace eng
