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
//   }                                      // bannerOnFirstTouch_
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
// story card, story() after 1 s, the done sparkle / final burst / final rain, the back key.
// story() runs the card in, narrates, holds, runs the card out and then the level's chain of beats;
// the last beat is usually enterToolBar(), which flies the bar and its icons in one after another
// and then unlocks tool 1 (its icon wobbles).
//
// The skeleton picks, drags and drops the tools: a tool may be picked when nothing is busy, the bar
// has arrived and the tool is unlocked, not active and not done (and its `ready` says yes). Picking
// plays the click, stops the icon's wobble, sets the busy flag, shows the drag sprite and the hint.
// Reaching the target (or tapping a tap-only tool) runs the effect; a tool dropped elsewhere flies
// home in 0.3 s and wobbles again. Touches that pick no tool go to onSceneTouchBegan/Moved/Ended.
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

    // One tool of the bar. Tools are numbered from 1 in the order they are added.
    struct Tool {
        int icon = 0;                 // icon number (1-based) it belongs to; several tools may share one
        eng::Sprite* drag = nullptr;  // picture that follows the finger; nullptr: the icon itself
        eng::Vec2 home;               // where it rests in the bar and returns to
        eng::Vec2 offset;             // added to the finger while dragging
        std::function<eng::Rect()> target;  // asked on every move; the effect runs when the finger enters
        std::function<void()> effect;       // runs on reaching the target (tap-only tools: on the tap)
        eng::Node* hint = nullptr;          // shown on pick, hidden when the target is reached
        std::function<void()> picked;       // the level's own work on pick (a marker shows up)
        bool tapOnly = false;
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

    // ---- the level's own content ----------------------------------------------------------------------
    virtual bool buildLevel() { return true; }
    // The finish button was pressed; the default is the common ending.
    virtual void playEnding() { rainAndBurst(); }
    // Touches that picked no tool.
    virtual void onSceneTouchBegan(eng::Vec2) {}
    virtual void onSceneTouchMoved(eng::Vec2) {}
    virtual void onSceneTouchEnded(eng::Vec2) {}
    // A dragged tool let go outside its target; the default flies it home and wobbles its icon again.
    virtual void onToolMissed(int tool) { returnToolHome(tool); }
    // Play again: a new instance of the same class.
    virtual std::unique_ptr<eng::Scene> recreate();

    // ---- pieces every level (task or decoration) uses ------------------------------------------------
    void buildCompletionPanel();
    enum class BackExit {
        LeaveAnimating,  // task levels: the old picture keeps moving during the fade
        StandStill,      // decoration levels: clean-up first
    };
    void listenForBackKey(BackExit exit);
    void onKeyReleased(eng::Key key) override;
    // The touch handlers: first-touch message, then the tool pattern, then the level's own handlers.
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
    void setBusy(bool b) { busy_ = b; }
    void showFinishButton();
    // Whether this level is the screen on top (not fading out, not covered by a pushed scene). A
    // timeline that opens another screen checks it: a task level keeps animating while it fades out.
    bool onTop() const;

    // ---- motion -------------------------------------------------------------------------------------------
    // The hint that a tool is next: a slight rock and bob around its home, forever.
    void wobble(eng::Node* node, eng::Vec2 home);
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
    void buildFinishButton();
    void buildEndingParticles();
    bool pickTool(eng::Vec2 p);
    eng::Node* dragged(const Tool& t) const { return t.drag ? t.drag : icon(t.icon); }
    bool mayPick(const Tool& t) const;
    std::string sceneName() const;

    std::vector<eng::Sprite*> icons_;
    std::vector<eng::Vec2> iconHomes_;
    std::vector<Tool> tools_;
    int activeTool_ = 0;    // 1-based; 0: none
    int iconCounter_ = -1;  // staggered entry of the icons
    BackExit backExit_ = BackExit::LeaveAnimating;
};
