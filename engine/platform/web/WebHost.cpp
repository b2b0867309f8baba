#include "engine/platform/web/WebHost.h"

#include <emscripten/emscripten.h>

namespace eng {

void WebHost::callHostMethod(const std::string& hostClass, const std::string& method) {
    EM_ASM(
        {
            console.log("host: " + UTF8ToString($0) + "." + UTF8ToString($1) +
                        " (no ad service in the page)");
        },
        hostClass.c_str(), method.c_str());
}

void WebHost::openLink(const std::string& url) {
    if (url.empty()) return;
    // A new tab, so the game keeps its place; noopener keeps the store page from reaching back.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
}

}  // namespace eng
