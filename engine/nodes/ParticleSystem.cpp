/*
 * Simulates a particle effect and draws it as one batch. The constructor loads the definition and
 * texture and starts emission; each tick then ages and moves the live particles, drops the dead
 * ones and emits whatever the emission clock says is due. Drawing blends every particle between
 * its start and end values by age, so the random choices are made just once, at birth. Without a
 * definition start and tick do nothing, and without a texture nothing is drawn.
 */
#include "engine/nodes/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/RenderContext.h"
#include "engine/services/Assets.h"
#include "engine/services/Random.h"

namespace eng {

namespace {

// 0..1 to a colour byte; anything else (NaN included) stays inside the byte.
std::uint8_t toByte(float unit) {
    // The negated test also catches NaN, which fails every comparison and must not reach the cast,
    // where converting it would be undefined.
    if (!(unit > 0.f)) return 0;
    return unit >= 1.f ? 255 : static_cast<std::uint8_t>(unit * 255.f);
}

}  // namespace

ParticleSystem::ParticleSystem(Engine& engine, const std::string& definition) : Node(engine) {
    std::vector<std::string> problems;
    def_ = ParticleDefinition::load(engine.assets().resolve(definition), &problems);
    for (const auto& p : problems)
        std::fprintf(stderr, "chalkstorm: particles %s: %s\n", definition.c_str(), p.c_str());
    if (!def_) {
        engine.assets().recordMissing(definition);
        return;
    }
    if (def_->texture.empty()) def_->texture = engine.config().particleTexture;
    texture_ = engine.assets().picture(def_->texture);
    // Emission stops at maxParticles, so the vector never has to grow beyond this.
    particles_.reserve(static_cast<std::size_t>(def_->maxParticles));
    start();
}

// Particles already alive stay and still count towards maxParticles, so a restart adds to them.
void ParticleSystem::start() {
    if (!def_) return;
    emitting_ = true;
    emitClock_ = Duration::zero();
    emitted_ = 0;
}

void ParticleSystem::stop() {
    emitting_ = false;
}

// A zero variance draws no random number, so the settings that vary decide how far each particle
// advances the generator.
float ParticleSystem::vary(float base, float variance) {
    return variance == 0 ? base : base + variance * engine().particleRandom().signedUnit();
}

void ParticleSystem::emitOne() {
    const auto& d = *def_;
    Particle p;
    // Born in the parent's space at the emitter's place, so moving the emitter leaves them behind.
    p.pos = position() + Vec2{vary(0, d.sourceVarianceX), vary(0, d.sourceVarianceY)};
    float angle = vary(d.angle, d.angleVariance) * 3.14159265f / 180.f;
    float speed = vary(d.speed, d.speedVariance);
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
    // The floor keeps total above zero, because draw divides by it.
    p.total = p.life = std::max(0.01f, vary(d.lifetime, d.lifetimeVariance));
    p.size0 = std::max(0.f, vary(d.startSize, d.startSizeVariance));
    p.size1 = std::max(0.f, vary(d.endSize, d.endSizeVariance));
    p.spin0 = vary(d.startSpin, d.startSpinVariance);
    p.spin1 = vary(d.endSpin, d.endSpinVariance);
    auto color = [this](const ColorF& c, const ColorF& v) {
        return ColorF{std::clamp(vary(c.r, v.r), 0.f, 1.f), std::clamp(vary(c.g, v.g), 0.f, 1.f),
                      std::clamp(vary(c.b, v.b), 0.f, 1.f), std::clamp(vary(c.a, v.a), 0.f, 1.f)};
    };
    p.c0 = color(d.startColor, d.startColorVariance);
    p.c1 = color(d.endColor, d.endColorVariance);
    particles_.push_back(p);
}

void ParticleSystem::tick(Duration dt) {
    if (!def_) return;
    const auto& d = *def_;
    float s = static_cast<float>(dt.toSeconds());
    // Gravity changes the velocity before the position uses it: from rest, gravity -100 over 0.1 s
    // gives velocity -10 and a move of -1.
    for (auto& p : particles_) {
        p.life -= s;
        p.vel = p.vel + Vec2{d.gravityX, d.gravityY} * s;
        p.pos = p.pos + p.vel * s;
    }
    // Dead particles go before emission, so their places can be filled in the same tick.
    std::erase_if(particles_, [](const Particle& p) { return p.life <= 0; });
    if (!emitting_) return;
    emitClock_ += dt;
    // Emission ends with its duration, but what fell due up to that moment is still emitted.
    double seconds = emitClock_.toSeconds();
    bool ending = d.duration >= 0 && seconds >= d.duration;
    if (ending) seconds = d.duration;
    // A hair of tolerance, so 0.35 s at 60 a second makes 21 and not 20.999... particles.
    double due = seconds * d.rate() + 1e-6;
    // Due is counted from the start, not per tick, so fractions carry over: at 10 a second, 0.25 s
    // makes 2.5 due and emits 2, and the third follows at 0.3 s.
    while (emitted_ + 1 <= due && static_cast<int>(particles_.size()) < d.maxParticles) {
        emitOne();
        emitted_ += 1;
    }
    if (emitted_ + 1 <= due) emitted_ = std::floor(due);  // full: do not build up a backlog
    if (ending) emitting_ = false;
}

void ParticleSystem::preparePictures() const {
    if (texture_) texture_->prepare();
}

void ParticleSystem::draw(RenderContext& rc, const Affine& world, float opacity) {
    if (!texture_ || particles_.empty()) return;
    // Particles live in the parent's space: undo this node's own placement.
    Affine parentWorld = world * nodeToParent().inverse();
    const auto& info = texture_->info();
    float texSize = static_cast<float>(std::max(info.width, info.height));
    if (texSize <= 0) return;
    Blend blend = def_->additive ? Blend::Additive : Blend::Alpha;
    // All of them go to the renderer as one batch.
    copies_.clear();
    for (const auto& p : particles_) {
        float t = 1.f - p.life / p.total;
        float size = p.size0 + (p.size1 - p.size0) * t;
        if (size <= 0.01f) continue;
        auto mix = [t](float a, float b) { return a + (b - a) * t; };
        Color c{toByte(mix(p.c0.r, p.c1.r)), toByte(mix(p.c0.g, p.c1.g)), toByte(mix(p.c0.b, p.c1.b)),
                toByte(mix(p.c0.a, p.c1.a) * opacity)};
        // The longer side of the picture takes the particle's size: a 64 by 32 picture at size 32
        // gets k = 0.5 and is drawn 32 by 16.
        float k = size / texSize;
        // Read from right to left: centre the picture on the origin, scale it, spin it, then move
        // it to the particle.
        Affine m =
            parentWorld * Affine::translate(p.pos.x, p.pos.y) * Affine::rotate(mix(p.spin0, p.spin1)) *
            Affine::scale(k, k) *
            Affine::translate(-static_cast<float>(info.width) / 2, -static_cast<float>(info.height) / 2);
        copies_.push_back({m, c});
    }
    rc.drawPictures(texture_.get(), copies_, blend);
}

}  // namespace eng
