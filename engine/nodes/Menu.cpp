#include "engine/nodes/Menu.h"

#include "engine/Engine.h"
#include "engine/core/RenderContext.h"
#include "engine/services/Assets.h"

namespace eng {

ImageButton::ImageButton(Engine& engine, const std::string& normal, const std::string& pressed,
                         Callback onPress)
    : Node(engine), normalName_(normal), onPress_(std::move(onPress)) {
    normal_ = engine.assets().picture(normal);
    pressedTex_ = engine.assets().picture(pressed);
    // Without its picture a button is still pressable in the size and look of its pressed one: a child
    // must never be stuck on a screen by one lost file.
    if (const Texture* shown = normal_ ? normal_.get() : pressedTex_.get())
        setContentSize({static_cast<float>(shown->info().width), static_cast<float>(shown->info().height)});
}

bool ImageButton::drawsAt(Vec2 local) const {
    // A button that lost its picture is hit on its pressed one, which it shows instead.
    const Texture* shown = normal_ ? normal_.get() : pressedTex_.get();
    if (!shown) return false;
    return shown->drawsAt(local.x, static_cast<float>(shown->info().height) - local.y);
}

void ImageButton::preparePictures() const {
    if (normal_) normal_->prepare();
    if (pressedTex_) pressedTex_->prepare();
}

void ImageButton::draw(RenderContext& rc, const Affine& world, float opacity) {
    const Texture* tex = (pressed_ || !normal_) && pressedTex_ ? pressedTex_.get() : normal_.get();
    if (!tex) return;
    Affine w = world;
    // A pressed picture of another size is centred on the button.
    const auto& n = normal_ ? normal_->info() : tex->info();
    const auto& p = tex->info();
    if (tex != normal_.get() && (p.width != n.width || p.height != n.height))
        w = world * Affine::translate((n.width - p.width) / 2.f, (n.height - p.height) / 2.f);
    rc.drawPicture(tex, w, {255, 255, 255, static_cast<std::uint8_t>(255.f * opacity + 0.5f)});
}

Menu::Menu(Engine& engine) : Node(engine) {
    setAnchor({0, 0});
    TouchListener l;
    l.began = [this](const Touch& t) {
        selected_ = buttonAt(t.location);
        if (!selected_) return false;
        selected_->setPressed(true);
        return true;
    };
    l.moved = [this](const Touch& t) {
        if (ImageButton* b = touchedButton()) b->setPressed(buttonAt(t.location) == b);
    };
    l.ended = [this](const Touch& t) {
        ImageButton* b = touchedButton();
        selected_ = nullptr;
        if (!b) return;
        b->setPressed(false);
        if (buttonAt(t.location) == b) b->activate();
    };
    l.cancelled = [this] {
        if (ImageButton* b = touchedButton()) b->setPressed(false);
        selected_ = nullptr;
    };
    setTouchListener(std::move(l));
}

ImageButton* Menu::addButton(const std::string& normal, const std::string& pressed, Vec2 at,
                             ImageButton::Callback onPress, int z) {
    auto b = std::make_unique<ImageButton>(engine(), normal, pressed, std::move(onPress));
    b->setPosition(at);
    return addChild(std::move(b), z);
}

ImageButton* Menu::touchedButton() {
    // A button removed during the touch may already be destroyed: only a current child is used.
    for (auto& c : children())
        if (c.get() == selected_) return selected_;
    selected_ = nullptr;
    return nullptr;
}

ImageButton* Menu::buttonAt(Vec2 world) const {
    if (!visibleOnScreen()) return nullptr;
    // Front to back: the button drawn last is on top.
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        auto* b = dynamic_cast<ImageButton*>(it->get());
        if (!b || !b->visible() || !b->enabled()) continue;
        if (b->hitAt(world)) return b;
    }
    return nullptr;
}

}  // namespace eng
