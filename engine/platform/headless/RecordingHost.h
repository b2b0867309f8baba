#pragma once
#include <string>
#include <vector>

#include "engine/services/HostBridge.h"

namespace eng {

// The host of headless runs: remembers every call and link in order, so tests can check what the game
// asked the host for.
class RecordingHost : public HostBridge {
public:
    struct Call {
        std::string hostClass;
        std::string method;
        bool operator==(const Call&) const = default;
    };

    void callHostMethod(const std::string& hostClass, const std::string& method) override;
    void openLink(const std::string& url) override;

    const std::vector<Call>& calls() const { return calls_; }
    const std::vector<std::string>& links() const { return links_; }
    void clear();

private:
    std::vector<Call> calls_;
    std::vector<std::string> links_;
};

}  // namespace eng
