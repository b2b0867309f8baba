#pragma once
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

namespace eng {

// A line of text in a font file, size and colour.
class Label : public Node {
public:
    Label(Engine& engine, const std::string& text, const std::string& font, int pointSize, Color color);
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    void setColor(Color c);

protected:
    void draw(RenderContext& rc, const Affine& world, float opacity) override;

private:
    void rebuild();
    std::string text_, font_;
    int size_;
    Color color_;
    std::shared_ptr<Texture> texture_;
};

}  // namespace eng
