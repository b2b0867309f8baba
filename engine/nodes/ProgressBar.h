#pragma once
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

namespace eng {

// A bar that shows `percentage` of its picture. Along an axis with change rate 1 the visible part
// grows from the midpoint (0 = from the left / bottom edge); an axis with rate 0 is always whole.
class ProgressBar : public Node {
public:
    ProgressBar(Engine& engine, const std::string& picture);
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    void setPercentage(float p) { percentage_ = p < 0 ? 0 : (p > 100 ? 100 : p); }
    float percentage() const { return percentage_; }
    // The visible part in content coordinates.
    Rect visibleRect() const;

protected:
    void draw(RenderContext& rc, const Affine& world, float opacity) override;

private:
    std::shared_ptr<Texture> texture_;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

}  // namespace eng
