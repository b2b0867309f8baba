/*
 * Plays the game with random input and stops at the first broken invariant. play visits the
 * screens in turn; each round repeats act and check until its time is up, then walks home with the
 * back key. When the game ends normally, launch starts a new session on the same settings folder,
 * so progress carries over. The balance checks follow the session's trace, comparing each coin
 * save with the one before. The first failure clears result_.ok, which the loops test to stop.
 */
#include "hosts/qa/Monkey.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Menu.h"
#include "engine/services/Audio.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/Trace.h"
#include "game/app/SceneFlow.h"

namespace qa {

namespace {

// Game time on one screen before the monkey moves on to the next.
constexpr double kRoundSeconds = 90;
// How long the back key may take to lead home: the splash and loading screens ignore it for their
// few seconds, and the back key guard wants a second between presses.
constexpr double kLongestWayHome = 20;
// These are the steps by which the balance may rise and fall. A reward or price added to the game
// must be added here too, or its save is reported as a failure.
constexpr int kDailyRewards[] = {100, 150, 200, 250, 300, 350, 400};
constexpr int kPrices[] = {50, 60, 80, 100};

struct Spot {
    eng::Vec2 centre;
    bool button;
};

// A hidden node cuts off its whole subtree, while a node without size or off the screen is only
// left out itself and its children are still searched.
void collectSpots(const eng::Node& n, std::vector<Spot>& out) {
    if (!n.visible()) return;
    const auto size = n.contentSize();
    if (size.width > 0 && size.height > 0 && n.visibleOnScreen()) {
        const eng::Vec2 c = n.nodeToWorld().apply({size.width / 2, size.height / 2});
        if (c.x >= 0 && c.x <= 640 && c.y >= 0 && c.y <= 1096)
            out.push_back({c, dynamic_cast<const eng::ImageButton*>(&n) != nullptr});
    }
    for (auto& child : n.children()) collectSpots(*child, out);
}

}  // namespace

// One seed feeds both the monkey's choices and the game's session.
Monkey::Monkey(Options options, std::uint64_t seed) : options_(std::move(options)), random_(seed) {
    options_.seed = seed;
}

Monkey::~Monkey() = default;

// Game time over all launches: before_ holds the finished sessions, session_ the running one.
double Monkey::elapsed() const {
    return before_ + (session_ ? session_->time() : 0);
}

// The old session's time is added before it is destroyed, and it is destroyed before the file is
// checked, so the check sees what that session left behind. On false there is no session, and
// callers must return without touching session_.
bool Monkey::launch() {
    if (session_) before_ += session_->time();
    session_.reset();
    if (!eng::SettingsStore::fileIsSound(options_.settings / "settings.txt")) {
        fail("the settings file does not read back whole");
        return false;
    }
    session_ = std::make_unique<Session>(options_);
    ++result_.launches;
    traceSeen_ = 0;
    // The first coin save of the new session is compared with these saved amounts.
    coin_ = session_->engine().settings().getInt("coin", 0);
    credit_ = session_->engine().settings().getInt("COINS", 0);
    return true;
}

Monkey::Result Monkey::play(double seconds) {
    result_ = Result{};
    if (!launch()) return result_;
    const auto& screens = flow::screenNames();
    std::size_t next = 0;
    while (result_.ok && elapsed() < seconds) {
        const std::string& screen = screens[next++ % screens.size()];
        // A round is cut short at the total: of 200 s, a round starting at 180 gets 20. The walk
        // home counts as game time too and can carry the total past it.
        playRound(screen, std::min(seconds, elapsed() + kRoundSeconds));
    }
    result_.gameSeconds = elapsed();
    session_.reset();
    return result_;
}

// The round starts on its screen as --start would, plays, and ends by walking home with the back key.
void Monkey::playRound(const std::string& screen, double until) {
    // The previous round's walk home may have ended the game.
    if (session_->ended() && !launch()) return;
    screen_ = screen;
    ++result_.screens[screen];
    eng::Engine& engine = session_->engine();
    engine.trace().event("monkey", screen);
    if (auto name = flow::find(screen))
        engine.director().replaceAll(flow::create(engine, *name),
                                     eng::Transition::fade(eng::Duration::zero()));
    while (result_.ok && elapsed() < until) {
        act();
        check();
        if (result_.ok && session_->ended()) {
            // Leaving with code 0, or with none, is a normal end.
            if (session_->exitCode().value_or(0) != 0) {
                fail("the game ended with exit code " + std::to_string(*session_->exitCode()));
                return;
            }
            // The new session plays out the rest of the round from its own start screen. The
            // engine reference above belongs to the destroyed session from here on and must not be
            // used.
            if (!launch()) return;
        }
    }
    if (result_.ok && !session_->ended()) backKeyLeadsHome();
}

eng::Vec2 Monkey::somewhereToTouch(bool buttonsFirst) {
    std::vector<Spot> spots;
    if (eng::Scene* top = session_->engine().director().top()) collectSpots(*top, spots);
    std::vector<Spot> buttons;
    std::copy_if(spots.begin(), spots.end(), std::back_inserter(buttons),
                 [](const Spot& s) { return s.button; });
    const std::vector<Spot>& from = buttonsFirst && !buttons.empty() ? buttons : spots;
    // One touch in eight lands anywhere on the screen, edges included, so places without a node
    // are tried as well.
    if (from.empty() || random_() % 8 == 0) {
        return {static_cast<float>(random_() % 641), static_cast<float>(random_() % 1097)};
    }
    const Spot& s = from[random_() % from.size()];
    // Not always dead centre: buttons are hit anywhere on what they draw.
    const float dx = static_cast<float>(static_cast<int>(random_() % 41) - 20);
    // The offset runs from -20 to 20 on each axis.
    const float dy = static_cast<float>(static_cast<int>(random_() % 41) - 20);
    return {s.centre.x + dx, s.centre.y + dy};
}

void Monkey::act() {
    Session& s = *session_;
    ++result_.actions;
    // Out of 100 rolls, 45 tap, 35 drag, 4 press back, 2 visit the background and 2 lose a finger
    // to it; the remaining 12 only let time pass.
    const auto roll = random_() % 100;
    if (roll < 45) {
        s.tap(somewhereToTouch(true));
    } else if (roll < 80) {
        const eng::Vec2 from = somewhereToTouch(false);
        const eng::Vec2 to = somewhereToTouch(false);
        s.drag(from, to, 2 + static_cast<int>(random_() % 30),
               0.1 + static_cast<double>(random_() % 120) / 100.0);
    } else if (roll < 84) {
        s.backKey();
    } else if (roll < 86) {
        s.background();
        s.foreground();
    } else if (roll < 88) {
        // A finger that goes down and is taken away by the background.
        s.down(somewhereToTouch(true));
        s.frames(3);
        s.background();
        s.foreground();
        // This release comes after the finger has already been taken away, a late event the game
        // has to bear.
        s.up({0, 0});
    }
    s.frames(1 + static_cast<int>(random_() % 90));
}

void Monkey::backKeyLeadsHome() {
    Session& s = *session_;
    const double deadline = s.time() + kLongestWayHome;
    while (!s.ended() && s.time() < deadline) {
        // Tested before each press, since a back key on the home screen would open its exit popup.
        // During a transition the arrival is not complete, so it does not count yet.
        if (s.runningSceneName() == "Scene_Home" && !s.engine().director().inTransition()) return;
        s.backKey();
        // A little longer than the guard's second, so that each press can count; 20 s leave room
        // for about 17.
        s.wait(1.2);
        check();
        if (!result_.ok) return;
    }
    // A game that ended on the way is no failure here.
    if (!s.ended())
        fail("the back key did not lead home within " + std::to_string(int(kLongestWayHome)) + " s");
}

void Monkey::check() {
    if (!result_.ok) return;
    Session& s = *session_;
    if (s.engine().audio().playingLoops() > 1)
        return fail(std::to_string(s.engine().audio().playingLoops()) + " sound loops play at once");
    checkNewTraceLines();
}

// Every coin save is checked against the one before it: a day's bonus, a credit folded in, a price.
void Monkey::checkNewTraceLines() {
    const auto& lines = session_->trace();
    bool saved = false;
    for (; traceSeen_ < lines.size() && result_.ok; ++traceSeen_) {
        const std::string& line = lines[traceSeen_];
        // A trace line is a time, a space and the event, so the event starts after the first
        // space.
        const auto space = line.find(' ');
        const std::string event = line.substr(space + 1);
        if (event.rfind("save-failed ", 0) == 0) return fail("a write failed: " + event);
        if (event.rfind("save ", 0) != 0) continue;
        saved = true;
        // Position 5 is just past "save ": in "save coin 150" the key ends at 9, giving "coin" and
        // 150.
        const auto keyEnd = event.find(' ', 5);
        const std::string key = event.substr(5, keyEnd - 5);
        const long long value = std::stoll(event.substr(keyEnd + 1));
        if (key == "COINS") {
            // A save of 0 leaves the credit standing, so COINS may be cleared before the coin save
            // that folds it in.
            if (value != 0) credit_ = static_cast<int>(value);
            continue;
        }
        if (key != "coin") continue;
        const long long change = value - coin_;
        const bool bonus =
            std::find(std::begin(kDailyRewards), std::end(kDailyRewards), change) != std::end(kDailyRewards);
        const bool credit = change == credit_ && credit_ > 0;
        const bool price = std::find(std::begin(kPrices), std::end(kPrices), -change) != std::end(kPrices);
        if (value < 0) return fail("the balance went below 0: " + event);
        // With coin_ at 120, a save of 70 is a change of -50 and passes as a price, while 75
        // fails. A rise that ends at INT_MAX passes whatever its size, since a capped balance
        // gains less than the full amount.
        if (!bonus && !credit && !price && !(value == INT_MAX && change > 0))
            return fail("the balance changed by " + std::to_string(change) + " (" + event +
                        "), which is no bonus, credit or price");
        // A credit counts once; the same rise again needs a new COINS save or must match a bonus.
        if (credit) credit_ = 0;
        coin_ = value;
    }
    // Reading the file once per batch of new lines is enough, as it already holds the last of
    // their saves.
    if (saved && !eng::SettingsStore::fileIsSound(session_->engine().settings().file()))
        fail("the settings file does not read back whole after a save");
}

void Monkey::fail(const std::string& what) {
    // Only the first failure is kept, as later ones may merely follow from it.
    if (!result_.ok) return;
    result_.ok = false;
    char at[64];
    std::snprintf(at, sizeof at, "%.3f", elapsed());
    // After a failed launch there is no session, hence the dash for its time.
    result_.failure = std::string("at ") + at + " s of game time on " + screen_ + " (session at " +
                      (session_ ? std::to_string(session_->time()) : std::string("-")) + " s): " + what;
}

}  // namespace qa
