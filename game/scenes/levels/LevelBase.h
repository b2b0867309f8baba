#pragma once
// What every level screen has, whatever its family (task level, decoration level, mini-game): the
// completion panel and its navigation, play again, the back key in its two styles, and whole
// touches.
//
// A decoration level or the mini-game derives from LevelBase directly and writes its own init():
//
//   bool init() override {
//       listenForTouches();          // every touch: onSceneTouchBegan, its moves, one end
//       buildCompletionPanel();      // hidden above the screen until MyClass::levelComplete
//       ... its own nodes, its story after 1 s ...
//       listenForBackKey();          // the style handed to LevelBase's constructor
//       return true;
//   }
//
// Task levels derive from TaskLevel (TaskLevel.h), which builds all of this in its own init().
#include <memory>
#include <string>

#include "game/common/GameLayer.h"

class LevelBase : public GameLayer {
public:
    // How the level leaves on the back key.
    enum class BackExit {
        LeaveAnimating,  // task levels: the old picture keeps moving during the fade
        StandStill,      // decoration levels: clean-up first, so nothing moves while it fades
    };

    explicit LevelBase(eng::Engine& engine, BackExit backExit = BackExit::LeaveAnimating)
        : GameLayer(engine), backExit_(backExit) {}

    // Every completion-panel button: home, rate us, play again, next, more games.
    void levelComplete(eng::ImageButton* sender);

    // A look from outside (tests, QA).
    eng::Sprite* completionPanel() const { return panel_; }

protected:
    void buildCompletionPanel();
    // Binds the key listener; the back key goes home in the style given at construction.
    void listenForBackKey();
    void onKeyReleased(eng::Key key) override;
    // The back key has just started the way home (the fade follows).
    virtual void onLeavingByBackKey() {}
    // A panel button or the level's own way out is taking the player away: nothing else may start.
    bool leaving() const { return leaving_; }
    void startLeaving() { leaving_ = true; }

    // Play again: a new instance of the same class.
    virtual std::unique_ptr<eng::Scene> recreate();
    // Whether this level is the screen on top (not fading out, not covered by a pushed scene). A
    // timeline that opens another screen checks it: a level keeps animating while it fades out.
    bool onTop() const;

    // ---- whole touches --------------------------------------------------------------------------------
    // A touch is offered first to claimTouch (a task level picks a tool there). A claimed touch's moves
    // and end go to claimedTouchMoved / claimedTouchEnded; any other touch calls onSceneTouchBegan,
    // onSceneTouchMoved for each move and onSceneTouchEnded once. A touch whose end never came (the
    // app went to the background, or a pushed screen took over, in the middle of it) is ended at its
    // last point when the next touch begins.
    virtual bool claimTouch(eng::Vec2) { return false; }
    virtual void claimedTouchMoved(eng::Vec2) {}
    virtual void claimedTouchEnded(eng::Vec2) {}
    virtual void onSceneTouchBegan(eng::Vec2) {}
    virtual void onSceneTouchMoved(eng::Vec2) {}
    virtual void onSceneTouchEnded(eng::Vec2) {}
    // Every touch, whoever it belongs to, before it goes there (a trail that follows the finger).
    virtual void onAnyTouchBegan(eng::Vec2) {}
    virtual void onAnyTouchMoved(eng::Vec2) {}
    virtual void onAnyTouchEnded(eng::Vec2) {}

private:
    bool onTouchBegan(eng::Vec2 p) final;
    void onTouchMoved(eng::Vec2 p) final;
    void onTouchEnded(eng::Vec2 p) final;
    void closeLostTouch();
    std::string sceneName() const;

    const BackExit backExit_;
    bool backGuard_ = false;
    bool leaving_ = false;

    eng::Sprite* panel_ = nullptr;
    eng::Menu* panelMenu_ = nullptr;
    eng::ImageButton* homeButton_ = nullptr;
    eng::ImageButton* rateButton_ = nullptr;
    eng::ImageButton* againButton_ = nullptr;
    eng::ImageButton* nextButton_ = nullptr;
    eng::ImageButton* moreButton_ = nullptr;

    enum class TouchOwner { Nobody, Scene, Claimed };
    TouchOwner touchOwner_ = TouchOwner::Nobody;
    eng::Vec2 lastTouch_;  // where the touch that is down was last seen
};
