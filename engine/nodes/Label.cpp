/*
 * Shows text by rendering the whole string into one texture and drawing that as a picture. The
 * constructor and both setters end in rebuild(), which replaces texture and content size together,
 * so the node's box follows the text. draw() adds only the opacity, because the colour is already
 * in the pixels.
 */
#include "engine/nodes/Label.h"

#include "engine/Engine.h"
#include "engine/core/RenderContext.h"
#include "engine/services/Assets.h"

namespace eng {

Label::Label(Engine& engine, const std::string& text, const std::string& font, int pointSize, Color color)
    : Node(engine), text_(text), font_(font), size_(pointSize), color_(color) {
    if (!engine.assets().exists(font_)) engine.assets().recordMissing(font_);
    rebuild();
}

void Label::setText(const std::string& text) {
    // Without a texture the same text is rendered again, so an earlier failure can be retried.
    if (text == text_ && texture_) return;
    text_ = text;
    rebuild();
}

void Label::setColor(Color c) {
    color_ = c;
    rebuild();
}

void Label::rebuild() {
    texture_ = text_.empty()
                   ? nullptr
                   : engine().renderer().renderText(engine().assets().resolve(font_), size_, text_, color_);
    // A font that is there but cannot be read is named like a missing one.
    if (!texture_ && !text_.empty()) engine().assets().recordMissing(font_);
    if (texture_)
        setContentSize(
            {static_cast<float>(texture_->info().width), static_cast<float>(texture_->info().height)});
    else
        setContentSize({0, 0});
}

void Label::draw(RenderContext& rc, const Affine& world, float opacity) {
    rc.drawPicture(texture_.get(), world, {255, 255, 255, static_cast<std::uint8_t>(255.f * opacity + 0.5f)});
}

}  // namespace eng
