#pragma once
// The story card that tells a level's situation: it waits above the screen, drops in, bounces, holds
// while the narration plays and slides away below. Its moves are blocks, so a level with its own
// intro (a second caption and narration during the hold) writes it as a few lines like its timeline:
//
//   card_.run(seq(card_.arrive(), card_.narrate("m_soc_story_1.mp3"), eng::wait(3_s),
//                 card_.captionBecomes("soc_text_2.png"), card_.narrate("m_soc_story_2.mp3"),
//                 eng::wait(3_s), card_.leave(), ...the level's beats...));
//
// The usual intro is the same blocks: arrive, narrate, hold, leave, then the chain of beats.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Geometry.h"
#include "engine/core/Time.h"

class GameLayer;
namespace eng {
class Sprite;
}

class StoryCard {
public:
    static constexpr eng::Vec2 kWaiting{320, 1644};  // above the screen
    static constexpr eng::Vec2 kShown{320, 548};
    static constexpr eng::Vec2 kGone{320, 548 - 1096};  // below the screen
    static constexpr int kZ = 60;

    // One step of the chain after the card has left: wait, then call.
    struct Beat {
        eng::Duration wait;
        std::function<void()> then;
    };

    // The card on `layer`; a caption picture, if given, is a child of the card at `captionSpot`.
    StoryCard(GameLayer& layer, const std::string& picture, const std::string& caption = {},
              eng::Vec2 captionSpot = {}, int captionZ = 50);

    eng::Sprite* card() const { return card_; }
    eng::Sprite* caption() const { return caption_; }
    void run(eng::ActionPtr intro);

    // ---- blocks ----------------------------------------------------------------------------------------
    // Drops to the middle in 0.4 s and bounces up 20 and back in 0.1 s steps.
    eng::ActionPtr arrive() const;
    eng::ActionPtr narrate(const std::string& sound) const;
    eng::ActionPtr captionBecomes(const std::string& picture) const;
    // Slides below the screen in 0.4 s.
    eng::ActionPtr leave() const;
    // The beats after the card: each waits, then calls.
    static std::vector<eng::ActionPtr> beats(const std::vector<Beat>& chain);

    // The usual intro: arrive, narrate, hold, leave, then the chain.
    eng::ActionPtr usualIntro(const std::string& narration, eng::Duration hold,
                              const std::vector<Beat>& chain) const;

private:
    GameLayer& layer_;
    eng::Sprite* card_ = nullptr;
    eng::Sprite* caption_ = nullptr;
};
