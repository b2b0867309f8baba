// Tools as the coming levels use them, on a small level of two tools: the first tool comes without a
// hint, a tool unlocked without a hint, and what each miss style does with a tool let go outside its
// target. On a level of one tool: a tool must say where it goes, and what the level offers next (or
// that it has left the child nothing to do) after each way a tool's work can end.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/TaskLevel.h"
#include "tests/game/support/GameHarness.h"

namespace {

constexpr eng::Vec2 kHome1{85, 838};
constexpr eng::Vec2 kHome2{85, 708};
constexpr eng::Vec2 kTarget{420, 400};
constexpr eng::Vec2 kFloor{300, 760};  // no tool, no target
// The two tools by their pictures: the first one's drag sprite, the second one's icon.
constexpr const char* kFirst = "sdt_tea_cup.png";
constexpr const char* kSecond = "sdt_tool_2.png";

// Tool 1 has a drag sprite of its own and rests small after a miss; tool 2 is its icon and misses in
// the style the test chooses. Neither is hinted: tool 1 is unlocked quietly by the bar, tool 2 by
// tool 1's effect.
class QuietLevel : public TaskLevel {
public:
    static inline Miss secondMiss = Miss::FlyHome;

    explicit QuietLevel(eng::Engine& engine)
        : TaskLevel(engine, {.story = {.card = "sdt_story.jpg", .hold = 0.5_s, .barAfter = 0.1_s},
                             .bar = {.hintFirstTool = false}}) {}

    using TaskLevel::icon;
    eng::Sprite* shower() const { return shower_; }

protected:
    bool buildLevel() override {
        target_ = addSprite("sdt_bomb.png", kTarget, 1);
        shower_ = addSprite(kFirst, kHome1, 11);
        shower_->setVisible(false);
        addToolBar("src_bar.png", {-320, 548}, true);
        addToolIcon("sdt_tool_1.png", kHome1, {-640, 0});
        addToolIcon(kSecond, kHome2, {-640, 0});
        first_ = addTool({.icon = 1,
                          .drag = shower_,
                          .home = kHome1,
                          .target = [this] { return target_->boundingBox(); },
                          .effect = [this] { bringToolHome(first_, [this] { washed(); }); },
                          .miss = Miss::RestSmall});
        second_ = addTool({.icon = 2,
                           .home = kHome2,
                           .target = [this] { return target_->boundingBox(); },
                           .effect = [this] { finishTool(second_); },
                           .miss = secondMiss});
        return true;
    }

private:
    void washed() {
        shower_->setVisible(false);
        finishTool(first_);
        unlock(second_);
    }

    eng::Sprite* target_ = nullptr;
    eng::Sprite* shower_ = nullptr;
    ToolId first_;
    ToolId second_;
};

struct Quiet {
    harness::TempFolder folder;
    qa::Session s{harness::options(folder.path(), "Scene_Home")};
    QuietLevel* level = nullptr;

    explicit Quiet(TaskLevel::Miss second = TaskLevel::Miss::FlyHome) {
        QuietLevel::secondMiss = second;
        s.frames(1);
        s.engine().director().replaceAll(makeScreen<QuietLevel>(s.engine(), "QuietLevel"),
                                         eng::Transition::none());
        s.frames(1);
        level = harness::topLayer<QuietLevel>(s);
        harness::waitUntil(
            s, [this] { return level->storyOver(); }, 20);
    }
};

bool rocks(qa::Session& s, eng::Node* node) {
    float before = node->rotation();
    s.wait(0.25);
    return std::fabs(node->rotation() - before) > 0.5f;
}

bool at(const eng::Node* node, eng::Vec2 p, float tolerance = 0.5f) {
    return std::fabs(node->position().x - p.x) <= tolerance &&
           std::fabs(node->position().y - p.y) <= tolerance;
}

using State = TaskLevel::ToolState;

TEST(TaskLevelTools, AFirstToolWithoutAHintIsReadyAndCanBePlayedThrough) {
    Quiet q;
    auto& s = q.s;
    QuietLevel* l = q.level;
    ASSERT_TRUE(l->storyOver());
    EXPECT_EQ(l->toolState(kFirst), State::Ready);
    EXPECT_EQ(l->toolState(kSecond), State::Locked);
    EXPECT_FALSE(rocks(s, l->icon(1)));

    // Tool 2 is not its turn yet.
    double before = s.time();
    s.drag(kHome2, kTarget, 10, 0.2);
    EXPECT_EQ(harness::countSince(s, before, "sound m_click.mp3"), 0);

    s.drag(kHome1, kTarget, 10, 0.2);
    s.wait(0.4);
    EXPECT_EQ(l->toolState(kFirst), State::Done);
    EXPECT_FALSE(l->busy());
    // Unlocked without a hint: it may be taken, but it does not wobble.
    EXPECT_EQ(l->toolState(kSecond), State::Ready);
    EXPECT_FALSE(rocks(s, l->icon(2)));
    s.drag(kHome2, kTarget, 10, 0.2);
    EXPECT_EQ(l->toolState(kSecond), State::Done);
}

TEST(TaskLevelTools, ARestSmallToolWaitsAtHomeSmallAndWobblingAndKeepsItsWobbleInHand) {
    Quiet q;
    auto& s = q.s;
    QuietLevel* l = q.level;
    eng::Sprite* shower = l->shower();
    s.drag(kHome1, kFloor, 10, 0.2);
    s.wait(0.35);
    EXPECT_FALSE(l->busy());
    EXPECT_EQ(l->toolState(kFirst), State::Ready);
    EXPECT_TRUE(shower->visible());
    EXPECT_FLOAT_EQ(shower->scaleX(), 0.7f);
    EXPECT_TRUE(at(shower, kHome1, 6));
    EXPECT_TRUE(rocks(s, shower));
    EXPECT_FALSE(rocks(s, l->icon(1)));

    // Picked again from where it rests: full size, still rocking in the finger, and it still works.
    s.down(shower->position());
    EXPECT_EQ(l->toolState(kFirst), State::InHand);
    EXPECT_FLOAT_EQ(shower->scaleX(), 1.f);
    s.move({300, 600});
    EXPECT_TRUE(rocks(s, shower));
    s.move(kTarget);
    s.up(kTarget);
    s.wait(0.4);
    EXPECT_EQ(l->toolState(kFirst), State::Done);
    EXPECT_FALSE(shower->visible());
}

struct MissCase {
    const char* name;
    TaskLevel::Miss miss;
    bool busyAfter;       // still busy once the finger is up and 0.35 s have passed
    bool homeAfter;       // back at its home
    bool wobblesAfter;    // its hint runs again
    bool nextTouchTakes;  // a touch anywhere takes it up again
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const MissCase& c, std::ostream* os) {
    *os << c.name;
}

class TaskLevelMiss : public ::testing::TestWithParam<MissCase> {};

TEST_P(TaskLevelMiss, ALetGoToolDoesWhatItsStyleSays) {
    const MissCase& c = GetParam();
    Quiet q(c.miss);
    auto& s = q.s;
    QuietLevel* l = q.level;
    s.drag(kHome1, kTarget, 10, 0.2);  // tool 1 done, tool 2 unlocked
    s.wait(0.4);
    ASSERT_EQ(l->toolState(kSecond), State::Ready);

    eng::Node* icon = l->icon(2);
    s.drag(kHome2, kFloor, 10, 0.2);
    s.wait(0.35);
    EXPECT_EQ(l->busy(), c.busyAfter);
    EXPECT_EQ(at(icon, kHome2, 6), c.homeAfter) << icon->position().x << " " << icon->position().y;
    EXPECT_EQ(at(icon, kFloor), !c.homeAfter);
    EXPECT_EQ(rocks(s, icon), c.wobblesAfter);

    double before = s.time();
    s.down({500, 200});
    s.move({510, 210});
    EXPECT_EQ(at(icon, {510, 210}), c.nextTouchTakes);
    s.up({510, 210});
    EXPECT_EQ(harness::countSince(s, before, "sound m_click.mp3"), 0);
    s.wait(0.4);
    // Whichever way it waited, it can still be finished.
    s.drag(icon->position(), kTarget, 10, 0.2);
    s.wait(0.4);
    EXPECT_EQ(l->toolState(kSecond), State::Done);
    EXPECT_FLOAT_EQ(icon->scaleX(), 1.f);  // full size again in the finger
}

INSTANTIATE_TEST_SUITE_P(
    Styles, TaskLevelMiss,
    ::testing::Values(MissCase{"FlyHome", TaskLevel::Miss::FlyHome, false, true, true, false},
                      MissCase{"RestSmall", TaskLevel::Miss::RestSmall, false, true, true, false},
                      MissCase{"StayInHand", TaskLevel::Miss::StayInHand, true, false, false, true}),
    harness::ByName());

// ---- a level of one tool ---------------------------------------------------------------------------------

constexpr eng::Vec2 kChoiceSpot{400, 900};

// How the lone tool's work ends, half a second after it reached its target.
enum class WorkEnds { ShowsTheFinishButton, OffersAChoice, LetsItBeUsedAgain, MovesOnToNothing, NeverEnds };

// One tool (icon 1, dragged onto a target); its work ends the way the test chooses, and the level has
// nothing else of its own.
class LoneToolLevel : public TaskLevel {
public:
    static inline WorkEnds ending = WorkEnds::ShowsTheFinishButton;

    explicit LoneToolLevel(eng::Engine& engine)
        : TaskLevel(engine, {.story = {.card = "sdt_story.jpg", .hold = 0.5_s, .barAfter = 0.1_s}}) {}

    using TaskLevel::addTool;
    using TaskLevel::Tool;

protected:
    bool buildLevel() override {
        target_ = addSprite("sdt_bomb.png", kTarget, 1);
        choice_ = addSprite("sdt_airGas_btn_1.png", kChoiceSpot, 7);
        addToolBar("src_bar.png", {-320, 548}, true);
        addToolIcon("sdt_tool_1.png", kHome1, {-640, 0});
        tool_ =
            addTool({.icon = 1,
                     .home = kHome1,
                     .target = [this] { return target_->boundingBox(); },
                     .effect = [this] { run(seq(eng::wait(0.5_s), eng::call([this] { workEnds(); }))); }});
        return true;
    }

private:
    void workEnds() {
        if (ending == WorkEnds::NeverEnds) return;  // the slip: no finishTool
        if (ending == WorkEnds::LetsItBeUsedAgain) {
            releaseTool(tool_);
            return;
        }
        finishTool(tool_);
        if (ending == WorkEnds::ShowsTheFinishButton) showFinishButton();
        if (ending == WorkEnds::OffersAChoice) offerChoice({choice_});
    }

    eng::Sprite* target_ = nullptr;
    eng::Sprite* choice_ = nullptr;
    ToolId tool_;
};

struct Lone {
    harness::TempFolder folder;
    qa::Session s{harness::options(folder.path(), "Scene_Home")};
    LoneToolLevel* level = nullptr;

    explicit Lone(WorkEnds ending) {
        LoneToolLevel::ending = ending;
        s.frames(1);
        s.engine().director().replaceAll(makeScreen<LoneToolLevel>(s.engine(), "LoneToolLevel"),
                                         eng::Transition::none());
        s.frames(1);
        level = harness::topLayer<LoneToolLevel>(s);
        harness::waitUntil(
            s, [this] { return level->storyOver(); }, 20);
    }
    // The tool onto its target; its work has begun.
    void useTheTool() { s.drag(kHome1, kTarget, 10, 0.2); }
};

// A tool must say where it goes (a target, an area it rubs, or a tap); one that says none of these
// is refused and not added.
struct WayToGo {
    const char* name;
    LoneToolLevel::Tool tool;
    bool refused;
};
void PrintTo(const WayToGo& c, std::ostream* os) {
    *os << c.name;
}

class TaskLevelWayToGo : public ::testing::TestWithParam<WayToGo> {};

TEST_P(TaskLevelWayToGo, IsRequiredOfEveryTool) {
    Lone l(WorkEnds::ShowsTheFinishButton);
    const WayToGo& c = GetParam();
    std::size_t before = l.level->toolStates().size();
    if (c.refused)
        EXPECT_THROW(l.level->addTool(c.tool), std::invalid_argument);
    else
        EXPECT_NO_THROW(l.level->addTool(c.tool));
    EXPECT_EQ(l.level->toolStates().size(), before + (c.refused ? 0 : 1));
}

const auto kSomewhere = [] { return eng::Rect{{300, 300}, {100, 100}}; };
const auto kRubsNothing = [](eng::Vec2) { return false; };

INSTANTIATE_TEST_SUITE_P(
    Tools, TaskLevelWayToGo,
    ::testing::Values(
        WayToGo{"NeitherTargetNorAreaNorTap", {.icon = 1, .home = kHome1}, true},
        WayToGo{"ARubWithoutItsArea", {.icon = 1, .home = kHome1, .rub = kRubsNothing}, true},
        WayToGo{"AnAreaWithNothingRubbingIt", {.icon = 1, .home = kHome1, .area = kSomewhere}, true},
        WayToGo{"ATarget", {.icon = 1, .home = kHome1, .target = kSomewhere}, false},
        WayToGo{
            "ARubAndItsArea", {.icon = 1, .home = kHome1, .rub = kRubsNothing, .area = kSomewhere}, false},
        WayToGo{"ATap", {.icon = 1, .home = kHome1, .tapOnly = true}, false}),
    harness::ByName());

// After the tool's work: what the child may do next, and whether the level is stuck.
struct AfterTheWork {
    const char* name;
    WorkEnds ending;
    const char* next;  // the picture of the next move; nullptr: none
    bool stuck;
};
void PrintTo(const AfterTheWork& c, std::ostream* os) {
    *os << c.name;
}

class TaskLevelAfterTheWork : public ::testing::TestWithParam<AfterTheWork> {};

TEST_P(TaskLevelAfterTheWork, OffersTheNextMoveOrIsStuck) {
    const AfterTheWork& c = GetParam();
    Lone l(c.ending);
    auto& s = l.s;
    TaskLevel* level = l.level;
    // Before: the tool, dragged onto its target.
    std::optional<TaskLevel::NextMove> m = level->nextMove();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tool, "sdt_tool_1.png");
    EXPECT_EQ(m->use, TaskLevel::Use::Drag);
    EXPECT_TRUE(at(s.find("sdt_tool_1.png"), m->from, 6));
    EXPECT_EQ(m->to, s.find("sdt_bomb.png")->boundingBox());
    EXPECT_FALSE(level->stuck());

    l.useTheTool();
    ASSERT_TRUE(level->busy());
    EXPECT_FALSE(level->nextMove()) << "nothing while it works";
    EXPECT_FALSE(level->stuck());

    s.wait(0.6);
    ASSERT_FALSE(level->busy());
    m = level->nextMove();
    EXPECT_EQ(m.has_value(), c.next != nullptr);
    if (m && c.next) {
        EXPECT_EQ(m->tool, c.next);
    }
    EXPECT_EQ(level->stuck(), c.stuck);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TaskLevelAfterTheWork,
    ::testing::Values(
        AfterTheWork{"TheFinishButtonShows", WorkEnds::ShowsTheFinishButton, "c_btn_next.png", false},
        AfterTheWork{"AChoiceIsOffered", WorkEnds::OffersAChoice, "sdt_airGas_btn_1.png", false},
        AfterTheWork{"TheToolMayBeUsedAgain", WorkEnds::LetsItBeUsedAgain, "sdt_tool_1.png", false},
        AfterTheWork{"NothingFollows", WorkEnds::MovesOnToNothing, nullptr, true}),
    harness::ByName());

// A level that leaves the child nothing to do: a debug build stops the game, loudly, once it has stood
// so for 10 s; any other build goes on, the level as it was.
TEST(TaskLevelStuckDeathTest, ADebugBuildStopsALevelLeftWithNothingToDo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#ifdef NDEBUG
    Lone l(WorkEnds::MovesOnToNothing);
    l.useTheTool();
    l.s.wait(11);
    EXPECT_FALSE(l.s.ended());
    EXPECT_TRUE(l.level->stuck());
#else
    auto standStuck = [] {
        Lone l(WorkEnds::MovesOnToNothing);
        l.useTheTool();
        l.s.wait(0.6);
        if (!l.level->stuck()) return;
        l.s.wait(9);
        std::fprintf(stderr, "still going after 9 s\n");
        l.s.wait(1.5);
    };
    EXPECT_DEATH(standStuck(), "still going after 9 s\n(.|\n)*LoneToolLevel: stuck");
#endif
}

// An effect that forgot finishTool keeps the level busy for good: a debug build stops it once the tool
// has worked for 30 s, longer than any tool's own work.
TEST(TaskLevelStuckDeathTest, ADebugBuildStopsAToolWhoseWorkNeverEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#ifdef NDEBUG
    Lone l(WorkEnds::NeverEnds);
    l.useTheTool();
    l.s.wait(31);
    EXPECT_FALSE(l.s.ended());
    EXPECT_TRUE(l.level->busy());
    EXPECT_FALSE(l.level->stuck()) << "busy, so not stuck in the other sense";
#else
    auto workForever = [] {
        Lone l(WorkEnds::NeverEnds);
        l.useTheTool();
        l.s.wait(29);
        if (!l.level->busy()) return;
        std::fprintf(stderr, "still going after 29 s\n");
        l.s.wait(1.5);
    };
    EXPECT_DEATH(workForever(),
                 "still going after 29 s\n(.|\n)*LoneToolLevel: stuck: a tool's work never ended");
#endif
}

}  // namespace
