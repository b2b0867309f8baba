#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "hosts/qa/QaSession.h"

namespace qa {

// Random play: taps, drags, the back key and trips to the background, biased to where buttons and
// pictures are, on every screen of the game in turn, for a length of game time. It checks the game's
// invariants as it goes and stops at the first one that breaks. The same seed plays the same game.
//
// Invariants: the game ends only with exit code 0; at most one sound loop plays; the coin balance
// never goes below 0 and changes only by a day's bonus, a folded credit or a price; the settings file
// always reads without damage; the back key leads home from every screen.
class Monkey {
public:
    struct Result {
        bool ok = true;
        std::string failure;  // what broke, where and when
        double gameSeconds = 0;
        long long actions = 0;
        int launches = 0;
        std::map<std::string, int> screens;  // rounds played on each screen
    };

    // Plays on sessions made from `options` (a new one, on the same settings folder, whenever the game
    // ends itself); `options.settings` must be set.
    Monkey(Options options, std::uint64_t seed);
    ~Monkey();
    Result play(double seconds);

private:
    bool launch();
    void playRound(const std::string& screen, double until);
    void act();
    void backKeyLeadsHome();
    void check();
    void checkNewTraceLines();
    void fail(const std::string& what);
    eng::Vec2 somewhereToTouch(bool buttonsFirst);
    double elapsed() const;

    Options options_;
    std::mt19937_64 random_;
    std::unique_ptr<Session> session_;
    Result result_;
    double before_ = 0;  // game time of the sessions that ended
    std::size_t traceSeen_ = 0;
    long long coin_ = 0;
    int credit_ = 0;  // the pending credit last saved
    std::string screen_;
};

}  // namespace qa
