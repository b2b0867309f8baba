#pragma once
#include <string>

namespace eng {
class Engine;
class Label;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace eng

// Effects many screens share. Each one only starts actions on the nodes it is given: it keeps no
// state and saves nothing. The actions (and their callbacks) live as long as the node they run on.
class MyClass {
public:
    // End of a level: the completion sound and burst, an interstitial after 0.5 s, and 2 s later
    // the panel pops up into the middle of the screen (at rest at (320, 548), full size, 3.3 s in).
    static void levelComplete(eng::Node* panel, eng::ParticleSystem* burst);
    // A coin flies from where it is to the top of the screen and shrinks away; the label then shows
    // `value` (the caller passes the new balance).
    static void coins(eng::Node* icon, eng::Label* label, int value);
    // As above, but the coin flies to the label, where the sparkle bursts for 1 s.
    static void coins(eng::Node* icon, eng::Label* label, eng::ParticleSystem* sparkle, int value);
    // The coin popup rises from below the screen into the middle.
    static void buyCoins(eng::Node* popup);
    // The mini store drops in from above while the coin popup falls away.
    static void miniGameBtn(eng::Node* incoming, eng::Node* outgoing);
    // A one-second sparkle with its sound and, now and then, one of the random voices
    // ("m_random_1.mp3" .. "m_random_10.mp3"; with n = 5 only the first five).
    static void Sparking(eng::ParticleSystem* particles, int n);
    // Blinks forever: quick blink, 1 s open, short close (1.6 s a cycle).
    static void eyeOpenClose(eng::Sprite* sprite, const std::string& first, const std::string& second);
    static void rateUs(eng::Engine& engine);
    static void moreGames(eng::Engine& engine);
};
