/*
 * Builds one text line from stamp, kind and optional detail, then hands it to the sink if one is
 * set.
 */
#include "engine/services/Trace.h"

#include <cstdio>

namespace eng {

void Trace::event(std::string_view kind, std::string_view detail) {
    if (!sink_) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f ", clock_ ? clock_().toSeconds() : 0.0);
    std::string line = stamp;
    line += kind;
    if (!detail.empty()) {
        line += ' ';
        line += detail;
    }
    sink_(line);
}

}  // namespace eng
