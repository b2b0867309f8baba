#pragma once
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

namespace eng {

// A picture from a file. A sprite whose picture is missing has size zero: it draws nothing and
// nothing hits it.
class Sprite : public Node {
public:
    Sprite(Engine& engine, const std::string& picture);
    static std::unique_ptr<Sprite> fromPicture(Engine& engine, const std::string& picture) {
        return std::make_unique<Sprite>(engine, picture);
    }

    // Shows another picture; position, scale, rotation and running actions stay.
    void setPicture(const std::string& picture);
    const std::string& pictureName() const { return name_; }
    bool hasPicture() const { return texture_ != nullptr; }
    void setTint(Color c) { tint_ = c; }
    // On the pixels the picture draws, not on its transparent corners.
    bool drawsAt(Vec2 local) const override;

protected:
    void draw(RenderContext& rc, const Affine& world, float opacity) override;
    bool drawsOpaqueBox(float opacity) const override;
    int opaqueCores(float opacity, Rect* local) const override;
    void markPicturesWanted() const override;
    void preparePictures() const override;

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    Color tint_;
};

}  // namespace eng
