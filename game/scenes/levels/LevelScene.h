#pragma once
// The skeleton every story level is built on.
//
// A task level (story card -> tool bar -> tools one at a time -> finish button -> completion panel)
// derives from LevelScene and holds only its own content: constant tables of positions, its nodes
// and its task chain.
//
//   Scene_X::Scene_X(eng::Engine& e) : LevelScene(e) {
//       story_ = {"sx_story.jpg", "m_sx_story_1.mp3", 5_s, usualStoryChain()};
//       finishSpot_ = {100, 118};          // also finishScale_, sparkleSpot_, barStyle_,
//   }                                      // bannerOnFirstTouch_, backExit_
//   bool Scene_X::buildLevel() {           // after the panel and finish button, before the card
//       ...background, props, characters...
//       addToolBar("src_bar.png", {-320, 548}, true);
//       addToolIcon("sx_tool_1.png", kHome[0], {-640, 0});           // one per icon, bar order
//       Tool t;                                                      // one per tool, bar order
//       t.icon = 1; t.drag = brush_; t.home = kHome[0];
//       t.target = [this] { return stain_->boundingBox(); };
//       t.effect = [this] { scrub(); };     // its last callback: finishTool(1); unlockTool(2);
//       addTool(std::move(t));              //   (after the last task: showFinishButton())
//       return true;
//   }
//   void Scene_X::playEnding() { ...own cut-scene..., then rainAndBurst(); }   // optional
//
// LevelScene::init() is the creation routine of a task level and builds, in this order: touch
// listener, "cacheSlot1", completion panel, finish button, the level's own nodes (buildLevel), the
// story card, story() after 1 s, the done sparkle / final burst / final rain, the back key (the
// style in backExit_: a level whose pictures must stand still while it fades out sets
// `backExit_ = BackExit::StandStill;` in its constructor).
// story() runs the card in, narrates, holds, runs the card out and then the level's chain of beats;
// the last beat is usually enterToolBar(), which flies the bar and its icons in one after another
// and then unlocks tool 1 (its icon wobbles).
//
// The skeleton picks, drags and drops the tools: a tool may be picked when nothing is busy, the bar
// has arrived and the tool is unlocked, not active and not done (and its `ready` says yes). Picking
// plays the click, stops the icon's wobble, sets the busy flag, shows the drag sprite and the hint.
// Reaching the target (or tapping a tap-only tool) runs the effect; a tool dropped elsewhere flies
// home in 0.3 s and wobbles again (onToolMissed).
//
// Kinds of tools beyond "drag the icon (or its larger picture) from the bar onto a target":
//  - A piece lying in the scene (rubbish on the floor): icon 0 and `drag` = the piece. It wobbles
//    around `home` when unlocked, stays visible, is picked from its own box and after a miss flies
//    back to `home` and wobbles again.
//        Tool t; t.drag = trash_[k]; t.home = kFloor[k]; t.offset = {0, 20};
//        t.target = [this] { return dropZone_; };  t.effect = [this, k] { binIt(k); };
//  - A tool rubbed over something (a duster, a sponge, a shower): `rub` is asked on every move while
//    it is in hand, with the touch point; true means the work is done and the effect runs, as on
//    reaching a target. fillBar() and strokeSound() are the usual pieces of a stroke;
//    bringToolHome() is the usual start of the effect.
//        t.rub = [this](eng::Vec2 p) {
//            if (!mask_->boundingBox().contains(p)) return false;
//            strokeSound("m_towel.mp3");
//            return fillBar(bar_, progress_, 0.3);
//        };
//        t.effect = [this] { bringToolHome(2, [this] { brush_->setVisible(false); finishTool(2); }); };
//  - A tool with its own hint motion: `t.wobble = wobbleOf({0, 10}, 3, 0.3_s, 0.3_s);` (the
//    standard one, standardWobble(), rocks by 4 degrees in 0.5 s and bobs by 5 in 0.3 s).
//  - A tool that stays in hand when let go outside its target (`staysInHand`): it stays where it
//    was let go, still active and busy, and the next touch anywhere drags it on.
//  - `returned` runs when a missed tool is back home and wobbling (the duster shrinks again).
//
// Touches: every touch goes either to a tool or to the level's own handlers, whole. A touch that
// picks a tool (or takes up a tool that stayed in hand) belongs to that tool: its moves drag it and
// its end drops it, and none of it reaches onSceneTouch*. Every other touch calls onSceneTouchBegan,
// then onSceneTouchMoved for each move and onSceneTouchEnded once, even while a tool's effect runs.
// A touch whose end never came (the app went to the background, or a pushed screen took over, in the
// middle of it) is closed when the next touch begins: a tool still in hand from it is dropped as a
// miss, and a level's own touch gets onSceneTouchEnded at its last point.
// The finish button calls playEnding() once; the panel's buttons navigate (levelComplete).
//
// Decoration levels override init() and use only the pieces they share with task levels:
// listenForTouches() (with onSceneTouch*), buildCompletionPanel(), listenForBackKey(StandStill).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/common/GameLayer.h"

class LevelScene : public GameLayer {
public:
    explicit LevelScene(eng::Engine& engine) : GameLayer(engine) {}

    // The task level's creation routine (decoration levels override it).
    bool init() override;

    // Every completion-panel button: home, rate us, play again, next, more games.
    void levelComplete(eng::ImageButton* sender);
    // The finish button: hides it and plays the level's ending.
    void MenuCloseCallback(eng::ImageButton* sender);

    // A look from outside (tests, QA).
    eng::Sprite* completionPanel() const { return panel_; }
    bool busy() const { return busy_; }
    bool storyOver() const { return storyOver_; }
    bool toolDone(int n) const {
        return n >= 1 && n <= static_cast<int>(tools_.size()) && tools_[n - 1].done;
    }

protected:
    // ---- what a level tells the skeleton (set in its constructor) ------------------------------------
    // One step of the story chain after the card has left: wait, then call.
    struct StoryBeat {
        eng::Duration wait;
        std::function<void()> then;
    };
    struct Story {
        std::string card;              // story picture
        std::string narration;         // played when the card has landed
        eng::Duration hold = 5_s;      // how long the card stays
        std::vector<StoryBeat> chain;  // after the card has left
    };
    // The chain most levels use: 1.4 s, beat 2, 1.6 s, beat 3, 1.6 s, beat 4, 1.6 s, the tool bar entry.
    std::vector<StoryBeat> usualStoryChain(std::function<void()> second = {},
                                           std::function<void()> third = {},
                                           std::function<void()> fourth = {});

    // The hint that a tool is next: endless actions run on the resting tool.
    using WobbleMaker = std::function<eng::ActionPtr()>;
    // Rocks to +degrees and -degrees (turnStep each) and moves by `step` and back (moveStep each),
    // both forever.
    static WobbleMaker wobbleOf(eng::Vec2 step, float degrees, eng::Duration moveStep,
                                eng::Duration turnStep);
    // The usual one: 4 degrees in 0.5 s steps, 5 points up and down in 0.3 s steps.
    static WobbleMaker standardWobble();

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
        eng::Node* hint = nullptr;       // shown on pick, hidden when the target is reached
        std::function<void()> picked;    // the level's own work on pick (a marker shows up)
        std::function<void()> returned;  // the level's own work when a missed tool is back home
        WobbleMaker wobble;              // its own hint motion; empty: standardWobble()
        bool tapOnly = false;
        // Let go outside its target, it stays where it is, still in hand (busy): the next touch,
        // anywhere, takes it up again without a click.
        bool staysInHand = false;
        std::function<bool()> ready;  // an extra condition for picking (optional)
        // Progress (never saved).
        bool unlocked = false, active = false, done = false;
    };

    struct ToolBarStyle {
        eng::Vec2 onScreen{320, 548};
        std::string landingSound = "m_popUp.mp3";
        bool wobbleFirstTool = true;  // false: the entry only sets the story-over flag
    };

    Story story_;
    eng::Vec2 finishSpot_{100, 118};
    float finishScale_ = 1.f;
    eng::Vec2 sparkleSpot_{320, 548};
    ToolBarStyle barStyle_;
    bool bannerOnFirstTouch_ = false;  // "showSlotBT" on the first touch
    enum class BackExit {
        LeaveAnimating,  // task levels: the old picture keeps moving during the fade
        StandStill,      // decoration levels: clean-up first
    };
    BackExit backExit_ = BackExit::LeaveAnimating;  // the back-key style init() installs

    // ---- the level's own content ----------------------------------------------------------------------
    virtual bool buildLevel() { return true; }
    // The finish button was pressed; the default is the common ending.
    virtual void playEnding() { rainAndBurst(); }
    // Touches that picked no tool: each gets its began, its moves and its end.
    virtual void onSceneTouchBegan(eng::Vec2) {}
    virtual void onSceneTouchMoved(eng::Vec2) {}
    virtual void onSceneTouchEnded(eng::Vec2) {}
    // A dragged tool let go outside its target (or lost with its touch); the default flies it home
    // and wobbles it again.
    virtual void onToolMissed(int tool) { returnToolHome(tool); }
    // Play again: a new instance of the same class.
    virtual std::unique_ptr<eng::Scene> recreate();

    // ---- pieces every level (task or decoration) uses ------------------------------------------------
    void buildCompletionPanel();
    void listenForBackKey(BackExit exit);
    void onKeyReleased(eng::Key key) override;
    // The touch handlers: a touch left over from before is closed, the first-touch message, then the
    // tool pattern or the level's own handlers.
    bool onTouchBegan(eng::Vec2 p) override;
    void onTouchMoved(eng::Vec2 p) override;
    void onTouchEnded(eng::Vec2 p) override;

    // ---- story ----------------------------------------------------------------------------------------
    eng::Sprite* addStoryCard(const std::string& picture);
    virtual void story();

    // ---- tool bar ---------------------------------------------------------------------------------------
    eng::Sprite* addToolBar(const std::string& picture, eng::Vec2 offScreen, bool mirrored = false,
                            int z = 2);
    // An icon waits off screen at home + away and flies to home when the bar enters.
    eng::Sprite* addToolIcon(const std::string& picture, eng::Vec2 home, eng::Vec2 away, int z = 7);
    // Throws std::invalid_argument for a piece without a picture (icon 0 and no drag sprite).
    int addTool(Tool tool);
    Tool& tool(int n) { return tools_.at(static_cast<std::size_t>(n - 1)); }
    eng::Sprite* icon(int n) const { return icons_.at(static_cast<std::size_t>(n - 1)); }
    eng::Vec2 iconHome(int n) const { return iconHomes_.at(static_cast<std::size_t>(n - 1)); }
    int iconCount() const { return static_cast<int>(icons_.size()); }
    // The bar slides in, then the icons one after another; at the end toolBarArrived().
    void enterToolBar();
    virtual void toolBarArrived();
    // The way out: every icon, 0.3 s apart, lands at its home + away (wobbles stopped first).
    eng::ActionPtr iconsLeave(int& counter, eng::Vec2 away, const std::string& sound);

    // ---- tool progress ------------------------------------------------------------------------------------
    void unlockTool(int n);      // may be picked; its icon wobbles
    void finishTool(int n);      // done, nothing busy any more
    void releaseTool(int n);     // not active, nothing busy (a tap tool that can be used again)
    void returnToolHome(int n);  // back to its home in 0.3 s, then wobbling again
    // The dragged picture flies home in 0.3 s, then `then` runs (a finished rubbing tool: hide it,
    // finishTool, unlock the next one).
    void bringToolHome(int n, std::function<void()> then);
    void setBusy(bool b) { busy_ = b; }
    void showFinishButton();
    // Whether this level is the screen on top (not fading out, not covered by a pushed scene). A
    // timeline that opens another screen checks it: a task level keeps animating while it fades out.
    bool onTop() const;

    // ---- motion -------------------------------------------------------------------------------------------
    // The hint that a tool is next: a slight rock and bob around its home, forever (the standard
    // wobble unless another is given).
    void wobble(eng::Node* node, eng::Vec2 home, const WobbleMaker& how = {});
    void stopWobble(eng::Node* node);
    // Down 30 and up again in 0.1 s steps.
    static eng::ActionPtr bounce();
    // Moves to `to` in 0.4 s, plays the landing sound, bounces.
    eng::ActionPtr landAt(eng::Vec2 to, const std::string& sound);
    // One step of a staggered sequence: adds 1 to the counter and lands that node at its spot.
    eng::ActionPtr nextLanding(int& counter, std::vector<eng::Node*> nodes, std::vector<eng::Vec2> spots,
                               const std::string& sound);
    // All steps of a staggered sequence, `gap` apart: one callback serves every step.
    eng::ActionPtr staggered(int& counter, std::vector<eng::Node*> nodes, std::vector<eng::Vec2> spots,
                             const std::string& sound, eng::Duration gap = 0.3_s);
    // Bobs forever by (0, ±dy) in 0.3 s steps (hint hands).
    static void bob(eng::Node* node, float dy);
    // Puts a bobbing node somewhere else; its bob goes on around the new spot.
    static void moveBobbing(eng::Node* node, eng::Vec2 to, float dy);

    // ---- rubbing ------------------------------------------------------------------------------------------
    // The rubbing sound, paced over the whole level: the stroke count goes up by 2 per counted
    // stroke and the sound plays when it is a multiple of 30 (the 1st, 16th, 31st ... stroke).
    void strokeSound(const std::string& sound);
    int strokes() const { return strokes_; }
    // One stroke on a progress bar: the bar shows the progress so far, then `step` is added (in
    // double precision). True once it has reached 100: then progress and the bar are at 100.
    static bool fillBar(eng::ProgressBar* bar, float& progress, double step);

    // ---- ending -------------------------------------------------------------------------------------------
    // The common ending: final rain, 0.8 s later the completion sequence.
    void rainAndBurst();

    // ---- nodes the skeleton owns --------------------------------------------------------------------------
    eng::Sprite* panel_ = nullptr;
    eng::Menu* panelMenu_ = nullptr;
    eng::ImageButton* homeButton_ = nullptr;
    eng::ImageButton* rateButton_ = nullptr;
    eng::ImageButton* againButton_ = nullptr;
    eng::ImageButton* nextButton_ = nullptr;
    eng::ImageButton* moreButton_ = nullptr;
    eng::Menu* finishMenu_ = nullptr;
    eng::ImageButton* finishButton_ = nullptr;
    eng::Sprite* storyCard_ = nullptr;
    eng::Sprite* toolBar_ = nullptr;
    eng::ParticleSystem* doneSparkle_ = nullptr;
    eng::ParticleSystem* finalBurst_ = nullptr;
    eng::ParticleSystem* finalRain_ = nullptr;

    // ---- flags --------------------------------------------------------------------------------------------
    bool busy_ = false;
    bool storyOver_ = false;
    bool firstTouch_ = false;
    bool backGuard_ = false;
    bool finishing_ = false;
    bool leaving_ = false;

private:
    // Who the touch that is down belongs to.
    enum class TouchOwner { Nobody, Scene, Tool };

    void buildFinishButton();
    void buildEndingParticles();
    int pickTool(eng::Vec2 p);  // the tool picked (1-based), 0: none
    int toolInHand() const;     // a tool that stayed in hand after its last touch, 0: none
    void dragTool(int n, eng::Vec2 p);
    void dropTool(int n);
    void closeLostTouch();
    eng::Node* dragged(const Tool& t) const { return t.drag ? t.drag : icon(t.icon); }
    // The node that rests and wobbles while the tool waits: its icon, or the piece itself.
    eng::Node* resting(const Tool& t) const { return t.icon == 0 ? t.drag : icon(t.icon); }
    eng::Vec2 restingSpot(const Tool& t) const { return t.icon == 0 ? t.home : iconHome(t.icon); }
    void wobbleTool(const Tool& t) { wobble(resting(t), restingSpot(t), t.wobble); }
    bool mayPick(const Tool& t) const;
    std::string sceneName() const;

    std::vector<eng::Sprite*> icons_;
    std::vector<eng::Vec2> iconHomes_;
    std::vector<Tool> tools_;
    TouchOwner touchOwner_ = TouchOwner::Nobody;
    int touchTool_ = 0;     // the tool the touch belongs to (1-based)
    eng::Vec2 lastTouch_;   // where the level's own touch was last seen
    int iconCounter_ = -1;  // staggered entry of the icons
    int strokes_ = 0;
};
