/*
 * Writes tagged lines to standard error; explicit lengths are passed because a string_view need
 * not be null-terminated.
 */
#include "engine/services/Log.h"

#include <cstdio>

namespace eng {

void logDebug(std::string_view tag, std::string_view text) {
    std::fprintf(stderr, "D/%.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace eng
