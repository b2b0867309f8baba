#pragma once
// The task level: story card -> tool bar -> tools one at a time -> finish button -> completion panel.
// A level derives from TaskLevel and holds only its own content: constant tables of positions, its
// nodes and its task chain. Level 1 (Scene_Disturb_Teacher) is the example to copy.
//
//   Scene_X::Scene_X(eng::Engine& e) : TaskLevel(e) {
//       story_ = {"sx_story.jpg", "m_sx_story_1.mp3", 5_s, usualStoryChain()};
//       finishSpot_ = {100, 118};          // also finishScale_, sparkleSpot_, bar_, bannerOnFirstTouch_,
//   }                                      // backExit_
//   bool Scene_X::buildLevel() {           // after the panel and finish button, before the card
//       ...background, props, characters...
//       addToolBar("src_bar.png", {-320, 548}, true);
//       addToolIcon("sx_tool_1.png", kHome[0], {-640, 0});          // one per icon, bar order
//       addTool({.icon = 1, .drag = brush_, .home = kHome[0],       // one per tool, bar order
//                .target = [this] { return stain_->boundingBox(); },
//                .effect = [this] { scrub(); }});   // its last callback: finishTool(1); unlockWithHint(2);
//       return true;                                 //   (after the last task: showFinishButton())
//   }
//   void Scene_X::playEnding() { ...own cut-scene..., then rainAndBurst(); }   // optional
//
// TaskLevel::init() is the creation routine and builds, in this order: touch listener, "cacheSlot1",
// completion panel, finish button, the level's own nodes (buildLevel), the story card, story() after
// 1 s, the done sparkle / final burst / final rain, the back key.
// story() runs the usual intro (StoryCard.h: card in, narration, hold, card out, the chain of beats);
// a level with another intro overrides it and builds it from the card's blocks. The last beat is
// usually enterToolBar(), which flies the bar and its icons in one after another; then tool 1 is
// unlocked, and hinted (its icon wobbles) unless bar_.hintFirstTool is false.
//
// Tools. Each has one state: Locked (not its turn), Ready (may be picked), InHand (dragged),
// Working (its effect runs), Done. Unlocking and hinting are separate: unlock(n) lets it be picked,
// hint(n) makes its resting picture wobble (the tool's own wobble or the standard one); most levels
// do both at once with unlockWithHint(n). A tool may be picked when nothing is busy, the bar has
// arrived and it is Ready (and its `ready` says yes): the click, its hint stops, the busy flag, the
// drag sprite shown over the icon, the hint hand. Reaching the target (or `rub` saying the work is
// done, or tapping a tap-only tool) runs its effect; the effect ends in finishTool(n) (or
// releaseTool(n) for a tap tool that can be used again), unlocks the next tool, or shows the finish
// button after the last task.
//
// What happens to a tool let go outside its target is one choice per tool (`miss`):
//  - FlyHome: the picture flies home in 0.3 s; a separate drag sprite hides again, a piece lying in
//    the scene stays; the busy flag clears and the resting picture wobbles again.
//  - RestSmall: the dragged picture flies home in 0.3 s and stays there, visible at scale 0.7, wobbling
//    itself; picked again, it keeps that wobble (a shower, an ice bag, a duster).
//  - StayInHand: it stays where it was let go, still in hand (busy): the next touch, anywhere, takes it
//    up again without a click.
// `returned` runs when a FlyHome or RestSmall tool is back home.
//
// Kinds of tools beyond "drag the icon (or its larger picture) from the bar onto a target":
//  - A piece lying in the scene (rubbish on the floor): icon 0 and `drag` = the piece; `home` is its
//    spot. It is picked from its own box.
//  - A tool rubbed over something (a duster, a sponge, a shower): `rub` is asked on every move while
//    it is in hand, with the touch point; true means the work is done. The pieces beside this class
//    (RubbedStains, ProgressMeter) and strokeSound() are the usual parts of a stroke; bringToolHome()
//    is the usual start of the effect.
//  - A tapped tool (`tapOnly`): its effect runs on the tap.
//
// Touches: every touch goes either to a tool or to the level's own handlers, whole (LevelBase.h). A
// touch that picks a tool (or takes up a tool that stayed in hand) belongs to that tool; every other
// touch calls onSceneTouchBegan, its moves and its end, even while a tool's effect runs.
// The finish button calls playEnding() once; the panel's buttons navigate (levelComplete).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/scenes/levels/LevelBase.h"
#include "game/scenes/levels/pieces/LevelMoves.h"
#include "game/scenes/levels/pieces/StoryCard.h"

class TaskLevel : public LevelBase {
public:
    explicit TaskLevel(eng::Engine& engine) : LevelBase(engine) {}

    // The task level's creation routine.
    bool init() final;

    // The finish button: hides it and plays the level's ending.
    void MenuCloseCallback(eng::ImageButton* sender);

    enum class ToolState { Locked, Ready, InHand, Working, Done };
    enum class Miss { FlyHome, RestSmall, StayInHand };

    // A look from outside (tests, QA).
    bool busy() const { return busy_; }
    bool storyOver() const { return storyOver_; }
    ToolState toolState(int n) const;
    bool toolDone(int n) const { return toolState(n) == ToolState::Done; }
    // Every tool's state, in the order they were added.
    std::vector<ToolState> toolStates() const;

protected:
    // ---- what a level tells the skeleton (set in its constructor) ------------------------------------
    struct Story {
        std::string card;                    // story picture; empty: the level has no card
        std::string narration;               // played when the card has landed
        eng::Duration hold = 5_s;            // how long the card stays
        std::vector<StoryCard::Beat> chain;  // after the card has left
        std::string caption;                 // a caption picture inside the card (optional)
        eng::Vec2 captionSpot;               // where it sits in the card
    };
    // The chain most levels use: 1.4 s, beat 2, 1.6 s, beat 3, 1.6 s, beat 4, 1.6 s, the tool bar entry.
    std::vector<StoryCard::Beat> usualStoryChain(std::function<void()> second = {},
                                                 std::function<void()> third = {},
                                                 std::function<void()> fourth = {});

    // The hint that a tool is next: endless actions run on the resting tool.
    using WobbleMaker = std::function<eng::ActionPtr()>;
    // moves::wobble as a maker, for a tool's own hint motion.
    static WobbleMaker wobbleOf(eng::Vec2 step, float degrees, eng::Duration moveStep,
                                eng::Duration turnStep);

    // One tool. Tools are numbered from 1 in the order they are added.
    struct Tool {
        // Icon number (1-based) it belongs to; several tools may share one. 0: a piece lying in the
        // scene, not in the bar; `drag` is then the piece itself and must be set.
        int icon = 0;
        eng::Sprite* drag = nullptr;        // picture that follows the finger; nullptr: the icon itself
        eng::Vec2 home;                     // where it rests (in the bar, or the piece's spot) and returns to
        eng::Vec2 offset;                   // added to the finger while dragging
        std::function<eng::Rect()> target;  // asked on every move; the effect runs when the finger enters
        // Asked first on every move while the tool is in hand, with the touch point: the level rubs
        // whatever lies under it. True: the work is done, the effect runs as on reaching the target.
        std::function<bool(eng::Vec2)> rub;
        std::function<void()> effect;    // runs on reaching the target (tap-only tools: on the tap)
        eng::Node* hint = nullptr;       // a hint hand: shown on pick, hidden when the target is reached
        std::function<void()> picked;    // the level's own work on pick (a marker shows up)
        std::function<void()> returned;  // the level's own work when a missed tool is back home
        WobbleMaker wobble;              // its own hint motion; empty: moves::standardWobble()
        bool tapOnly = false;
        Miss miss = Miss::FlyHome;
        std::function<bool()> ready;  // an extra condition for picking (optional)
        ToolState state = ToolState::Locked;
    };

    struct ToolBar {
        eng::Vec2 onScreen{320, 548};
        std::string landingSound = "m_popUp.mp3";
        bool hintFirstTool = true;  // false: tool 1 is unlocked without a wobble
    };

    Story story_;
    eng::Vec2 finishSpot_{100, 118};
    float finishScale_ = 1.f;
    eng::Vec2 sparkleSpot_{320, 548};
    ToolBar bar_;
    bool bannerOnFirstTouch_ = false;  // "showSlotBT" on the first touch
    bool cacheSlotAtCreation_ = true;  // "cacheSlot1" during creation (the dinner sends none)

    // ---- the level's own content ----------------------------------------------------------------------
    virtual bool buildLevel() { return true; }
    // The intro; the default is the usual one from story_.
    virtual void story();
    // The finish button was pressed; the default is the common ending.
    virtual void playEnding() { rainAndBurst(); }
    // A dragged tool let go outside its target (or lost with its touch); the default does what its
    // `miss` says.
    virtual void onToolMissed(int tool);

    // ---- tool bar ---------------------------------------------------------------------------------------
    eng::Sprite* addToolBar(const std::string& picture, eng::Vec2 offScreen, bool mirrored = false,
                            int z = 2);
    // An icon waits off screen at home + away and flies to home when the bar enters.
    eng::Sprite* addToolIcon(const std::string& picture, eng::Vec2 home, eng::Vec2 away, int z = 7);
    // Throws std::invalid_argument for a piece without a picture (icon 0 and no drag sprite).
    int addTool(Tool tool);
    Tool& tool(int n) { return tools_.at(static_cast<std::size_t>(n - 1)); }
    const Tool& tool(int n) const { return tools_.at(static_cast<std::size_t>(n - 1)); }
    int toolCount() const { return static_cast<int>(tools_.size()); }
    eng::Sprite* icon(int n) const { return icons_.at(static_cast<std::size_t>(n - 1)); }
    eng::Vec2 iconHome(int n) const { return iconHomes_.at(static_cast<std::size_t>(n - 1)); }
    int iconCount() const { return static_cast<int>(icons_.size()); }
    // The bar slides in, then the icons one after another; at the end toolBarArrived().
    void enterToolBar();
    virtual void toolBarArrived();
    // The way out: every icon, 0.3 s apart, lands at its home + away (wobbles stopped first).
    eng::ActionPtr iconsLeave(int& counter, eng::Vec2 away, const std::string& sound);

    // ---- tool progress ------------------------------------------------------------------------------------
    void unlock(int n);          // may be picked (when it is not done)
    void hint(int n);            // its resting picture wobbles: it is next
    void unlockWithHint(int n);  // both
    void finishTool(int n);      // done, nothing busy any more
    void releaseTool(int n);     // ready again, nothing busy (a tap tool that can be used again)
    // The dragged picture flies home in 0.3 s, then `then` runs (a finished rubbing tool: hide it,
    // finishTool, unlock the next one).
    void bringToolHome(int n, std::function<void()> then);
    void setBusy(bool b) { busy_ = b; }
    void showFinishButton();

    // ---- motion -------------------------------------------------------------------------------------------
    // A hint motion on any node, around `home` (the standard wobble unless another is given). Started
    // before the tool bar has arrived it wobbles from where the node is, so an icon still flying in is
    // not snapped home.
    void wobble(eng::Node* node, eng::Vec2 home, const WobbleMaker& how = {});
    void stopWobble(eng::Node* node);
    // moves::landAt with a landing sound.
    eng::ActionPtr landAt(eng::Vec2 to, const std::string& sound);
    // moves::staggered with a landing sound.
    eng::ActionPtr staggered(int& counter, std::vector<eng::Node*> nodes, std::vector<eng::Vec2> spots,
                             const std::string& sound, eng::Duration gap = 0.3_s);
    // Puts a bobbing node somewhere else; its bob goes on around the new spot.
    static void moveBobbing(eng::Node* node, eng::Vec2 to, float dy);

    // ---- rubbing ------------------------------------------------------------------------------------------
    // The rubbing sound, paced over the whole level: the stroke count goes up by 2 per counted
    // stroke and the sound plays when it is a multiple of 30 (the 1st, 16th, 31st ... stroke).
    void strokeSound(const std::string& sound);
    int strokes() const { return strokes_; }

    // ---- ending -------------------------------------------------------------------------------------------
    // The common ending: final rain, 0.8 s later the completion sequence.
    void rainAndBurst();

    // ---- nodes the skeleton owns --------------------------------------------------------------------------
    std::optional<StoryCard> storyCard_;
    eng::Menu* finishMenu_ = nullptr;
    eng::ImageButton* finishButton_ = nullptr;
    eng::Sprite* toolBar_ = nullptr;
    eng::ParticleSystem* doneSparkle_ = nullptr;
    eng::ParticleSystem* finalBurst_ = nullptr;
    eng::ParticleSystem* finalRain_ = nullptr;

    bool busy_ = false;
    bool storyOver_ = false;
    bool firstTouch_ = false;
    bool finishing_ = false;

private:
    void buildFinishButton();
    void buildEndingParticles();
    bool claimTouch(eng::Vec2 p) override;
    void claimedTouchMoved(eng::Vec2 p) override;
    void claimedTouchEnded(eng::Vec2 p) override;
    int pickTool(eng::Vec2 p);  // the tool picked (1-based), 0: none
    std::vector<int> toolsFrontToBack();
    void takeUp(Tool& t);
    int toolInHand() const;  // a tool that stayed in hand after its last touch, 0: none
    void dragTool(int n, eng::Vec2 p);
    void dropTool(int n);
    void flyHome(int n);
    void restSmall(int n);
    eng::Node* dragged(const Tool& t) const { return t.drag ? t.drag : icon(t.icon); }
    // The node that rests and wobbles while the tool waits: its icon, or the piece itself.
    eng::Node* resting(const Tool& t) const { return t.icon == 0 ? t.drag : icon(t.icon); }
    eng::Vec2 restingSpot(const Tool& t) const { return t.icon == 0 ? t.home : iconHome(t.icon); }
    bool mayPick(const Tool& t) const;

    std::vector<eng::Sprite*> icons_;
    std::vector<eng::Vec2> iconHomes_;
    std::vector<Tool> tools_;
    int touchTool_ = 0;     // the tool the touch that is down belongs to (1-based)
    int iconCounter_ = -1;  // staggered entry of the icons
    int strokes_ = 0;
};
