#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

namespace eng {

class Menu;

// A button of a menu: shows its pressed picture while the finger is on it and activates when the
// finger is lifted over it. Hidden or disabled buttons do not react.
class ImageButton : public Node {
public:
    using Callback = std::function<void(ImageButton*)>;
    ImageButton(Engine& engine, const std::string& normal, const std::string& pressed, Callback onPress);

    void setEnabled(bool e) { enabled_ = e; }
    bool enabled() const { return enabled_; }
    bool pressed() const { return pressed_; }
    const std::string& normalPicture() const { return normalName_; }
    // A button is hit on what it draws: a round button turned 45 degrees does not take touches on the
    // corners of its square picture.
    bool drawsAt(Vec2 local) const override;
    void preparePictures() const override;

private:
    friend class Menu;
    void setPressed(bool p) { pressed_ = p; }
    void activate() {
        if (onPress_) onPress_(this);
    }
    void draw(RenderContext& rc, const Affine& world, float opacity) override;

    std::string normalName_;
    std::shared_ptr<Texture> normal_, pressedTex_;
    Callback onPress_;
    bool enabled_ = true;
    bool pressed_ = false;
};

// Holds image buttons and is their touch listener. A touch belongs to the button it went down on:
// that button looks pressed while the finger is over it and activates when the finger is lifted over
// it; sliding onto another button does nothing.
class Menu : public Node {
public:
    explicit Menu(Engine& engine);
    ImageButton* addButton(const std::string& normal, const std::string& pressed, Vec2 at,
                           ImageButton::Callback onPress, int z = 0);

private:
    // The front-most button that reacts at a point (design points), or nullptr.
    ImageButton* buttonAt(Vec2 world) const;
    // The button the touch went down on, while it is still one of this menu's buttons.
    ImageButton* touchedButton();

    ImageButton* selected_ = nullptr;
};

}  // namespace eng
