/*
 * Prints engine values through GoogleTest's PrintTo hook, which is found by argument-dependent
 * lookup, so the overloads must stay in the namespace of their types.
 */
#pragma once
#include <ostream>

#include "engine/core/Geometry.h"
#include "engine/core/Time.h"

// Readable values in test failure messages.
namespace eng {

inline void PrintTo(Duration d, std::ostream* os) {
    *os << d.toSeconds() << " s (" << d.count() << " ticks)";
}
inline void PrintTo(Vec2 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(Size s, std::ostream* os) {
    *os << s.width << " x " << s.height;
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.origin.x << ", " << r.origin.y << ") " << r.size.width << " x " << r.size.height;
}

}  // namespace eng
