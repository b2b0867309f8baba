#pragma once
#include <string>
#include <vector>

#include "engine/services/HostBridge.h"

namespace chalk::test {

// The host as a list of what the game asked of it, "Class.method" or the link.
class FakeHost : public eng::HostBridge {
public:
    void callHostMethod(const std::string& hostClass, const std::string& method) override {
        calls_.push_back(hostClass + "." + method);
    }
    void openLink(const std::string& url) override { links_.push_back(url); }

    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<std::string>& links() const { return links_; }

private:
    std::vector<std::string> calls_;
    std::vector<std::string> links_;
};

}  // namespace chalk::test
