// Any bytes as a QA script: parsed into commands or rejected with a line number, never a crash, and
// every accepted command has the numbers its command takes.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "hosts/qa/QaScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    auto script = qa::parseScript(in, "fuzz.qa", error);
    if (!script) {
        if (error.rfind("fuzz.qa:", 0) != 0) std::abort();
        return 0;
    }
    for (const auto& c : script->commands) {
        if (c.name == "tap" && c.numbers.size() != 2) std::abort();
        if (c.name == "drag" && (c.numbers.size() < 4 || c.numbers.size() > 6)) std::abort();
        if ((c.name == "wait" || c.name == "until") && (c.numbers.size() != 1 || c.numbers[0] < 0))
            std::abort();
    }
    return 0;
}
