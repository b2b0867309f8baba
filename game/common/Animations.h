#pragma once
#include <string>

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// Small picture effects shared by many screens; static, stateless.
class Animations {
public:
    // Shows another picture in the sprite; position, scale, rotation and running actions stay.
    // A picture that cannot be loaded leaves the old one in place.
    static void changetexture(eng::Sprite* sprite, const std::string& picture);
    // Pulses forever: down to 0.9 in 1 s, up to 1.1 in 1 s.
    static void scaleUpDown2(eng::Node* node);
};
