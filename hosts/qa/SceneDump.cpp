/*
 * Turns a node tree into text lines for the trace. visibleNodeLines() starts describe() at the
 * root, which writes one line per visible node and recurses into the children, handing down the
 * accumulated opacity and the depth. Position and size are in world space, whereas scale and
 * rotation are the node's own values.
 */
#include "hosts/qa/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"

namespace qa {

namespace {

// Two decimals at most, without trailing zeros: "320", "0.7", "-12.5".
std::string number(double v) {
    char text[32];
    // Values that would round to zero become 0.0 first; otherwise -0.001 would print as "-0".
    std::snprintf(text, sizeof text, "%.2f", std::abs(v) < 0.005 ? 0.0 : v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // The zero stripping stops at the point, so "320.00" becomes "320." and then "320", never
    // "32".
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string whatItShows(const eng::Node& n) {
    if (auto* s = dynamic_cast<const eng::Sprite*>(&n)) return s->pictureName();
    if (auto* b = dynamic_cast<const eng::ImageButton*>(&n)) return b->normalPicture();
    if (auto* l = dynamic_cast<const eng::Label*>(&n)) return "\"" + l->text() + "\"";
    if (dynamic_cast<const eng::Menu*>(&n)) return "menu";
    if (dynamic_cast<const eng::ParticleSystem*>(&n)) return "particles";
    if (dynamic_cast<const eng::ProgressBar*>(&n)) return "progress";
    if (dynamic_cast<const eng::Scene*>(&n)) return "scene";
    // A node of no listed kind is called a layer when it sits directly under a scene.
    return n.parent() && dynamic_cast<const eng::Scene*>(n.parent()) ? "layer" : "node";
}

bool takesTouches(const eng::Node& n) {
    if (n.touchListener()) return true;
    auto* b = dynamic_cast<const eng::ImageButton*>(&n);
    // A button has no need of its own listener: it counts when it is enabled and its parent
    // listens.
    return b && b->enabled() && b->parent() && b->parent()->touchListener();
}

void describe(const eng::Node& n, float parentOpacity, int depth, std::vector<std::string>& out) {
    // Returning here drops the whole subtree, so a visible child of a hidden node gets no line.
    if (!n.visible()) return;
    // Kept as a fraction from 0 to 1 and scaled back to 255 for printing: 128 inside a parent of
    // 128 prints as 64.25.
    const float opacity = parentOpacity * static_cast<float>(n.opacity()) / 255.f;
    const eng::Affine toWorld = n.nodeToWorld();
    const eng::Size size = n.contentSize();
    const eng::Vec2 at = toWorld.apply({n.anchor().x * size.width, n.anchor().y * size.height});
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
    // All four corners are transformed because rotation can make any of them the outermost. A 100
    // by 20 node turned by 90 degrees, unscaled, covers 20 by 100.
    for (eng::Vec2 corner : {eng::Vec2{0, 0}, eng::Vec2{size.width, 0}, eng::Vec2{0, size.height},
                             eng::Vec2{size.width, size.height}}) {
        const eng::Vec2 p = toWorld.apply(corner);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    out.push_back(whatItShows(n) + " " + number(at.x) + " " + number(at.y) + " size " + number(right - left) +
                  " " + number(top - bottom) + " scale " + number(n.scaleX()) + " " + number(n.scaleY()) +
                  " rotation " + number(n.rotation()) + " opacity " + number(opacity * 255.f) + " z " +
                  std::to_string(n.zOrder()) + " tag " + std::to_string(n.tag()) + " touches " +
                  (takesTouches(n) ? "yes" : "no") + " depth " + std::to_string(depth));
    for (const auto& child : n.children()) describe(*child, opacity, depth + 1, out);
}

}  // namespace

// The root counts as fully opaque above itself and has depth 0; a hidden root gives an empty list.
std::vector<std::string> visibleNodeLines(const eng::Node& root) {
    std::vector<std::string> out;
    describe(root, 1.f, 0, out);
    return out;
}

}  // namespace qa
