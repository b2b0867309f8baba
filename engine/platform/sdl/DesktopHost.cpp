/*
 * Logs host calls to stderr and passes links to SDL; an empty link is ignored, and one that fails
 * to open is only logged.
 */
#include "engine/platform/sdl/DesktopHost.h"

#include <SDL.h>

#include <cstdio>

namespace eng {

void DesktopHost::callHostMethod(const std::string& hostClass, const std::string& method) {
    std::fprintf(stderr, "host: %s.%s (no ad service on desktop)\n", hostClass.c_str(), method.c_str());
}

void DesktopHost::openLink(const std::string& url) {
    if (url.empty()) return;
    if (SDL_OpenURL(url.c_str()) != 0)
        std::fprintf(stderr, "host: cannot open %s: %s\n", url.c_str(), SDL_GetError());
}

}  // namespace eng
