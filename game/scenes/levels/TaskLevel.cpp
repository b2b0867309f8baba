/*
 * Runs the shared play of a level: builds its parts, tells the story, brings in the tool bar, then
 * lets the child use one tool at a time until the finish button starts the ending. Each tool sits
 * in a slot whose state goes from Locked to Ready, to InHand while it is dragged, to Working while
 * its effect plays, and to Done. A touch passes through claimTouch, dragTool and dropTool, and a
 * level's effect must later call finishTool or releaseTool, because busy_ blocks every other pick
 * until then. Nothing can be picked before toolBarArrived sets storyOver_, or after finishing_ is
 * set. The same slots feed nextMove, which drives the idle hand, and the debug check for a stuck
 * level.
 */
#include "game/scenes/levels/TaskLevel.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/DrawOrder.h"
#include "game/common/MyClass.h"

namespace {

constexpr eng::Vec2 kBurstSpot{320, 428};
constexpr eng::Vec2 kRainSpot{320, -2};
// A tool that rests small at home after a miss.
constexpr float kRestingScale = 0.7f;
#ifndef NDEBUG
// How long a level may stand with nothing for the child to do before a debug build calls it stuck:
// longer than any of the levels' own in-between timelines.
constexpr eng::Duration kStuckAfter = 10_s;
// The longest a tool's own work takes (the broom's sweep, the hammer, the cushion bar) is under 10 s.
constexpr eng::Duration kWorkEndsWithin = 30_s;
#endif

}  // namespace

// ---- creation -------------------------------------------------------------------------------------------

TaskLevel::TaskLevel(eng::Engine& engine, Setup setup)
    : LevelBase(engine, setup.backExit), setup_(std::move(setup)) {}

// The completion panel and the finish button are made before buildLevel, so a level can already
// reach them while it builds. A false from buildLevel ends the set-up there, with no story,
// particles, back key or idle hand.
bool TaskLevel::init() {
    listenForTouches();
    if (setup_.cacheSlotAtCreation) message("cacheSlot1");
    buildCompletionPanel();
    buildFinishButton();
    if (!buildLevel()) return false;
    const Story& s = setup_.story;
    if (!s.card.empty()) storyCard_.emplace(*this, s.card, s.caption, s.captionSpot);
    // The story waits a second, so everything built further down in this function exists before
    // its first beat. Touches are heard from the start, but mayPick refuses them until the bar has
    // arrived.
    run(seq(eng::wait(1_s), eng::call([this] { story(); })));
    buildEndingParticles();
    listenForBackKey();
    watchForAStuckLevel();
    idleHint_.emplace(*this, [this] { return hintedMove(); });
    return true;
}

void TaskLevel::buildFinishButton() {
    const Finish& f = setup_.finish;
    finishMenu_ = addMenu(f.z);
    // All finish buttons share one spot and begin hidden; their order in finishButtons_ is the
    // index later passed to finishPressed.
    for (int k = 0; k < f.buttons; ++k) {
        auto* b = finishMenu_->addButton("c_btn_next.png", "c_btn_next_p.png", f.spot,
                                         [this](eng::ImageButton* s) { MenuCloseCallback(s); });
        b->setScale(f.scale);
        b->setVisible(false);
        b->run(moves::sway());
        finishButtons_.push_back(b);
    }
}

void TaskLevel::buildEndingParticles() {
    doneSparkle_ = addParticles("p_done.plist", setup_.sparkleSpot, 50);
    finalBurst_ = addParticles("p_final_screen_1.plist", kBurstSpot, 5);
    finalRain_ = addParticles("p_final_screen.plist", kRainSpot, 50);
}

// ---- story ------------------------------------------------------------------------------------------------

std::vector<StoryCard::Beat> TaskLevel::usualBeats(std::function<void()> second, std::function<void()> third,
                                                   std::function<void()> fourth) {
    return {{1.4_s, std::move(second)}, {1.6_s, std::move(third)}, {1.6_s, std::move(fourth)}};
}

// The bar's entry is added as the last beat, so play opens only after the level's own beats. A
// level without a card gets nothing from this function and has to bring in its bar from its own
// story().
void TaskLevel::story() {
    if (!storyCard_) return;
    const Story& s = setup_.story;
    // A copy, so that adding the bar's beat leaves the setup as it was.
    std::vector<StoryCard::Beat> chain = s.beats;
    chain.push_back({s.barAfter, [this] { enterToolBar(); }});
    storyCard_->run(storyCard_->usualIntro(s.narration, s.hold, chain));
}

// ---- tool bar ---------------------------------------------------------------------------------------------

eng::Sprite* TaskLevel::addToolBar(const std::string& picture, eng::Vec2 offScreen, bool mirrored, int z) {
    toolBar_ = addSprite(picture, offScreen, z);
    toolBar_->setMirrored(mirrored);
    return toolBar_;
}

// icons_ and iconHomes_ grow together and must stay the same length. A tool's icon number is the
// place in this order counted from 1: in the room level the basket is added first and is 1, the
// duster is 2 and the school things are 3 to 5.
eng::Sprite* TaskLevel::addToolIcon(const std::string& picture, eng::Vec2 home, eng::Vec2 away, int z) {
    auto* s = addSprite(picture, home + away, z);
    icons_.push_back(s);
    iconHomes_.push_back(home);
    return s;
}

TaskLevel::ToolId TaskLevel::addTool(Tool t) {
    // Icon 0 means the tool has no place in the bar, like the pieces of rubbish, so it must bring
    // its own sprite to drag.
    if (t.icon < 0 || (t.icon == 0 && !t.drag))
        throw std::invalid_argument("a tool needs an icon or a piece of its own to drag");
    // A rub needs its area as well, since moveOf has to tell the idle hand where to go. The check
    // also lets moveOf call target() without testing it for the tools that are left.
    if (!t.tapOnly && !t.target && !(t.rub && t.area))
        throw std::invalid_argument("a tool must say where it goes: a target, an area it rubs, or a tap");
    // The sprite is looked up before t is moved away. The name is fixed at this moment, so a tool
    // whose picture changes later, as the duster's does when it is held, is still found under its
    // first picture.
    auto* own = dynamic_cast<const eng::Sprite*>(dragged(t));
    tools_.push_back({std::move(t), own ? own->pictureName() : std::string()});
    return idOf(tools_.size() - 1);
}

eng::ActionPtr TaskLevel::landAt(eng::Vec2 to, const std::string& sound) {
    return moves::landAt(to, [this, sound] { playSound(sound); });
}

eng::ActionPtr TaskLevel::staggered(std::vector<eng::Node*> nodes, std::vector<eng::Vec2> spots,
                                    const std::string& sound, eng::Duration gap) {
    return moves::staggered(
        std::move(nodes), std::move(spots), [this, sound] { playSound(sound); }, gap);
}

void TaskLevel::enterToolBar() {
    const ToolBar& bar = setup_.bar;
    // A level may have no bar picture; its icons still come in and play still opens.
    if (toolBar_) toolBar_->run(seq(eng::wait(0.3_s), landAt(bar.onScreen, bar.landingSound)));
    std::vector<eng::Node*> nodes(icons_.begin(), icons_.end());
    // Icon k (from 1) starts 0.3 + 0.3 k s after the bar; the layer runs the one timeline of the entry,
    // which ends when the last icon has landed and bounced.
    run(seq(eng::wait(0.6_s), staggered(std::move(nodes), iconHomes_, bar.landingSound), eng::wait(0.6_s),
            eng::call([this] { toolBarArrived(); })));
}

eng::ActionPtr TaskLevel::iconsLeave(eng::Vec2 away, const std::string& sound) {
    std::vector<eng::Node*> nodes;
    std::vector<eng::Vec2> spots;
    for (int n = 1; n <= iconCount(); ++n) {
        nodes.push_back(icon(n));
        spots.push_back(iconHome(n) + away);
    }
    // The wobbles are stopped when the sequence starts, not when it is built, so an icon set
    // wobbling in between does not fight its move away.
    return seq(eng::call([this] {
                   for (eng::Sprite* i : icons_) stopWobble(i);
               }),
               staggered(std::move(nodes), std::move(spots), sound));
}

// Only the first tool added is unlocked here, so the order of addTool calls decides how play
// begins. Later tools are unlocked by the level's own effects.
void TaskLevel::toolBarArrived() {
    storyOver_ = true;
    if (tools_.empty()) return;
    unlock(idOf(0));
    if (setup_.bar.hintFirstTool) hint(idOf(0));
}

// ---- tool progress ----------------------------------------------------------------------------------------

TaskLevel::ToolState TaskLevel::toolState(const std::string& picture) const {
    for (const Slot& t : tools_)
        if (t.name == picture) return t.state;
    // A name that matches no tool also reads as Locked, so a misspelt picture looks like a tool
    // that is still waiting its turn.
    return ToolState::Locked;
}

std::vector<TaskLevel::ToolState> TaskLevel::toolStates() const {
    std::vector<ToolState> out;
    for (const Slot& t : tools_) out.push_back(t.state);
    return out;
}

// Only a Locked tool changes, so a repeated call cannot revive a finished tool or disturb one in
// use.
void TaskLevel::unlock(ToolId id) {
    Slot& t = slot(id);
    if (t.state == ToolState::Locked) t.state = ToolState::Ready;
}

void TaskLevel::hint(ToolId id) {
    const Slot& t = slot(id);
    if (t.state != ToolState::Done) wobble(resting(t.tool), restingSpot(t.tool), t.tool.wobble);
}

void TaskLevel::unlockWithHint(ToolId id) {
    unlock(id);
    hint(id);
}

// Clearing busy_ is what lets the next tool be picked. An effect with an animation calls this from
// its last step, as throwAway does once the rubbish is in the bin.
void TaskLevel::finishTool(ToolId id) {
    slot(id).state = ToolState::Done;
    busy_ = false;
}

// Ends the work but leaves the tool ready to be taken again.
void TaskLevel::releaseTool(ToolId id) {
    slot(id).state = ToolState::Ready;
    busy_ = false;
}

// An empty list counts as done.
bool TaskLevel::allDone(const std::vector<ToolId>& tools) const {
    for (ToolId t : tools)
        if (!toolDone(t)) return false;
    return true;
}

// Neither the state nor busy_ is touched here, so no tool can be picked during the 0.3 s flight
// unless the caller has already cleared busy_. What happens on arrival is left to the callback.
void TaskLevel::bringToolHome(ToolId id, std::function<void()> then) {
    const Tool& t = tool(id);
    eng::Node* moving = dragged(t);
    moving->stopAllActions();
    moving->run(seq(eng::moveTo(0.3_s, t.home), eng::call(std::move(then))));
}

void TaskLevel::onToolMissed(ToolId id) {
    switch (tool(id).miss) {
        case Miss::FlyHome:
            flyHome(id);
            break;
        case Miss::RestSmall:
            restSmall(id);
            break;
        case Miss::StayInHand:
            break;
    }
}

void TaskLevel::flyHome(ToolId id) {
    bringToolHome(id, [this, id] {
        // The tool is looked up again by its id, because the level may add tools during the flight
        // and a kept reference might no longer hold.
        const Tool& back = tool(id);
        // A separate drag sprite goes back into its icon; a piece of the scene stays where it rests.
        if (back.icon != 0 && back.drag) back.drag->setVisible(false);
        busy_ = false;
        hint(id);
        if (back.returned) back.returned();
    });
}

// For a tool that is its own resting piece: it shrinks to 0.7 and wobbles at home until takeUp
// brings it back to full size.
void TaskLevel::restSmall(ToolId id) {
    bringToolHome(id, [this, id] {
        const Tool& back = tool(id);
        busy_ = false;
        eng::Node* small = dragged(back);
        small->setVisible(true);
        small->setScale(kRestingScale);
        wobble(small, back.home, back.wobble);
        if (back.returned) back.returned();
    });
}

// Once the ending has begun the button stays hidden, even if a late animation asks for it.
void TaskLevel::showFinishButton() {
    if (!finishing_) finishButton()->setVisible(true);
}

// ---- what the child can do next ---------------------------------------------------------------------------

TaskLevel::NextMove TaskLevel::moveOf(const Slot& s) const {
    const Tool& t = s.tool;
    // The move starts from where the tool rests, which for a tool with a separate drag sprite is
    // its icon and not the hidden sprite.
    eng::Vec2 from = resting(t)->position();
    eng::Rect box = resting(t)->boundingBox();
    if (t.tapOnly) return {s.name, Use::Tap, from, box, box};
    if (t.rub && t.area) return {s.name, Use::Rub, from, t.area(), box};
    return {s.name, Use::Drag, from, t.target(), box};
}

// A tool still flying in with the bar, or one whose icon has left with it, is not offered.
bool TaskLevel::onScreen(const Slot& t) const {
    return GameLayer::onScreen(resting(t.tool)->position());
}

// Tools never picked come first, then a visible finish button, then an open choice, and last the
// tools already picked once. Otherwise a released tool that stays Ready would keep the idle hand
// from ever pointing at the finish button.
std::optional<TaskLevel::NextMove> TaskLevel::nextMove() const {
    if (!waiting()) return std::nullopt;
    for (const Slot& t : tools_)
        if (!t.used && mayPick(t) && onScreen(t)) return moveOf(t);
    for (const eng::ImageButton* b : finishButtons_)
        if (b->visible())
            return NextMove{"c_btn_next.png", Use::Tap, b->position(), b->boundingBox(), b->boundingBox()};
    for (const eng::Node* n : choice_) {
        if (!n->visible()) continue;
        auto* s = dynamic_cast<const eng::Sprite*>(n);
        return NextMove{s ? s->pictureName() : std::string(), Use::Tap, n->position(), n->boundingBox(),
                        n->boundingBox()};
    }
    for (const Slot& t : tools_)
        if (mayPick(t) && onScreen(t)) return moveOf(t);
    return std::nullopt;
}

// The idle hand shows the next move while the level waits for the child on top of the stack, its
// completion panel not come.
std::optional<IdleHint::Move> TaskLevel::hintedMove() const {
    if (completionPanel()->visible() || !onTop()) return std::nullopt;
    std::optional<NextMove> m = nextMove();
    if (!m) return std::nullopt;
    auto gesture = m->use == Use::Tap   ? IdleHint::Gesture::Tap
                   : m->use == Use::Rub ? IdleHint::Gesture::Rub
                                        : IdleHint::Gesture::Drag;
    return IdleHint::Move{m->tool, gesture, m->box, m->to};
}

bool TaskLevel::anyToolWorking() const {
    for (const Slot& t : tools_)
        if (t.state == ToolState::Working) return true;
    return false;
}

bool TaskLevel::stuck() const {
    if (!waiting() || !choice_.empty() || completionPanel()->visible()) return false;
    // Ready, InHand and Working all count as something going on. Endless work is caught separately
    // by workingFor_.
    for (const Slot& t : tools_)
        if (t.state != ToolState::Locked && t.state != ToolState::Done) return false;
    for (const eng::ImageButton* b : finishButtons_)
        if (b->visible()) return false;
    return true;
}

// A level that forgot to end a tool, unlock the next or show its finish leaves the child with nothing
// to do; debug builds say so loudly instead of standing still.
void TaskLevel::watchForAStuckLevel() {
#ifndef NDEBUG
    const eng::Duration frame = engine().director().frameInterval();
    schedule(
        [this, frame] {
            // Both clocks add one frame while their condition holds and fall back to zero the
            // moment it breaks, so only an unbroken stretch counts. At 60 frames a second, 10 s is
            // 600 frames in a row.
            stuckFor_ = stuck() ? stuckFor_ + frame : eng::Duration{};
            workingFor_ = anyToolWorking() ? workingFor_ + frame : eng::Duration{};
            const char* why = stuckFor_ >= kStuckAfter ? "nothing to take, no choice, no finish button"
                              : workingFor_ >= kWorkEndsWithin ? "a tool's work never ended"
                                                               : nullptr;
            if (!why) return;
            auto* scene = dynamic_cast<const eng::Scene*>(parent());
            std::fprintf(stderr, "%s: stuck: %s\n", scene ? scene->name().c_str() : "a level", why);
            std::abort();
        },
        frame);
#endif
}

// ---- touches ----------------------------------------------------------------------------------------------

bool TaskLevel::mayPick(const Slot& s) const {
    // The level's own ready() is asked last and can refuse a Ready tool; the room's rubbish uses
    // it to stay put once the duster is unlocked.
    const Tool& t = s.tool;
    return !busy_ && !finishing_ && storyOver_ && s.state == ToolState::Ready && (!t.ready || t.ready());
}

void TaskLevel::takeUp(Slot& s) {
    const Tool& t = s.tool;
    if (t.miss == Miss::RestSmall) {
        // Full size in the finger; a wobble it carries from resting small goes on.
        eng::Node* inHand = dragged(t);
        inHand->setScale(1.f);
        inHand->setVisible(true);
        return;
    }
    // Here the thing dragged is the resting piece itself, so there is no second sprite to bring
    // out.
    if (t.icon == 0 || !t.drag) return;
    // The separate sprite may still carry the turn, size or place of an earlier use, so it is
    // reset to its home before it shows.
    t.drag->stopAllActions();
    t.drag->setRotation(0);
    t.drag->setScale(1.f);
    t.drag->setPosition(t.home);
    t.drag->setVisible(true);
}

// Where tools overlap (one resting on another's home, a piece lying on a piece), the one drawn on top
// is picked.
std::vector<TaskLevel::ToolId> TaskLevel::toolsFrontToBack() {
    // One node for each tool in the order of tools_, so the indices that come back are tool
    // indices.
    std::vector<eng::Node*> nodes;
    for (const Slot& t : tools_) nodes.push_back(dragged(t.tool));
    std::vector<ToolId> ids;
    for (std::size_t i : eng::frontToBack(nodes)) ids.push_back(idOf(i));
    return ids;
}

TaskLevel::ToolId TaskLevel::pickTool(eng::Vec2 p) {
    for (ToolId id : toolsFrontToBack()) {
        Slot& s = slot(id);
        const Tool& t = s.tool;
        // A tool that may not be picked is passed over rather than blocking the touch, so a ready
        // one beneath it can still be taken.
        if (!mayPick(s) || !dragged(t)->boundingBox().contains(p)) continue;
        playSound("m_click.mp3");
        // State, used and busy_ are set before any of the level's callbacks run. An effect may
        // call finishTool at once, and setting busy_ after it would lock the level.
        s.state = t.tapOnly ? ToolState::Working : ToolState::InHand;
        s.used = true;
        busy_ = true;
        // A RestSmall tool that is its own resting piece keeps its wobble; its picked callback can
        // stop it, as the duster's does.
        if (t.miss != Miss::RestSmall || dragged(t) != resting(t)) stopWobble(resting(t));
        if (t.picked) t.picked();
        if (t.tapOnly) {
            if (t.effect) t.effect();
            return id;
        }
        takeUp(s);
        if (t.hint) t.hint->setVisible(true);
        return id;
    }
    return {};
}

// A StayInHand tool remains InHand after the finger lifts, so the next touch anywhere carries on
// with it.
TaskLevel::ToolId TaskLevel::toolInHand() const {
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        const Slot& t = tools_[i];
        if (t.tool.miss == Miss::StayInHand && t.state == ToolState::InHand) return idOf(i);
    }
    return {};
}

void TaskLevel::dragTool(ToolId id, eng::Vec2 p) {
    if (slot(id).state != ToolState::InHand) return;
    // Only the picture is shifted by the offset; rub and target are tested with the finger's own
    // point. With an offset of {0, 20}, a finger at (140, 378) draws the piece at (140, 398).
    dragged(tool(id))->setPosition(p + tool(id).offset);
    bool finished = tool(id).rub && tool(id).rub(p);
    Slot& now = slot(id);  // the level's rubbing may have added tools
    // The rubbing may itself have ended or released the tool, and then its effect must not run.
    if (now.state != ToolState::InHand) return;
    if (!finished) finished = now.tool.target && now.tool.target().contains(p);
    if (!finished) return;
    // Set before the effect, so that further moves and the lifting of the finger are ignored and
    // the effect runs once for each use.
    now.state = ToolState::Working;
    if (now.tool.hint) now.tool.hint->setVisible(false);
    if (now.tool.effect) now.tool.effect();
}

void TaskLevel::dropTool(ToolId id) {
    Slot& t = slot(id);
    // A tool whose effect has begun is no longer InHand, so letting go of it is not a miss.
    if (t.state != ToolState::InHand || t.tool.miss == Miss::StayInHand) return;
    // The tool is Ready at once, but for the misses that fly home busy_ keeps it from being caught
    // until it lands.
    t.state = ToolState::Ready;
    onToolMissed(id);
}

bool TaskLevel::claimTouch(eng::Vec2 p) {
    if (!firstTouch_) {
        // Any first touch counts, even one that lands on no tool.
        firstTouch_ = true;
        if (setup_.bannerOnFirstTouch) message("showSlotBT");
    }
    ToolId id = toolInHand();
    if (!valid(id)) id = pickTool(p);
    touchTool_ = id;
    return valid(id);
}

void TaskLevel::claimedTouchMoved(eng::Vec2 p) {
    dragTool(touchTool_, p);
}

void TaskLevel::claimedTouchEnded(eng::Vec2) {
    dropTool(touchTool_);
}

// ---- motion -----------------------------------------------------------------------------------------------

TaskLevel::WobbleMaker TaskLevel::wobbleOf(eng::Vec2 step, float degrees, eng::Duration moveStep,
                                           eng::Duration turnStep) {
    // Hands back a maker rather than an action, so each wobble runs a new action of its own.
    return [=] { return moves::wobble(step, degrees, moveStep, turnStep); };
}

void TaskLevel::wobble(eng::Node* node, eng::Vec2 home, const WobbleMaker& how) {
    if (!node) return;
    stopWobble(node);
    // Before the bar has arrived an icon may still be off screen, so it wobbles where it is. Later
    // it is put back home first, since stopping a wobble halfway leaves the node out of place.
    if (storyOver_) node->setPosition(home);
    node->run(how ? how() : moves::standardWobble());
}

// Stops every action on the node, a running move included, and straightens it, but leaves its
// position alone.
void TaskLevel::stopWobble(eng::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->setRotation(0);
}

void TaskLevel::moveBobbing(eng::Node* node, eng::Vec2 to, float dy) {
    // A running move would carry the node back along its old path.
    node->stopAllActions();
    node->setPosition(to);
    node->run(moves::bob(dy));
}

// ---- the done sparkle -------------------------------------------------------------------------------------

void TaskLevel::placeSparkle(eng::Vec2 at) {
    // One particle system serves the whole level, so a level places it before the animation and
    // calls sparkle when the piece lands.
    doneSparkle_->setPosition(at);
}

void TaskLevel::sparkle(int voices) {
    MyClass::Sparking(doneSparkle_, voices);
}

void TaskLevel::sparkleAt(eng::Vec2 at, int voices) {
    placeSparkle(at);
    sparkle(voices);
}

// ---- rubbing ----------------------------------------------------------------------------------------------

void TaskLevel::strokeSound(const std::string& sound) {
    // Called on every stroke, but it sounds on one in fifteen: counting from 0 in twos, the sound
    // plays on calls 1, 16 and 31.
    if (strokes_ % 30 == 0) playSound(sound);
    strokes_ += 2;
}

// ---- ending -----------------------------------------------------------------------------------------------

void TaskLevel::MenuCloseCallback(eng::ImageButton* sender) {
    // Here the level handles the press itself, and finishing_ and busy_ are left for it to manage.
    if (setup_.finish.ending == Ending::LevelsOwn) {
        for (std::size_t k = 0; k < finishButtons_.size(); ++k)
            if (finishButtons_[k] == sender) finishPressed(static_cast<int>(k));
        return;
    }
    eng::ImageButton* finish = finishButton();
    // A second press, or one on a hidden button, does nothing, so the ending starts once.
    if (sender != finish || finishing_ || !finish->visible()) return;
    finishing_ = true;
    busy_ = true;
    playSound("m_click.mp3");
    finish->setVisible(false);
    playEnding();
}

void TaskLevel::startFinalRain() {
    finalRain_->start();
}

void TaskLevel::stopFinalRain() {
    finalRain_->stop();
}

void TaskLevel::rainAndBurst() {
    // The rain falls for 0.8 s before the completion panel and the burst come, and stops as they
    // do.
    finalRain_->run(seq(eng::call([this] { finalRain_->start(); }), eng::wait(0.8_s), eng::call([this] {
                            MyClass::levelComplete(completionPanel(), finalBurst_);
                            finalRain_->stop();
                        })));
}
