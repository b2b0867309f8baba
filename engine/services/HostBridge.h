#pragma once
#include <string>

namespace eng {

// The native host the game runs in (Android activity, desktop shell, QA recorder).
class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Calls a static, no-argument, void method of a host class by its short name ("AppActivity",
    // "AdmobManager"); does nothing when the class or method does not exist.
    virtual void callHostMethod(const std::string& hostClass, const std::string& method) = 0;
    // Opens a link (store page) through the platform.
    virtual void openLink(const std::string& url) = 0;
};

}  // namespace eng
