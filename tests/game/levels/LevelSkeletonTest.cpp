// The level skeleton as every task level shows it, checked on level 1: what is built at creation,
// the locked tools during the story, the back key and its guard, the panel's store buttons, and
// touches anywhere at any time. The kinds of tools level 1 does not have (a piece lying in the
// scene, a rubbing tool, a tool's own wobble, a tool that stays in hand), the stand-still back key,
// the routing of touches and touches whose end was lost are checked on a small level of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/nodes/Menu.h"
#include "engine/nodes/ProgressBar.h"
#include "game/scenes/levels/TaskLevel.h"
#include "game/scenes/levels/pieces/ProgressMeter.h"
#include "tests/game/levels/Level1TestSupport.h"
#include "tests/game/levels/LevelPlaces.h"

namespace {

using namespace level1;
using harness::countSince;

struct PanelButtonSpec {
    const char* normal;
    const char* pressed;
    eng::Vec2 at;
};

TEST(LevelSkeleton, CreationSendsCacheSlotAndBuildsTheHiddenPanelAndFinishButton) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.frames(1);
    EXPECT_EQ(s.count("host cacheSlot1"), 1);
    EXPECT_EQ(s.timeOf("host cacheSlot1"), 0.0);

    eng::Node* panel = level(s)->completionPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(s.find("c_complete.png"), panel);
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(panel->position(), (eng::Vec2{320, 1148}));
    EXPECT_EQ(panel->zOrder(), 500);
    ASSERT_EQ(panel->children().size(), 1u);
    auto* menu = dynamic_cast<eng::Menu*>(panel->children().front().get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->zOrder(), 500);
    const PanelButtonSpec buttons[] = {{"c_home.png", "c_home_p.png", {195, 698}},
                                       {"c_rate_us.png", "c_rate_us_p.png", {445, 698}},
                                       {"c_play_again.png", "c_play_again_p.png", {195, 578}},
                                       {"c_next.png", "c_next_p.png", {445, 578}},
                                       {"c_more_games.png", "c_more_games_p.png", {320, 458}}};
    ASSERT_EQ(menu->children().size(), 5u);
    for (const auto& b : buttons) {
        eng::Node* n = s.find(b.normal);
        ASSERT_NE(n, nullptr) << b.normal;
        EXPECT_EQ(n->parent(), menu) << b.normal;
        EXPECT_EQ(n->position(), b.at) << b.normal;
    }

    eng::Node* finish = s.find("c_btn_next.png");
    ASSERT_NE(finish, nullptr);
    EXPECT_FALSE(finish->visible());
    EXPECT_EQ(finish->parent()->zOrder(), 25);
    EXPECT_FLOAT_EQ(finish->scaleX(), 1.25f);
    // It bobs sideways while it waits.
    s.wait(0.3);
    EXPECT_NEAR(finish->position().x, 110, 1);

    EXPECT_EQ(s.find("sdt_story.jpg")->zOrder(), 60);
    EXPECT_EQ(s.find("sdt_story.jpg")->position(), (eng::Vec2{320, 1644}));
}

// Nothing can be picked before the bar has arrived: not during the card, not while the icons fly.
class SkeletonStoryLock : public ::testing::TestWithParam<double> {};

TEST_P(SkeletonStoryLock, ToolsAreDeadUntilTheBarHasArrived) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(GetParam());
    double before = s.time();
    for (int n = 1; n <= 5; ++n) {
        drag(s, home(n), kNut);
        s.tap(home(n));
    }
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 0);
    EXPECT_FALSE(level(s)->busy());
    EXPECT_NE(s.find("sdt_chair_nut_1.png")->position(), (eng::Vec2{375, 318}));
}

INSTANTIATE_TEST_SUITE_P(Times, SkeletonStoryLock, ::testing::Values(0.1, 1.5, 4.0, 8.0, 13.0, 14.5));

TEST(LevelSkeleton, TheFirstTouchSendsTheBannerMessageOnce) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(2);
    EXPECT_EQ(s.count("host showSlotBT"), 0);
    s.tap(kNowhere);
    s.tap(kNowhere);
    waitForTools(s);
    s.tap(home(1));
    EXPECT_EQ(s.count("host showSlotBT"), 1);
    EXPECT_NEAR(s.timeOf("host showSlotBT"), 2.0, 0.02);
}

TEST(LevelSkeleton, BackPressedTwiceQuicklyStartsOneExitHome) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(5);
    s.backKey();
    s.backKey();
    s.frames(1);
    s.backKey();
    s.wait(0.5);
    s.backKey();
    s.wait(1.5);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
    EXPECT_EQ(s.count("scene Scene_Home"), 1);
    EXPECT_EQ(s.count("host showSlot1"), 1);
    EXPECT_EQ(countSince(s, 0, "sound m_click.mp3"), 1);
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
}

TEST(LevelSkeleton, BackDuringADragLeavesAtOnce) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    waitForTools(s);
    s.down(home(1));
    s.move({200, 500});
    s.backKey();
    s.up({200, 500});
    s.wait(1.2);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
}

// The panel's store buttons only talk to the host; the panel stays.
struct StoreButton {
    const char* name;
    eng::Vec2 at;
    const char* message;
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const StoreButton& c, std::ostream* os) {
    *os << c.name;
}

class SkeletonPanelMessages : public ::testing::TestWithParam<StoreButton> {};

TEST_P(SkeletonPanelMessages, SendTheirMessageAndStay) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playAllTasks(s);
    s.tap(kFinish);
    s.wait(kFinishToPanelAtRest + 0.2);
    double before = s.time();
    s.tap(GetParam().at);
    s.wait(1.5);
    EXPECT_EQ(countSince(s, before, std::string("host ") + GetParam().message), 1);
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 1);
    EXPECT_EQ(s.runningSceneName(), "Scene_Disturb_Teacher");
    EXPECT_TRUE(level(s)->completionPanel()->visible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, SkeletonPanelMessages,
                         ::testing::Values(StoreButton{"RateUs", kPanelRate, "rateUs"},
                                           StoreButton{"MoreGames", kPanelMore, "moreGames"}),
                         harness::ByName());

// A child's fingers: taps and drags anywhere (also off the design area), at any time, while the level
// is played through: during the story, the effects, the note board, the closing scene and on the
// panel. Nothing may crash or wedge: the level still reaches its panel.
class SkeletonFingers : public ::testing::TestWithParam<unsigned> {};

TEST_P(SkeletonFingers, TouchesAnywhereAtAnyTimeNeverBreakTheGame) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    std::mt19937 rng(GetParam());
    // Half of the stray fingers land near the places that matter (the bar, the targets, the finish
    // and store buttons, the note board's rows and return button).
    const std::vector<eng::Vec2> places = {home(1),    home(2),    home(3),    home(4),    home(5),
                                           home(6),    kNut,       kBombSpot,  kCupMarker, kFinish,
                                           kPanelRate, kPanelMore, {160, 473}, {320, 473}, {480, 473},
                                           {140, 333}, {255, 333}, {380, 333}, {505, 333}, {120, 978}};
    std::uniform_real_distribution<float> x(-100, 740), y(-100, 1196), jitter(-25, 25);
    std::uniform_int_distribution<std::size_t> place(0, places.size() - 1);
    std::uniform_int_distribution<int> coin(0, 1), kind(0, 9), pause(1, 40), burst(0, 4);
    auto point = [&] {
        if (coin(rng)) return places[place(rng)] + eng::Vec2{jitter(rng), jitter(rng)};
        return eng::Vec2{x(rng), y(rng)};
    };
    auto stray = [&] {
        eng::Vec2 a = point(), b = point();
        switch (kind(rng)) {
            case 0:
            case 1:
            case 2:
                s.tap(a);
                break;
            case 3:
            case 4:
                s.drag(a, b, 8, 0.3);
                break;
            case 5:  // a finger that stays down a while
                s.down(a);
                s.wait(0.4);
                s.move(b);
                s.wait(0.2);
                s.up(b);
                break;
            default:
                break;
        }
        s.frames(pause(rng));
    };
    s.frames(1);
    Level* first = level(s);
    // Still the level this test began with (play again makes a new one), or its note board.
    auto inLevel = [&] {
        std::string name = s.runningSceneName();
        return (name == "Scene_Disturb_Teacher" && level(s) == first) || name == "Scene_Disturb_Teacher_Pop";
    };
    // The right move for each state of the level, tried whenever nothing is busy.
    struct Move {
        std::function<bool(Level&)> done;
        std::function<void()> act;
    };
    const std::vector<Move> moves = {
        {[](Level& l) { return l.toolDone(kScrewdriver); }, [&] { drag(s, home(1), kNut); }},
        {[&](Level&) { return s.count("scene Scene_Disturb_Teacher_Pop") > 0; }, [&] { s.tap(home(2)); }},
        {[](Level& l) { return l.toolDone(kBomb); }, [&] { drag(s, home(3), kBombSpot); }},
        {[](Level& l) { return l.toolDone(kCup); }, [&] { drag(s, home(4), kCupMarker); }},
        {[](Level& l) { return l.toolDone(kSalt); }, [&] { drag(s, home(4), kCupMarker); }},
        {[](Level& l) { return l.cushionsUnlocked(); }, [&] { s.tap(home(5)); }},
        {[&](Level&) { return s.find("c_btn_next.png")->visible(); }, [&] { s.tap(home(2)); }},
        {[&](Level& l) { return l.busy(); }, [&] { s.tap(kFinish); }},
    };
    while (s.time() < 300 && !s.ended() && (inLevel() || s.engine().director().inTransition())) {
        for (int i = burst(rng); i > 0; --i) stray();
        if (s.engine().director().inTransition()) continue;
        if (s.runningSceneName() == "Scene_Disturb_Teacher_Pop") {
            // The note board is left by its own return button; here it is simply closed.
            flow::pop(s.engine());
            s.frames(1);
            continue;
        }
        Level* l = level(s);
        if (!l || !l->storyOver() || l->busy()) continue;
        for (const Move& m : moves) {
            if (m.done(*l)) continue;
            m.act();
            break;
        }
    }
    EXPECT_FALSE(s.ended());
    ASSERT_FALSE(s.runningSceneName().empty());
    // The level got through to its completion sequence, once.
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), 1) << "seed " << GetParam();
    // A stray finger on a panel button may have left the level (or begun it anew); otherwise its
    // panel is up.
    if (inLevel()) {
        s.wait(25);
        ASSERT_NE(level(s), nullptr);
        EXPECT_TRUE(level(s)->completionPanel()->visible()) << "seed " << GetParam() << " at " << s.time();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SkeletonFingers, ::testing::Range(1u, 13u));

// Fingers that play the level right while others poke around: the level still reaches its end.
TEST(LevelSkeleton, StrayTapsBetweenTheTasksDoNotStopTheLevel) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(150, 640), y(0, 1096);
    auto poke = [&] {
        for (int i = 0; i < 5; ++i) s.tap({x(rng), y(rng)});
    };
    waitForTools(s);
    poke();
    loosenNut(s);
    poke();
    visitNoteBoard(s);
    poke();
    hideBomb(s);
    poke();
    serveTea(s);
    poke();
    pourSalt(s);
    poke();
    bringCushions(s);
    s.tap(home(2));
    s.wait(0.5);
    s.tap(kFinish);
    s.wait(kFinishToPanelAtRest + 0.2);
    EXPECT_TRUE(level(s)->completionPanel()->visible());
}

// ---- what the child can do next, and a level left with nothing to do ----------------------------------

using Use = TaskLevel::Use;

// A moment of a playthrough script and what nextMove() says there: nothing, or the tool (by its
// picture) taken near `from`, how it is used, the node whose box is where it goes, and the point the
// script's finger goes to there, which must lie in that box.
struct NextMoveCase {
    const char* name;
    const char* script;
    const char* start;
    double at;
    const char* tool = nullptr;  // nothing to do
    Use use = Use::Tap;
    eng::Vec2 from{};
    const char* goesTo = nullptr;
    eng::Vec2 finger{};
};
void PrintTo(const NextMoveCase& c, std::ostream* os) {
    *os << c.name;
}

class SkeletonNextMove : public ::testing::TestWithParam<NextMoveCase> {};

TEST_P(SkeletonNextMove, SaysWhatTheChildCanDoAtThatMoment) {
    const NextMoveCase& c = GetParam();
    harness::TempFolder folder;
    qa::Session s(harness::options(folder.path(), c.start));
    harness::playScriptUntil(s, c.script, c.at);
    auto* l = topLayer<TaskLevel>(s);
    ASSERT_NE(l, nullptr);
    std::optional<TaskLevel::NextMove> m = l->nextMove();
    EXPECT_FALSE(l->stuck());
    if (!c.tool) {
        EXPECT_FALSE(m) << m->tool;
        return;
    }
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tool, c.tool);
    EXPECT_EQ(m->use, c.use);
    // A resting tool wobbles and the finish button sways: near its spot.
    EXPECT_TRUE(levels::near(m->from, c.from, 12)) << m->from.x << " " << m->from.y;
    eng::Node* goal = s.find(c.goesTo);
    ASSERT_NE(goal, nullptr) << c.goesTo;
    EXPECT_EQ(m->to, goal->boundingBox());
    EXPECT_TRUE(m->to.contains(c.finger));
}

constexpr const char* kLevel1 = "level1_playthrough.qa";
constexpr const char* kLevel2 = "level2_playthrough.qa";
constexpr const char* kLevel1Start = "Scene_Disturb_Teacher";
constexpr const char* kLevel2Start = "Scene_GirlCleanUp";

INSTANTIATE_TEST_SUITE_P(
    Moments, SkeletonNextMove,
    ::testing::Values(
        NextMoveCase{"NothingDuringTheStory", kLevel1, kLevel1Start, 5.0},
        NextMoveCase{"NothingWhileTheBarFliesIn", kLevel1, kLevel1Start, 14.4},
        NextMoveCase{"TheScrewdriverOntoTheNutOnceTheBarIsIn", kLevel1, kLevel1Start, kToolsReady,
                     kScrewdriver, Use::Drag, home(1), "sdt_chair_nut_1.png", kNut},
        NextMoveCase{"NothingWhileTheNutTurns", kLevel1, kLevel1Start, 18.0},
        NextMoveCase{"ATapOnTheNoteBoardToolAfterTheNut", kLevel1, kLevel1Start, 24.5, kNoteBoardTool,
                     Use::Tap, home(2), kNoteBoardTool, home(2)},
        NextMoveCase{"NothingOnceTheFinishIsPressed", kLevel1, kLevel1Start, 62.0},
        NextMoveCase{"NothingOnThePanel", kLevel1, kLevel1Start, 85.0},
        // Level 2's dress buttons are offered after its dress tool, then its finish button shows.
        NextMoveCase{"TheFirstDressButtonOfTheChoice",
                     kLevel2,
                     kLevel2Start,
                     45.0,
                     "sgc_dress_btn_1.png",
                     Use::Tap,
                     {85, 838},
                     "sgc_dress_btn_1.png",
                     {85, 838}},
        NextMoveCase{"TheFinishButtonOnceADressIsOn", kLevel2, kLevel2Start, 46.0, "c_btn_next.png", Use::Tap,
                     girl::kFinishSpot, "c_btn_next.png", girl::kFinishSpot}),
    harness::ByName());

// A task level's playthrough script and the screen it starts on.
struct Playthrough {
    const char* name;
    const char* script;
    const char* start;
};
void PrintTo(const Playthrough& c, std::ostream* os) {
    *os << c.name;
}

class SkeletonNeverStuck : public ::testing::TestWithParam<Playthrough> {};

// How long a debug build lets a level stand with nothing for the child to do.
constexpr double kDebugStopsAfter = 10.0;

// Between two tasks a level may play a timeline of its own with nothing for the child to take (the
// dustbin leaving, the salads coming), but it always comes out of it by itself, sooner than a debug
// build lets a level stand. A level that forgot to unlock its next tool stays stuck to the end.
TEST_P(SkeletonNeverStuck, LooksAtEveryTenthOfASecondOfItsPlaythroughFindNoneLeftWithNothingToDo) {
    const Playthrough& c = GetParam();
    harness::TempFolder folder;
    qa::Session s(harness::options(folder.path(), c.start));
    struct Stretch {
        double from, to;
    };
    std::vector<Stretch> stretches;
    bool stuckNow = false;
    int looks = 0;
    levels::playScriptLookingEvery(s, c.script, 0.1, [&] {
        auto* l = topLayer<TaskLevel>(s);
        bool stuck = l && l->stuck();
        looks += l ? 1 : 0;
        if (stuck && !stuckNow) stretches.push_back({s.time(), s.time()});
        if (stuck) stretches.back().to = s.time();
        stuckNow = stuck;
    });
    EXPECT_GT(looks, 100);
    EXPECT_FALSE(stuckNow) << "still stuck at the end of the script, since " << stretches.back().from << " s";
    for (const Stretch& st : stretches)
        EXPECT_LT(st.to - st.from, kDebugStopsAfter) << "stuck from " << st.from << " s to " << st.to << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SkeletonNeverStuck,
    ::testing::Values(Playthrough{"Level1", kLevel1, kLevel1Start},
                      Playthrough{"Level2", kLevel2, kLevel2Start},
                      Playthrough{"Level3", "level3_playthrough.qa", "Scene_OutSideClass"},
                      Playthrough{"Doctor", "doctor_playthrough.qa", "Scene_Doctor"},
                      Playthrough{"Level5", "level5_playthrough.qa", "Scene_CarCleanup"},
                      Playthrough{"Level7", "level7_playthrough.qa", "Scene_RoomCleanUp"},
                      Playthrough{"Dinner", "dinner_playthrough.qa", "Scene_Dinner"}),
    harness::ByName());

}  // namespace

// ---- a small level with the other kinds of tools ------------------------------------------------------

namespace {

constexpr eng::Vec2 kBarHome[] = {{85, 838}, {85, 708}, {80, 586}};
constexpr eng::Vec2 kPieceHome{480, 300};
constexpr eng::Vec2 kPieceOffset{0, 20};
constexpr eng::Vec2 kStain{320, 548};
constexpr eng::Vec2 kBin{480, 900};
constexpr eng::Vec2 kOpenFloor{300, 760};  // no tool, no target
constexpr double kRubStep = 5;             // 20 strokes fill the bar

// The tools by their pictures, in the order the level adds them.
constexpr const char* kRubber = "sdt_tool_1.png";
constexpr const char* kPiece = "c_hand.png";
constexpr const char* kTap = "sdt_tool_2.png";
constexpr const char* kSticky = "sdt_tool_3.png";

// A rubber (icon 1, dragged itself, with its own wobble) rubbed over a stain until a bar is full; a
// piece lying on the floor (no icon) thrown into a bin; a tap tool (icon 2) whose effect lasts 1 s;
// a tool (icon 3) that stays in hand when let go. All are unlocked when the bar has arrived.
class PiecesLevel : public TaskLevel {
public:
    explicit PiecesLevel(eng::Engine& engine)
        : TaskLevel(engine, {.story = {.card = "sdt_story.jpg", .hold = 0.5_s, .barAfter = 0.1_s},
                             .backExit = BackExit::StandStill}) {}
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine) {
        return makeScreen<PiecesLevel>(engine, "PiecesLevel");
    }

    using TaskLevel::icon;
    using TaskLevel::strokes;

    void addPieceWithoutPicture() { addTool({.home = kPieceHome}); }

    eng::Sprite* piece() const { return piece_; }
    eng::ProgressBar* bar() const { return meter_->bar(); }
    float progress() const { return meter_->progress(); }
    int rubs() const { return rubs_; }
    double wobbleStart() const { return wobbleStart_; }
    double rubberBackAt() const { return rubberBackAt_; }
    const std::vector<std::string>& sceneTouches() const { return sceneTouches_; }

protected:
    bool buildLevel() override {
        stain_ = addSprite("sdt_bomb.png", kStain, 1);
        bin_ = addSprite("sdt_tea_cup.png", kBin, 1);
        meter_.emplace(*this);
        addToolBar("src_bar.png", {-320, 548}, true);
        for (int n = 1; n <= 3; ++n)
            addToolIcon("sdt_tool_" + std::to_string(n) + ".png", kBarHome[n - 1], {-640, 0});
        piece_ = addSprite(kPiece, kPieceHome, 9);

        rubber_ = addTool({.icon = 1,
                           .home = kBarHome[0],
                           .rub =
                               [this](eng::Vec2 p) {
                                   if (!stain_->boundingBox().contains(p)) return false;
                                   ++rubs_;
                                   strokeSound("m_towel.mp3");
                                   return meter_->fill(kRubStep);
                               },
                           .area = [this] { return stain_->boundingBox(); },
                           .effect = [this] { bringToolHome(rubber_, [this] { finishTool(rubber_); }); },
                           .returned = [this] { rubberBackAt_ = now(); },
                           .wobble = wobbleOf({0, 10}, 3.f, 0.3_s, 0.3_s)});
        pieceTool_ = addTool({.drag = piece_,
                              .home = kPieceHome,
                              .offset = kPieceOffset,
                              .target = [this] { return bin_->boundingBox(); },
                              .effect =
                                  [this] {
                                      piece_->run(seq(eng::moveTo(0.3_s, kBin), eng::call([this] {
                                                          piece_->setVisible(false);
                                                          finishTool(pieceTool_);
                                                      })));
                                  }});
        tap_ =
            addTool({.icon = 2,
                     .home = kBarHome[1],
                     .effect = [this] { run(seq(eng::wait(1_s), eng::call([this] { releaseTool(tap_); }))); },
                     .tapOnly = true});
        sticky_ = addTool({.icon = 3,
                           .home = kBarHome[2],
                           .target = [this] { return bin_->boundingBox(); },
                           .effect = [this] { finishTool(sticky_); },
                           .miss = Miss::StayInHand});
        return true;
    }

    void toolBarArrived() override {
        TaskLevel::toolBarArrived();
        for (ToolId t : {pieceTool_, tap_, sticky_}) unlockWithHint(t);
        wobbleStart_ = now();
    }

    void onSceneTouchBegan(eng::Vec2 p) override { note("began", p); }
    void onSceneTouchMoved(eng::Vec2 p) override { note("moved", p); }
    void onSceneTouchEnded(eng::Vec2 p) override { note("ended", p); }

private:
    double now() const { return engine().director().time().toSeconds(); }
    void note(const char* what, eng::Vec2 p) {
        sceneTouches_.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + " " +
                                std::to_string(static_cast<int>(p.y)));
    }

    eng::Sprite* stain_ = nullptr;
    eng::Sprite* bin_ = nullptr;
    eng::Sprite* piece_ = nullptr;
    std::optional<ProgressMeter> meter_;
    ToolId rubber_;
    ToolId pieceTool_;
    ToolId tap_;
    ToolId sticky_;
    int rubs_ = 0;
    double wobbleStart_ = -1;
    double rubberBackAt_ = -1;
    std::vector<std::string> sceneTouches_;
};

// The small level in a fresh session, waited for until its tools may be picked.
struct Pieces {
    harness::TempFolder folder;
    qa::Session s{harness::options(folder.path(), "Scene_Home")};
    PiecesLevel* level = nullptr;

    Pieces() {
        s.frames(1);
        s.engine().director().replaceAll(PiecesLevel::createScene(s.engine()), eng::Transition::none());
        s.frames(1);
        level = topLayer<PiecesLevel>(s);
        while (level && !level->storyOver() && s.time() < 20) s.frames(1);
    }
    const std::vector<std::string>& touches() const { return level->sceneTouches(); }
};

bool near(eng::Vec2 a, eng::Vec2 b, float tolerance = 0.5f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Whether the node rocks (its rotation changes) over the next quarter of a second.
bool wobbles(qa::Session& s, eng::Node* node) {
    float before = node->rotation();
    s.wait(0.25);
    return std::fabs(node->rotation() - before) > 0.5f;
}

TEST(LevelSkeletonPieces, TheLevelGetsToItsTools) {
    Pieces p;
    ASSERT_NE(p.level, nullptr);
    EXPECT_TRUE(p.level->storyOver());
    EXPECT_GE(p.level->wobbleStart(), 0);
    EXPECT_EQ(p.level->toolStates(), std::vector<TaskLevel::ToolState>(4, TaskLevel::ToolState::Ready));
    for (const char* tool : {kRubber, kPiece, kTap, kSticky})
        EXPECT_EQ(p.level->toolState(tool), TaskLevel::ToolState::Ready) << tool;
}

// ---- a piece lying in the scene ----

TEST(LevelSkeletonPieces, APieceOfTheSceneIsPickedFromItsOwnBoxAndFliesBackToItsSpotAfterAMiss) {
    Pieces p;
    auto& s = p.s;
    PiecesLevel* l = p.level;
    eng::Sprite* piece = l->piece();
    EXPECT_TRUE(piece->visible());
    EXPECT_NEAR(piece->position().x, kPieceHome.x, 0.01);

    // Beside the piece is the floor, not the piece.
    double before = s.time();
    s.tap(kPieceHome + eng::Vec2{80, 0});
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 0);
    EXPECT_FALSE(l->busy());

    s.down(kPieceHome);
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 1);
    EXPECT_TRUE(l->busy());
    EXPECT_EQ(piece->rotation(), 0.f);
    s.move({250, 650});
    s.wait(0.2);
    EXPECT_EQ(piece->position(), (eng::Vec2{250, 650} + kPieceOffset));  // no wobble while in hand
    s.up({250, 650});
    s.wait(0.3);
    EXPECT_TRUE(near(piece->position(), kPieceHome, 0.01))
        << piece->position().x << " " << piece->position().y;
    EXPECT_TRUE(piece->visible());
    EXPECT_FALSE(l->busy());
    EXPECT_EQ(l->toolState(kPiece), TaskLevel::ToolState::Ready);
    EXPECT_TRUE(wobbles(s, piece));

    // Picked again from wherever its wobble has carried it, and thrown into the bin.
    s.drag(piece->position(), kBin, 10, 0.2);
    s.wait(0.4);
    EXPECT_TRUE(l->toolDone(kPiece));
    EXPECT_FALSE(piece->visible());
    EXPECT_FALSE(l->busy());
    EXPECT_TRUE(p.touches().size() == 2u) << "only the tap beside the piece reached the level";
}

// ---- what the child can do next ----

TEST(LevelSkeletonPieces, TheNextMoveIsTheFirstToolInItsOrderNothingWhileBusyAndThenTheNextOne) {
    Pieces p;
    auto& s = p.s;
    PiecesLevel* l = p.level;
    std::optional<TaskLevel::NextMove> m = l->nextMove();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tool, kRubber);
    EXPECT_EQ(m->use, Use::Rub);
    EXPECT_TRUE(near(m->from, kBarHome[0], 11)) << "its own wobble rises 10 points";
    EXPECT_EQ(m->to, s.find("sdt_bomb.png")->boundingBox());
    EXPECT_TRUE(m->to.contains(kStain));

    // While the tap tool's effect runs, nothing may be taken: no move, and yet not stuck.
    s.tap(kBarHome[1]);
    ASSERT_TRUE(l->busy());
    EXPECT_FALSE(l->nextMove());
    EXPECT_FALSE(l->stuck());
    s.wait(1.2);
    ASSERT_FALSE(l->busy());

    // The rubber rubbed done: the piece lying on the floor, into the bin.
    s.down(kBarHome[0]);
    for (int k = 1; k <= 20; ++k) s.move(kStain + eng::Vec2{static_cast<float>(k % 7), 0});
    s.up(kStain);
    s.wait(0.35);
    ASSERT_TRUE(l->toolDone(kRubber));
    m = l->nextMove();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tool, kPiece);
    EXPECT_EQ(m->use, Use::Drag);
    EXPECT_TRUE(near(m->from, kPieceHome, 6));
    EXPECT_EQ(m->to, s.find("sdt_tea_cup.png")->boundingBox());
    EXPECT_TRUE(m->to.contains(kBin));
}

TEST(LevelSkeletonPieces, APieceWithoutAPictureIsRefused) {
    Pieces p;
    EXPECT_THROW(p.level->addPieceWithoutPicture(), std::invalid_argument);
}

// ---- a tool's own wobble ----

struct WobbleCase {
    const char* name;
    std::function<eng::Node*(PiecesLevel&)> node;
    eng::Vec2 home;
    float rise;       // how far it moves up
    float degrees;    // how far it rocks each way
    double turnStep;  // seconds per rock
    double moveStep;  // seconds per move
};
void PrintTo(const WobbleCase& c, std::ostream* os) {
    *os << c.name;
}

// (time after the start, what is looked at, the value expected)
struct WobbleSample {
    double at;
    bool rotation;
    float value;
};

std::vector<WobbleSample> samplesOf(const WobbleCase& c) {
    std::vector<WobbleSample> v = {{c.turnStep, true, c.degrees},
                                   {2 * c.turnStep, true, -c.degrees},
                                   {c.moveStep, false, c.home.y + c.rise},
                                   {2 * c.moveStep, false, c.home.y}};
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    return v;
}

void expectWobble(qa::Session& s, eng::Node* node, const WobbleCase& c, double start) {
    for (const WobbleSample& w : samplesOf(c)) {
        s.until(start + w.at - 0.001);
        if (w.rotation)
            EXPECT_NEAR(node->rotation(), w.value, 0.05) << c.name << " at +" << w.at;
        else
            EXPECT_NEAR(node->position().y, w.value, 0.05) << c.name << " at +" << w.at;
        EXPECT_NEAR(node->position().x, c.home.x, 0.01) << c.name;
    }
}

class SkeletonWobble : public ::testing::TestWithParam<WobbleCase> {};

TEST_P(SkeletonWobble, AnUnlockedToolRocksAndBobsItsOwnWayOrTheStandardWay) {
    Pieces p;
    const WobbleCase& c = GetParam();
    expectWobble(p.s, c.node(*p.level), c, p.level->wobbleStart());
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SkeletonWobble,
    ::testing::Values(
        WobbleCase{"OwnWobble", [](PiecesLevel& l) { return l.icon(1); }, kBarHome[0], 10, 3, 0.3, 0.3},
        WobbleCase{"StandardOnAnIcon", [](PiecesLevel& l) { return l.icon(2); }, kBarHome[1], 5, 4, 0.5, 0.3},
        WobbleCase{"StandardOnAPiece", [](PiecesLevel& l) { return l.piece(); }, kPieceHome, 5, 4, 0.5, 0.3}),
    harness::ByName());

TEST(LevelSkeletonPieces, AfterAMissAToolWobblesItsOwnWayAgain) {
    Pieces p;
    auto& s = p.s;
    s.drag(kBarHome[0], kOpenFloor, 10, 0.2);
    s.wait(0.4);
    ASSERT_GE(p.level->rubberBackAt(), 0) << "the level's own work on the way back ran";
    WobbleCase own{"OwnWobbleAgain", nullptr, kBarHome[0], 10, 3, 0.3, 0.3};
    expectWobble(s, p.level->icon(1), own, p.level->rubberBackAt());
}

// ---- rubbing ----

TEST(LevelSkeletonPieces, RubbingFillsTheBarStrokeByStrokeAndKeepsItsProgressBetweenDrags) {
    Pieces p;
    auto& s = p.s;
    PiecesLevel* l = p.level;
    double before = s.time();
    auto stroke = [&](int k) { s.move(kStain + eng::Vec2{static_cast<float>(k % 7), 0}); };

    s.down(kBarHome[0]);
    s.move(kOpenFloor);  // beside the stain: nothing is rubbed
    EXPECT_EQ(l->rubs(), 0);
    EXPECT_EQ(l->icon(1)->position(), kOpenFloor);
    for (int k = 1; k <= 3; ++k) stroke(k);
    EXPECT_EQ(l->rubs(), 3);
    EXPECT_FLOAT_EQ(l->bar()->percentage(), 10);  // the bar shows the progress before the stroke
    EXPECT_FLOAT_EQ(l->progress(), 15);
    EXPECT_EQ(countSince(s, before, "sound m_towel.mp3"), 1);

    // Let go beside the stain: a miss; the rubbing done so far stays.
    s.up(kOpenFloor);
    s.wait(0.35);
    EXPECT_FALSE(l->busy());
    EXPECT_FALSE(l->toolDone(kRubber));
    EXPECT_FLOAT_EQ(l->progress(), 15);

    s.down(l->icon(1)->position());
    for (int k = 4; k <= 19; ++k) {
        stroke(k);
        EXPECT_FLOAT_EQ(l->bar()->percentage(), kRubStep * (k - 1)) << k;
    }
    EXPECT_EQ(l->toolState(kRubber), TaskLevel::ToolState::InHand);
    stroke(20);
    EXPECT_FLOAT_EQ(l->bar()->percentage(), 100);
    EXPECT_FLOAT_EQ(l->progress(), 100);
    EXPECT_EQ(l->toolState(kRubber), TaskLevel::ToolState::Working);
    EXPECT_TRUE(l->busy());  // on its way home
    // The work is done: more strokes rub nothing and no longer move the tool.
    stroke(21);
    EXPECT_EQ(l->rubs(), 20);
    s.up(kStain);
    s.wait(0.35);
    EXPECT_TRUE(l->toolDone(kRubber));
    EXPECT_FALSE(l->busy());
    EXPECT_TRUE(near(l->icon(1)->position(), kBarHome[0], 0.01));
    // One sound on the 1st and the 16th stroke.
    EXPECT_EQ(countSince(s, before, "sound m_towel.mp3"), 2);
    EXPECT_EQ(l->strokes(), 40);
    EXPECT_TRUE(p.touches().empty());
}

TEST(LevelSkeletonPieces, TheMeterStopsAtAHundredAndAddsInDoublePrecision) {
    Pieces p;
    ProgressMeter meter(*p.level);
    int strokes = 0;
    while (!meter.fill(0.3) && strokes < 1000) ++strokes;
    EXPECT_EQ(strokes + 1, 334);  // 333 strokes of 0.3 stop just short of 100
    EXPECT_FLOAT_EQ(meter.progress(), 100);
    EXPECT_FLOAT_EQ(meter.bar()->percentage(), 100);
    EXPECT_TRUE(meter.fill(0.3));
    EXPECT_FLOAT_EQ(meter.progress(), 100);
    meter.frameLeaves();
    EXPECT_FLOAT_EQ(meter.progress(), 0);
    EXPECT_FLOAT_EQ(meter.bar()->percentage(), 0);
}

// ---- a tool that stays in hand ----

TEST(LevelSkeletonPieces, AToolThatStaysInHandIsTakenUpByTheNextTouchAnywhere) {
    Pieces p;
    auto& s = p.s;
    PiecesLevel* l = p.level;
    eng::Node* icon = l->icon(3);
    double before = s.time();
    s.drag(kBarHome[2], kOpenFloor, 10, 0.2);
    s.wait(1);
    EXPECT_EQ(icon->position(), kOpenFloor);
    EXPECT_EQ(l->toolState(kSticky), TaskLevel::ToolState::InHand);
    EXPECT_TRUE(l->busy());
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 1);

    s.down({500, 500});
    s.move({450, 600});
    EXPECT_EQ(icon->position(), (eng::Vec2{450, 600}));
    s.move(kBin);
    s.up(kBin);
    EXPECT_TRUE(l->toolDone(kSticky));
    EXPECT_FALSE(l->busy());
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 1);  // taken up without a click
    EXPECT_TRUE(p.touches().empty());
}

// ---- touch routing ----

// A touch that picks a tool belongs to it, whole: none of it reaches the level's own handlers.
struct PickingTouch {
    const char* name;
    std::function<void(qa::Session&)> act;
};
void PrintTo(const PickingTouch& c, std::ostream* os) {
    *os << c.name;
}

class SkeletonToolTouches : public ::testing::TestWithParam<PickingTouch> {};

TEST_P(SkeletonToolTouches, NeverReachTheLevelsOwnHandlers) {
    Pieces p;
    double before = p.s.time();
    GetParam().act(p.s);
    p.s.wait(1.5);
    EXPECT_EQ(countSince(p.s, before, "sound m_click.mp3"), 1);
    EXPECT_TRUE(p.touches().empty()) << p.touches().front();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SkeletonToolTouches,
    ::testing::Values(
        PickingTouch{"TapTool",
                     [](qa::Session& s) {
                         s.down(kBarHome[1]);
                         s.move(kBarHome[1] + eng::Vec2{200, 0});
                         s.up(kBarHome[1] + eng::Vec2{200, 0});
                     }},
        PickingTouch{"RubbingTool", [](qa::Session& s) { s.drag(kBarHome[0], kStain, 10, 0.2); }},
        PickingTouch{"PieceMissed", [](qa::Session& s) { s.drag(kPieceHome, kOpenFloor, 10, 0.2); }},
        PickingTouch{"PieceBinned", [](qa::Session& s) { s.drag(kPieceHome, kBin, 10, 0.2); }}),
    harness::ByName());

// Every other touch reaches them whole, even while a tool's effect runs.
struct BusyMoment {
    const char* name;
    std::function<void(qa::Session&)> start;
};
void PrintTo(const BusyMoment& c, std::ostream* os) {
    *os << c.name;
}

class SkeletonSceneTouches : public ::testing::TestWithParam<BusyMoment> {};

TEST_P(SkeletonSceneTouches, GetTheirBeganMovesAndEndWhileAToolIsBusy) {
    Pieces p;
    GetParam().start(p.s);
    ASSERT_TRUE(p.level->busy());
    p.s.down(kOpenFloor);
    p.s.move({310, 770});
    p.s.up({320, 780});
    EXPECT_EQ(p.touches(), (std::vector<std::string>{"began 300 760", "moved 310 770", "ended 320 780"}));
    p.s.wait(1.2);
    EXPECT_FALSE(p.level->busy());
    p.s.tap(kOpenFloor);
    EXPECT_EQ(p.touches().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SkeletonSceneTouches,
    ::testing::Values(BusyMoment{"TapToolEffect", [](qa::Session& s) { s.tap(kBarHome[1]); }},
                      BusyMoment{"PieceOnItsWayIntoTheBin",
                                 [](qa::Session& s) { s.drag(kPieceHome, kBin, 10, 0.1); }},
                      BusyMoment{"MissedPieceFlyingBack",
                                 [](qa::Session& s) {
                                     s.drag(kPieceHome, {200, 620}, 10, 0.1);
                                 }}),
    harness::ByName());

// ---- touches whose end was lost ----

TEST(LevelSkeletonPieces, APieceHeldWhenTheAppGoesToTheBackgroundIsDroppedAndGoesHome) {
    Pieces p;
    auto& s = p.s;
    PiecesLevel* l = p.level;
    eng::Sprite* piece = l->piece();
    s.down(kPieceHome);
    s.move({250, 650});
    s.background();  // the engine takes the touch away: the piece is dropped where it was
    s.up({250, 650});
    s.foreground();
    EXPECT_EQ(l->toolState(kPiece), TaskLevel::ToolState::Ready);
    s.wait(0.3);
    EXPECT_TRUE(near(piece->position(), kPieceHome, 0.01));
    EXPECT_FALSE(l->busy());
    EXPECT_TRUE(wobbles(s, piece));

    s.drag(piece->position(), kBin, 10, 0.2);
    s.wait(0.4);
    EXPECT_TRUE(l->toolDone(kPiece));
}

TEST(LevelSkeletonPieces, ALostTouchOfTheLevelsOwnEndsWhereItWasLastSeenBeforeTheNextBegins) {
    Pieces p;
    auto& s = p.s;
    s.down(kOpenFloor);
    s.move({310, 700});
    s.background();
    s.up({320, 640});
    s.foreground();
    s.wait(0.5);
    s.down({200, 200});
    s.up({200, 200});
    EXPECT_EQ(p.touches(), (std::vector<std::string>{"began 300 760", "moved 310 700", "ended 310 700",
                                                     "began 200 200", "ended 200 200"}));
}

TEST(LevelSkeletonPieces, ALostTouchOfAToolThatStaysInHandKeepsItInHand) {
    Pieces p;
    auto& s = p.s;
    s.down(kBarHome[2]);
    s.move(kOpenFloor);
    s.background();
    s.up(kOpenFloor);
    s.foreground();
    s.down({500, 500});
    s.move(kBin);
    s.up(kBin);
    EXPECT_TRUE(p.level->toolDone(kSticky));
    EXPECT_TRUE(p.touches().empty());
}

// ---- the back key ----

TEST(LevelSkeletonPieces, TheStandStillBackKeyFreezesTheLevelWhileItFadesOut) {
    Pieces p;
    auto& s = p.s;
    s.wait(0.2);
    eng::Node* icon = p.level->icon(1);
    eng::Node* finish = p.level->finishButton();
    s.backKey();
    s.frames(1);
    float rotation = icon->rotation();
    eng::Vec2 at = icon->position(), finishAt = finish->position();
    s.wait(0.6);
    ASSERT_TRUE(s.engine().director().inTransition());
    EXPECT_EQ(icon->rotation(), rotation);
    EXPECT_EQ(icon->position(), at);
    EXPECT_EQ(finish->position(), finishAt);
    s.wait(0.6);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
}

TEST(LevelSkeleton, TheUsualBackKeyLeavesTheLevelMovingWhileItFadesOut) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    waitForTools(s);
    eng::Node* icon = s.find("sdt_tool_1.png");
    s.backKey();
    s.frames(1);
    ASSERT_TRUE(s.engine().director().inTransition());
    EXPECT_TRUE(wobbles(s, icon));
}

}  // namespace
