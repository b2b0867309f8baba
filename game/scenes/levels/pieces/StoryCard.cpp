/*
 * Supplies the card's moves as separate actions, which a level joins into one sequence and starts
 * with run. They play on the card, and the caption rides along as its child. The sound and picture
 * steps capture this object, so it must outlive the running intro.
 */
#include "game/scenes/levels/pieces/StoryCard.h"

#include "game/common/Animations.h"
#include "game/common/GameLayer.h"

StoryCard::StoryCard(GameLayer& layer, const std::string& picture, const std::string& caption,
                     eng::Vec2 captionSpot, int captionZ)
    : layer_(layer) {
    card_ = layer.addSprite(picture, kWaiting, kZ);
    if (!caption.empty()) caption_ = layer.addSprite(caption, captionSpot, captionZ, card_);
}

void StoryCard::run(eng::ActionPtr intro) {
    card_->run(std::move(intro));
}

eng::ActionPtr StoryCard::arrive() const {
    return seq(eng::moveTo(0.4_s, kShown), eng::moveBy(0.1_s, {0, 20}), eng::moveBy(0.1_s, {0, -20}));
}

eng::ActionPtr StoryCard::narrate(const std::string& sound) const {
    // Only starts the sound and does not wait for it; the pause that follows must cover its
    // length.
    return eng::call([this, sound] {
        if (!sound.empty()) layer_.playSound(sound);
    });
}

eng::ActionPtr StoryCard::captionBecomes(const std::string& picture) const {
    return eng::call([this, picture] {
        if (caption_) Animations::changetexture(caption_, picture);
    });
}

eng::ActionPtr StoryCard::leave() const {
    return eng::moveTo(0.4_s, kGone);
}

std::vector<eng::ActionPtr> StoryCard::beats(const std::vector<Beat>& chain) {
    std::vector<eng::ActionPtr> steps;
    for (const Beat& beat : chain) {
        // Waits add up: beats of 1 s and 0.5 s fire 1 s and 1.5 s after the chain starts.
        steps.push_back(eng::wait(beat.wait));
        steps.push_back(eng::call(beat.then));
    }
    return steps;
}

eng::ActionPtr StoryCard::usualIntro(const std::string& narration, eng::Duration hold,
                                     const std::vector<Beat>& chain) const {
    std::vector<eng::ActionPtr> steps;
    // Arriving takes 0.6 s and leaving 0.4 s, so with a 3 s hold the chain starts after 4 s.
    steps.push_back(arrive());
    steps.push_back(narrate(narration));
    steps.push_back(eng::wait(hold));
    steps.push_back(leave());
    for (auto& step : beats(chain)) steps.push_back(std::move(step));
    return eng::sequence(std::move(steps));
}
