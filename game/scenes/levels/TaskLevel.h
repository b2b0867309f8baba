#pragma once
// The task level: story card -> tool bar -> tools one at a time -> finish button -> completion panel.
// A level derives from TaskLevel and holds only its own content: constant tables of positions, its
// nodes and its task chain. Level 1 (Scene_Disturb_Teacher) is the example to copy.
//
//   Scene_X::Scene_X(eng::Engine& e)
//       : TaskLevel(e, {.story = {.card = "sx_story.jpg", .narration = "m_sx_story_1.mp3",
//                                 .beats = usualBeats()},
//                       .finish = {.spot = {100, 118}}}) {}
//   bool Scene_X::buildLevel() {           // after the panel and finish button, before the card
//       ...background, props, characters...
//       addToolBar("src_bar.png", {-320, 548}, true);
//       addToolIcon("sx_tool_1.png", kHome[0], {-640, 0});          // one per icon, bar order
//       brushTool_ = addTool({.icon = 1, .drag = brush_, .home = kHome[0],  // one per tool, bar order
//                             .target = [this] { return stain_->boundingBox(); },
//                             .effect = [this] { scrub(); }});
//       return true;
//   }
//   void Scene_X::scrub() { ...its timeline..., then finishTool(brushTool_); unlockWithHint(next_); }
//   void Scene_X::playEnding() { ...own cut-scene..., then rainAndBurst(); }   // optional
//
// Everything a level tells the skeleton is its Setup, handed over at construction: there is nothing
// to set later. TaskLevel::init() is the creation routine and builds, in this order: touch listener,
// "cacheSlot1", completion panel, finish button, the level's own nodes (buildLevel), the story card,
// story() after 1 s, the done sparkle / final burst / final rain, the back key, the stuck watch (debug
// builds) and the idle hand (game/common/IdleHint, fed by nextMove()).
// story() runs the usual intro (StoryCard.h: card in, narration, hold, card out, the beats, and
// `barAfter` after the last beat the entry of the tool bar); a level with another intro overrides it
// and builds it from the card's blocks, calling enterToolBar() itself. The entry flies the bar and its
// icons in one after another; then the first tool is unlocked, and hinted (its icon wobbles) unless
// the bar's hintFirstTool is false.
//
// Tools. addTool returns the level's name for the tool (a ToolId); the level keeps it as a member and
// says what happens to the tool through it. Each tool has one state: Locked (not its turn), Ready (may
// be picked), InHand (dragged), Working (its effect runs), Done. Unlocking and hinting are separate:
// unlock(t) lets it be picked, hint(t) makes its resting picture wobble (the tool's own wobble or the
// standard one); most levels do both at once with unlockWithHint(t). A tool may be picked when nothing
// is busy, the bar has arrived and it is Ready (and its `ready` says yes): the click, its hint stops,
// the busy flag, the drag sprite shown over the icon, the hint hand. Reaching the target (or `rub`
// saying the work is done, or tapping a tap-only tool) runs its effect; the effect ends in
// finishTool(t) (or releaseTool(t) for a tap tool that can be used again), then unlocks the next tool,
// offers a choice, or shows the finish button after the last task.
// A level that forgets that ending would leave the child with nothing to do: debug builds stop the
// game, loudly, when a level has stood for 10 s with its story told, nothing busy, no tool to take, no
// choice offered and no finish button (stuck()), or when a tool's work has not ended after 30 s.
//
// Every tool says where it goes, as data (nextMove() reads it for hints): a dragged tool its `target`
// (the effect runs when the finger enters it), a rubbing tool the `area` it rubs, a tap-only tool
// itself. addTool throws std::invalid_argument for a tool that says none of these.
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
// Choices: a step where the child picks one of several buttons of the level's own (a dress, a
// cushion) is offered with offerChoice(buttons); the level's own touch handler takes the tap.
//
// Touches: every touch goes either to a tool or to the level's own handlers, whole (LevelBase.h). A
// touch that picks a tool (or takes up a tool that stayed in hand) belongs to that tool; every other
// touch calls onSceneTouchBegan, its moves and its end, even while a tool's effect runs.
// The finish button calls playEnding() once; the panel's buttons navigate (levelComplete).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/common/IdleHint.h"
#include "game/scenes/levels/LevelBase.h"
#include "game/scenes/levels/pieces/LevelMoves.h"
#include "game/scenes/levels/pieces/StoryCard.h"

class TaskLevel : public LevelBase {
public:
    // ---- what a level tells the skeleton, once, at construction ---------------------------------------
    struct Story {
        std::string card;                    // story picture; empty: the level has no card
        std::string narration;               // played when the card has landed
        eng::Duration hold = 5_s;            // how long the card stays
        std::vector<StoryCard::Beat> beats;  // after the card has left
        eng::Duration barAfter = 1.6_s;      // after the last beat, the tool bar enters
        std::string caption;                 // a caption picture inside the card (optional)
        eng::Vec2 captionSpot;               // where it sits in the card
    };
    struct ToolBar {
        eng::Vec2 onScreen{320, 548};
        std::string landingSound = "m_popUp.mp3";
        bool hintFirstTool = true;  // false: tool 1 is unlocked without a wobble
    };
    // How the level ends.
    enum class Ending {
        // The finish button, pressed, plays playEnding() (the common ending, unless the level has a
        // cut-scene before it) and the completion panel follows.
        Usual,
        // The level has its own steps behind its finish buttons (the dinner's two: the salads go, then
        // its own completion): every press goes to finishPressed().
        LevelsOwn,
    };
    struct Finish {
        eng::Vec2 spot{100, 118};
        float scale = 1.f;
        int buttons = 1;  // all at `spot`, hidden until the level shows them
        int z = 25;
        Ending ending = Ending::Usual;
    };
    struct Setup {
        Story story;
        Finish finish;
        eng::Vec2 sparkleSpot{320, 548};  // where the done sparkle starts
        ToolBar bar;
        bool bannerOnFirstTouch = false;  // "showSlotBT" on the first touch
        bool cacheSlotAtCreation = true;  // "cacheSlot1" during creation (the dinner sends none)
        BackExit backExit = BackExit::LeaveAnimating;
    };

    TaskLevel(eng::Engine& engine, Setup setup);

    // The task level's creation routine.
    bool init() final;

    // A finish button was pressed: the usual ending hides it and plays the level's ending once.
    void MenuCloseCallback(eng::ImageButton* sender);

    enum class ToolState { Locked, Ready, InHand, Working, Done };
    enum class Miss { FlyHome, RestSmall, StayInHand };

    // A tool, as addTool names it. A default one names no tool.
    class ToolId {
    public:
        ToolId() = default;
        bool operator==(const ToolId&) const = default;

    private:
        friend class TaskLevel;
        explicit ToolId(int index) : index_(index) {}
        int index_ = -1;
    };

    // How the child uses a tool, and so what its hint shows.
    enum class Use { Drag, Rub, Tap };
    // The next thing the child can do: take `tool` (the picture it shows) from `from` and drag it
    // into `to`, rub it over `to`, or tap at `from` (a tap tool, a choice, the finish button).
    struct NextMove {
        std::string tool;
        Use use = Use::Tap;
        eng::Vec2 from;
        eng::Rect to;
        eng::Rect box;  // the thing to take, where it rests
    };

    // ---- a look from outside (tests, QA, hints) ------------------------------------------------------
    bool busy() const { return busy_; }
    bool storyOver() const { return storyOver_; }
    // A tool by the name of its picture (its drag sprite's, or its icon's), as it was when added; the
    // first tool of that name. Locked for a name no tool has.
    ToolState toolState(const std::string& picture) const;
    bool toolDone(const std::string& picture) const { return toolState(picture) == ToolState::Done; }
    // Every tool's state, in the order they were added.
    std::vector<ToolState> toolStates() const;
    // What the child could do now, in the order the level's tasks come: the first tool on screen that
    // may be picked and was never used, else the finish button, else the first button of an offered
    // choice, else a tool that can be used again (level 1's note board). None while the story runs,
    // something is busy or the level is finishing.
    std::optional<NextMove> nextMove() const;
    // Story told, nothing busy, not finishing, and yet no tool to take, no choice and no finish button.
    bool stuck() const;
    // Finish button k (from 0; most levels have one).
    eng::ImageButton* finishButton(int k = 0) const { return finishButtons_.at(static_cast<std::size_t>(k)); }

protected:
    // The usual beats after the card: 1.4 s, beat 2, 1.6 s, beat 3, 1.6 s, beat 4 (the tool bar
    // follows 1.6 s later).
    static std::vector<StoryCard::Beat> usualBeats(std::function<void()> second = {},
                                                   std::function<void()> third = {},
                                                   std::function<void()> fourth = {});

    // The hint that a tool is next: endless actions run on the resting tool.
    using WobbleMaker = std::function<eng::ActionPtr()>;
    // moves::wobble as a maker, for a tool's own hint motion.
    static WobbleMaker wobbleOf(eng::Vec2 step, float degrees, eng::Duration moveStep,
                                eng::Duration turnStep);

    // One tool, as the level describes it.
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
        std::function<eng::Rect()> area;  // where a rubbing tool does its work (what `rub` rubs)
        std::function<void()> effect;     // runs on reaching the target (tap-only tools: on the tap)
        eng::Node* hint = nullptr;        // a hint hand: shown on pick, hidden when the target is reached
        std::function<void()> picked;     // the level's own work on pick (a marker shows up)
        std::function<void()> returned;   // the level's own work when a missed tool is back home
        WobbleMaker wobble;               // its own hint motion; empty: moves::standardWobble()
        bool tapOnly = false;
        Miss miss = Miss::FlyHome;
        std::function<bool()> ready;  // an extra condition for picking (optional)
    };

    // ---- the level's own content ----------------------------------------------------------------------
    virtual bool buildLevel() { return true; }
    // The intro; the default is the usual one from the setup's story.
    virtual void story();
    // The card of the setup's story (a level with its own intro runs its blocks).
    StoryCard& storyCard() { return *storyCard_; }
    // The finish button was pressed; the default is the common ending.
    virtual void playEnding() { rainAndBurst(); }
    // Ending::LevelsOwn: finish button `k` (from 0) was pressed.
    virtual void finishPressed(int) {}
    // A dragged tool let go outside its target (or lost with its touch); the default does what its
    // `miss` says.
    virtual void onToolMissed(ToolId tool);

    // ---- tool bar ---------------------------------------------------------------------------------------
    eng::Sprite* addToolBar(const std::string& picture, eng::Vec2 offScreen, bool mirrored = false,
                            int z = 2);
    eng::Sprite* toolBar() const { return toolBar_; }
    // An icon waits off screen at home + away and flies to home when the bar enters.
    eng::Sprite* addToolIcon(const std::string& picture, eng::Vec2 home, eng::Vec2 away, int z = 7);
    // Throws std::invalid_argument for a piece without a picture (icon 0 and no drag sprite) and for a
    // tool that does not say where it goes (no target, no area to rub, not tapped).
    ToolId addTool(Tool tool);
    eng::Sprite* icon(int n) const { return icons_.at(static_cast<std::size_t>(n - 1)); }
    eng::Vec2 iconHome(int n) const { return iconHomes_.at(static_cast<std::size_t>(n - 1)); }
    int iconCount() const { return static_cast<int>(icons_.size()); }
    // The picture that follows the finger while the tool is in hand (its drag sprite, or its icon).
    eng::Node* picture(ToolId t) const { return dragged(tool(t)); }
    // The bar slides in, then the icons one after another; at the end toolBarArrived().
    void enterToolBar();
    virtual void toolBarArrived();
    // The way out: every icon, 0.3 s apart, lands at its home + away (wobbles stopped first).
    eng::ActionPtr iconsLeave(eng::Vec2 away, const std::string& sound);

    // ---- tool progress ------------------------------------------------------------------------------------
    void unlock(ToolId t);          // may be picked (when it is not done)
    void hint(ToolId t);            // its resting picture wobbles: it is next
    void unlockWithHint(ToolId t);  // both
    void finishTool(ToolId t);      // done, nothing busy any more
    void releaseTool(ToolId t);     // ready again, nothing busy (a tap tool that can be used again)
    bool toolDone(ToolId t) const { return slot(t).state == ToolState::Done; }
    bool allDone(const std::vector<ToolId>& tools) const;
    // The dragged picture flies home in 0.3 s, then `then` runs (a finished rubbing tool: hide it,
    // finishTool, unlock the next one).
    void bringToolHome(ToolId t, std::function<void()> then);
    // The level's own timeline holds everything still (no tool may be picked) until setBusy(false).
    void setBusy(bool b) { busy_ = b; }
    // The level's own intro (the dinner's) is over without the bar's usual entry.
    void storyIsOver() { storyOver_ = true; }
    // A choice among the level's own buttons is open (the first is what the hint points at), until
    // the level closes it or finishes.
    void offerChoice(std::vector<eng::Node*> buttons) { choice_ = std::move(buttons); }
    void closeChoice() { choice_.clear(); }
    void showFinishButton();
    // The level's own finish has begun (Ending::LevelsOwn): nothing may be picked any more.
    void beginFinishing() { finishing_ = true; }
    bool finishing() const { return finishing_; }

    // ---- motion -------------------------------------------------------------------------------------------
    // A hint motion on any node, around `home` (the standard wobble unless another is given). Started
    // before the tool bar has arrived it wobbles from where the node is, so an icon still flying in is
    // not snapped home.
    void wobble(eng::Node* node, eng::Vec2 home, const WobbleMaker& how = {});
    void stopWobble(eng::Node* node);
    // moves::landAt with a landing sound.
    eng::ActionPtr landAt(eng::Vec2 to, const std::string& sound);
    // moves::staggered with a landing sound.
    eng::ActionPtr staggered(std::vector<eng::Node*> nodes, std::vector<eng::Vec2> spots,
                             const std::string& sound, eng::Duration gap = 0.3_s);
    // Puts a bobbing node somewhere else; its bob goes on around the new spot.
    static void moveBobbing(eng::Node* node, eng::Vec2 to, float dy);

    // ---- the done sparkle
    // ----------------------------------------------------------------------------------- Where the next
    // sparkle bursts.
    void placeSparkle(eng::Vec2 at);
    // The sparkle bursts with its chime and, from `voices` praise words, maybe one (MyClass::Sparking).
    void sparkle(int voices);
    void sparkleAt(eng::Vec2 at, int voices);

    // ---- rubbing ------------------------------------------------------------------------------------------
    // The rubbing sound, paced over the whole level: the stroke count goes up by 2 per counted
    // stroke and the sound plays when it is a multiple of 30 (the 1st, 16th, 31st ... stroke).
    void strokeSound(const std::string& sound);
    int strokes() const { return strokes_; }

    // ---- ending -------------------------------------------------------------------------------------------
    // The common ending: final rain, 0.8 s later the completion sequence.
    void rainAndBurst();
    // Its parts, for a level that goes on to another screen instead of its panel.
    void startFinalRain();
    void stopFinalRain();
    eng::ParticleSystem* finalBurst() const { return finalBurst_; }

private:
    // A tool as the skeleton keeps it: the level's description and where it stands.
    struct Slot {
        Tool tool;
        std::string name;  // its picture when added
        ToolState state = ToolState::Locked;
        bool used = false;  // picked at least once (a tap tool released to be used again)
    };

    void buildFinishButton();
    void buildEndingParticles();
    void watchForAStuckLevel();
    bool claimTouch(eng::Vec2 p) override;
    void claimedTouchMoved(eng::Vec2 p) override;
    void claimedTouchEnded(eng::Vec2 p) override;
    ToolId pickTool(eng::Vec2 p);
    std::vector<ToolId> toolsFrontToBack();
    void takeUp(Slot& t);
    ToolId toolInHand() const;  // a tool that stayed in hand after its last touch
    void dragTool(ToolId t, eng::Vec2 p);
    void dropTool(ToolId t);
    void flyHome(ToolId t);
    void restSmall(ToolId t);
    Slot& slot(ToolId t) { return tools_.at(static_cast<std::size_t>(t.index_)); }
    const Slot& slot(ToolId t) const { return tools_.at(static_cast<std::size_t>(t.index_)); }
    const Tool& tool(ToolId t) const { return slot(t).tool; }
    static bool valid(ToolId t) { return t.index_ >= 0; }
    ToolId idOf(std::size_t index) const { return ToolId(static_cast<int>(index)); }
    eng::Node* dragged(const Tool& t) const { return t.drag ? t.drag : icon(t.icon); }
    // The node that rests and wobbles while the tool waits: its icon, or the piece itself.
    eng::Node* resting(const Tool& t) const { return t.icon == 0 ? t.drag : icon(t.icon); }
    eng::Vec2 restingSpot(const Tool& t) const { return t.icon == 0 ? t.home : iconHome(t.icon); }
    bool mayPick(const Slot& t) const;
    bool waiting() const { return storyOver_ && !busy_ && !finishing_ && !leaving(); }
    std::optional<IdleHint::Move> hintedMove() const;
    NextMove moveOf(const Slot& t) const;
    bool onScreen(const Slot& t) const;
    bool anyToolWorking() const;

    const Setup setup_;
    std::optional<StoryCard> storyCard_;
    std::optional<IdleHint> idleHint_;
    eng::Menu* finishMenu_ = nullptr;
    std::vector<eng::ImageButton*> finishButtons_;
    eng::Sprite* toolBar_ = nullptr;
    eng::ParticleSystem* doneSparkle_ = nullptr;
    eng::ParticleSystem* finalBurst_ = nullptr;
    eng::ParticleSystem* finalRain_ = nullptr;

    std::vector<eng::Sprite*> icons_;
    std::vector<eng::Vec2> iconHomes_;
    std::vector<Slot> tools_;
    std::vector<eng::Node*> choice_;
    ToolId touchTool_;  // the tool the touch that is down belongs to
    int strokes_ = 0;
    eng::Duration stuckFor_{};
    eng::Duration workingFor_{};
    bool busy_ = false;
    bool storyOver_ = false;
    bool firstTouch_ = false;
    bool finishing_ = false;
};
