#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/RenderContext.h"
#include "engine/nodes/ParticleDefinition.h"
#include "engine/render/Texture.h"

namespace eng {

// Emits particles from a definition file. start() restarts the emission from the beginning; stop()
// ends emission while the live particles finish their life. Particles keep the place where they
// were born when the emitter moves. A missing or damaged file makes a system that never emits.
class ParticleSystem : public Node {
public:
    ParticleSystem(Engine& engine, const std::string& definition);
    static std::unique_ptr<ParticleSystem> fromDefinition(Engine& engine, const std::string& definition) {
        return std::make_unique<ParticleSystem>(engine, definition);
    }

    void start();
    void stop();
    bool emitting() const { return emitting_; }
    std::size_t liveParticles() const { return particles_.size(); }
    bool loaded() const { return def_.has_value(); }

protected:
    void tick(Duration dt) override;
    void draw(RenderContext& rc, const Affine& world, float opacity) override;
    void preparePictures() const override;

private:
    struct Particle {
        Vec2 pos, vel;
        float life, total;
        float size0, size1, spin0, spin1;
        ColorF c0, c1;
    };
    void emitOne();
    float vary(float base, float variance);

    std::optional<ParticleDefinition> def_;
    std::shared_ptr<Texture> texture_;
    std::vector<Particle> particles_;
    std::vector<RenderContext::PictureCopy> copies_;  // of the frame being drawn
    bool emitting_ = false;
    Duration emitClock_;  // emission time since start, exact like all game time
    double emitted_ = 0;
};

}  // namespace eng
