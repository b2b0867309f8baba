/*
 * Runs the level as a chain of tools, each unlocked by the one before it. buildLevel creates the
 * sprites first and then ties them to tools through callbacks; from there a tool's effect plays
 * its animation, and the end of that animation calls finishTool and unlocks what comes next. The
 * bag and the dustbin each open a group of tools at once, and a counter holds the chain back until
 * the whole group is done. The dresses come last: once dressesUnlocked_ is set, taps on their
 * buttons are handled by onSceneTouchBegan, and each choice calls for the finish button.
 */
#include "game/scenes/levels/Scene_GirlCleanUp.h"

#include "game/common/Animations.h"
#include "game/common/MyClass.h"

namespace {

// The six slots of the bar; the dress buttons use the same spots.
// The finish button sits low in the corner, below the bar's last button: centred a little higher, its
// top would lie over that button's lower part and a tap meant for the last choice would end the level.
constexpr eng::Vec2 kFinishSpot{100, 70};
constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}, {80, 208}};
// Counts from 1, like the numbers in the picture names, so n must stay within 1 to 6: home(1) is
// kHome[0], {85, 838}.
constexpr eng::Vec2 home(int n) {
    return kHome[n - 1];
}
// Where the rubbish lies on the floor.
constexpr eng::Vec2 kFloor[] = {{545, 313}, {300, 298}, {130, 118}, {280, 168}};
// Where the school things wait in the bag popup, and their slots inside the bag.
constexpr eng::Vec2 kItemStart[] = {{150, 338}, {320, 338}, {490, 338}};
constexpr eng::Vec2 kSlot[] = {{280, 558}, {320, 558}, {360, 558}};

constexpr eng::Vec2 kMaskSpot{440, 873};
constexpr eng::Vec2 kBarAway{-776, 548};
constexpr eng::Vec2 kSpareBarWaiting{320, 1644};
constexpr eng::Vec2 kSpareBarGone{-320, 548};
constexpr eng::Vec2 kIconsAway{-640, 0};
// An offset added to a button's home, not a place of its own. The lowest button, at y 208, waits
// at y 1304 until dressesComeIn brings it down.
constexpr eng::Vec2 kButtonsAway{0, 1096};
constexpr eng::Vec2 kButtonsLeaving{0, 1090};
constexpr eng::Vec2 kBarLeaving{320, 1644};
// Works out to {735, 838}, level with the first icon but beyond the right edge of a screen 640
// wide.
constexpr eng::Vec2 kBasketSpot = kHome[0] + eng::Vec2{650, 0};
constexpr eng::Vec2 kBasketGone = kHome[0] + eng::Vec2{700, 0};
// Also an offset: the first piece, due at {545, 313}, starts at {545, -783} and comes up from
// below.
constexpr eng::Vec2 kRubbishAway{0, -1096};
constexpr eng::Vec2 kBagSpot{320, 678};
constexpr eng::Vec2 kHopLift{-30, 150};

constexpr eng::Vec2 kSparkleStart{400, 908};
constexpr eng::Vec2 kSparkleOnFace{430, 848};
constexpr eng::Vec2 kSparkleDress{430, 548};

constexpr int kIcons = 6;
constexpr int kDresses = 6;
constexpr int kItems = 3;
constexpr int kRubbish = 4;
constexpr float kRubbishScale = 0.6f;
constexpr int kFaintOutline = 60;
constexpr int kItemZ = 22;
// Between the bag's back (19) and its front (21). An item starts above both at 22 and drops to
// this value during its hop, so that it seems to slide into the bag.
constexpr int kBehindBagFront = 20;
// Every counted move over the mask: the bar grows by this much, the mask by that much opacity.
constexpr double kProgressStep = 0.3;
// Less than one whole unit of opacity, so the running value is kept as a float and cut to an int
// only for the sprite: 0.7, 1.4 and 2.1 are shown as 0, 1 and 2. Adding to the cut value would
// stay at 0 for ever.
constexpr double kOpacityStep = 0.7;

// numbered("sgc_tool_", 3) gives "sgc_tool_3.png".
std::string numbered(const char* prefix, int n) {
    return prefix + std::to_string(n) + ".png";
}

}  // namespace

// The story beat only stores a callback here. It must not run before buildLevel has filled trash_,
// because trashComesIn pairs those sprites with the four floor spots.
Scene_GirlCleanUp::Scene_GirlCleanUp(eng::Engine& engine)
    : TaskLevel(engine, {.story = {.card = "sgc_story.jpg",
                                   .narration = "m_sgc_story_1.mp3",
                                   .beats = usualBeats({}, [this] { trashComesIn(); })},
                         .finish = {.spot = kFinishSpot, .scale = 1.25f},
                         .sparkleSpot = kSparkleStart,
                         .bar = {.landingSound = "m_btn.mp3", .hintFirstTool = false},
                         .bannerOnFirstTouch = true}) {}

std::unique_ptr<eng::Scene> Scene_GirlCleanUp::createScene(eng::Engine& engine) {
    return makeScreen<Scene_GirlCleanUp>(engine, screens::kGirlCleanUp);
}

// ---- the bedroom --------------------------------------------------------------------------------------

bool Scene_GirlCleanUp::buildLevel() {
    // buildTools has to come after the other build steps: it copies the sprite pointers of the
    // brush, the shower, the items and the rubbish into the tools, and these are null or missing
    // until then. The meter can follow it, since the callbacks look at meter_ only when a tool is
    // picked.
    buildRoom();
    buildGirl();
    buildToolBar();
    buildRubbish();
    buildBag();
    buildTools();
    meter_.emplace(*this);
    return true;
}

void Scene_GirlCleanUp::buildRoom() {
    addSprite("sgc_bg.jpg", kFullScreen, -1);
}

// Eyes, dress and lips are children of the girl, while hair and mask are added on their own. Hair
// has z 3 and the mask z 2, so the mask never covers the hair. The mask starts at opacity 0, the
// same value paintOpacity_ starts from.
void Scene_GirlCleanUp::buildGirl() {
    girl_ = addSprite("sgc_chr.png", kFullScreen, 0);
    eyes_ = addSprite("sgc_chr_eyes_open.png", kFullScreen, 2, girl_);
    MyClass::eyeOpenClose(eyes_, "sgc_chr_eyes_open.png", "sgc_close_eyes.png");
    dress_ = addSprite("sgc_dress_1.png", kFullScreen, 1, girl_);
    addSprite("sgc_lips.png", kFullScreen, 3, girl_);
    hair_ = addSprite("sgc_hairs_1.png", kFullScreen, 3);
    mask_ = addSprite("sgc_mask.png", kMaskSpot, 2);
    mask_->setOpacity(0);
}

void Scene_GirlCleanUp::buildToolBar() {
    addToolBar("sgc_bar.png", kBarAway);
    spareBar_ = addSprite("src_bar.png", kSpareBarWaiting, 2);
    spareBar_->setMirrored(true);
    for (int n = 1; n <= kIcons; ++n) addToolIcon(numbered("sgc_tool_", n), home(n), kIconsAway);
    for (int n = 1; n <= kDresses; ++n)
        dressButtons_.push_back(addSprite(numbered("sgc_dress_btn_", n), home(n) + kButtonsAway, 7));
    // Waits at the first icon's place with scale 0, so that newHair can let it grow from there.
    hairPiece_ = addSprite("sgc_hairs_2.png", home(1), 1);
    hairPiece_->setScale(0);
    auto hidden = [this](const char* picture, eng::Vec2 at) {
        auto* s = addSprite(picture, at, 11);
        s->setVisible(false);
        return s;
    };
    brush_ = hidden("sgc_brush.png", home(2));
    shower_ = hidden("sgc_shower.png", home(3));
    basket_ = addSprite("src_bakset.png", kBasketSpot, 9);
}

// Piece k belongs to kFloor[k] here, in trashComesIn and in trashTools_, so the order of trash_
// must not change.
void Scene_GirlCleanUp::buildRubbish() {
    for (int k = 0; k < kRubbish; ++k) {
        auto* piece = addSprite(numbered("src_trash_", k + 1), kFloor[k] + kRubbishAway, 7);
        piece->setScale(kRubbishScale);
        trash_.push_back(piece);
    }
    bin_.emplace(*this);
}

void Scene_GirlCleanUp::buildBag() {
    for (int k = 0; k < kItems; ++k) {
        auto* item = addSprite(numbered("sgc_item_", k + 1), kItemStart[k], kItemZ);
        item->setVisible(false);
        items_.push_back(item);
    }
    // The slots are made transparent, not invisible: they are the drop targets of the items, and
    // their faint outline appears when an item is picked.
    for (int k = 0; k < kItems; ++k) {
        auto* slot = addSprite(numbered("src_item_", k + 1), kSlot[k], 20);
        slot->setOpacity(0);
        slots_.push_back(slot);
    }
    popup_ = addSprite("sgc_popUp_bg.png", kFullScreen, 19);
    bagBack_ = addSprite("sgc_bag_back.png", kBagSpot, 19);
    bagFront_ = addSprite("sgc_bag_front.png", kBagSpot, 21);
    // popIn in openBag brings these three up from nothing; the items are kept out of sight
    // separately and shown only when the popup stands.
    for (eng::Sprite* s : {popup_, bagBack_, bagFront_}) s->setScale(0);
}

void Scene_GirlCleanUp::buildTools() {
    hairTool_ = addTool({.icon = 1, .home = home(1), .effect = [this] { newHair(); }, .tapOnly = true});
    // The effect captures this and reads both ids when it runs. showerTool_ is assigned only by
    // the next addTool, so capturing its value here would pass on an id that is not yet set.
    brushTool_ = addTool({.icon = 2,
                          .drag = brush_,
                          .home = home(2),
                          .offset = {0, 20},
                          .rub = [this](eng::Vec2 p) { return paint(p); },
                          .area = [this] { return mask_->boundingBox(); },
                          .effect = [this] { maskFinished(brushTool_, showerTool_); },
                          .picked = [this] { meter_->showFrame(); }});
    showerTool_ = addTool({.icon = 3,
                           .drag = shower_,
                           .home = home(3),
                           .offset = {0, 20},
                           .rub = [this](eng::Vec2 p) { return wash(p); },
                           .area = [this] { return mask_->boundingBox(); },
                           .effect = [this] { maskFinished(showerTool_, bagTool_); },
                           .picked = [this] { meter_->showFrame(); }});
    bagTool_ = addTool({.icon = 4, .home = home(4), .effect = [this] { openBag(); }, .tapOnly = true});
    // k is captured by value because the callbacks outlive the loop. Each item has its own slot as
    // target, so item 0 fits slot 0 only.
    for (int k = 0; k < kItems; ++k)
        itemTools_.push_back(addTool(
            {.drag = items_[static_cast<std::size_t>(k)],
             .home = kItemStart[k],
             .target = [this, k] { return slots_[static_cast<std::size_t>(k)]->boundingBox(); },
             .effect = [this, k] { packItem(k); },
             .picked = [this, k] { slots_[static_cast<std::size_t>(k)]->setOpacity(kFaintOutline); }}));
    dustbinTool_ =
        addTool({.icon = 5, .home = home(5), .effect = [this] { bringDustbin(); }, .tapOnly = true});
    // The home is the place on the floor, not where the sprite is now: the pieces still lie off
    // the screen until trashComesIn has moved them. All of them share the bin's drop zone, which
    // is asked for at the time of the drop.
    for (int k = 0; k < kRubbish; ++k)
        trashTools_.push_back(addTool({.drag = trash_[static_cast<std::size_t>(k)],
                                       .home = kFloor[k],
                                       .offset = {0, 20},
                                       .target = [this] { return bin_->dropZone(); },
                                       .effect = [this, k] { throwAway(k); }}));
    // The last tool shows itself with a stronger, quicker wobble than the others.
    dressTool_ = addTool({.icon = 6,
                          .home = home(6),
                          .effect = [this] { swapBarForDresses(); },
                          .wobble = wobbleOf({0, 10}, 3.f, 0.3_s, 0.3_s),
                          .tapOnly = true});
}

// ---- during the story: the rubbish lands on the floor ------------------------------------------------

void Scene_GirlCleanUp::trashComesIn() {
    std::vector<eng::Node*> pieces(trash_.begin(), trash_.end());
    run(seq(eng::wait(1_s),
            staggered(std::move(pieces), {std::begin(kFloor), std::end(kFloor)}, "m_btn.mp3")));
}

// ---- 1. new hair: it grows out of the icon onto her head ----------------------------------------------

void Scene_GirlCleanUp::newHair() {
    hairPiece_->run(seq(moves::growInto(kFullScreen, 1_s), eng::call([this] {
                            sparkle(6);
                            hairPiece_->setVisible(false);
                            Animations::changetexture(hair_, "sgc_hairs_2.png");
                        }),
                        eng::wait(0.5_s), eng::call([this] {
                            finishTool(hairTool_);
                            unlockWithHint(brushTool_);
                        })));
}

// ---- 2, 3. the face mask: painted on with the brush, washed off with the shower ----------------------

bool Scene_GirlCleanUp::paint(eng::Vec2 p) {
    // Strokes outside the mask's box count for nothing: neither the meter nor the opacity moves,
    // and there is no sound.
    if (!mask_->boundingBox().contains(p)) return false;
    bool full = meter_->fill(kProgressStep);
    paintOpacity_ = static_cast<float>(static_cast<double>(paintOpacity_) + kOpacityStep);
    mask_->setOpacity(static_cast<int>(paintOpacity_));
    placeSparkle(kSparkleOnFace);
    strokeSound("m_towel.mp3");
    if (!full) return false;
    // The meter, not the opacity, decides when painting is over, so the mask is set to full here
    // whatever the steps have added up to. wash starts from 255 and would make the mask jump if it
    // were left at another value.
    paintOpacity_ = 255;
    mask_->setOpacity(255);
    return true;
}

// The mirror of paint, counting down from 255: the first stroke gives 254.3, shown as 254. The
// last one sets 0 so that no trace of the mask stays on the face.
bool Scene_GirlCleanUp::wash(eng::Vec2 p) {
    if (!mask_->boundingBox().contains(p)) return false;
    bool full = meter_->fill(kProgressStep);
    washOpacity_ = static_cast<float>(static_cast<double>(washOpacity_) - kOpacityStep);
    mask_->setOpacity(static_cast<int>(washOpacity_));
    placeSparkle(kSparkleOnFace);
    strokeSound("m_towel.mp3");
    if (!full) return false;
    washOpacity_ = 0;
    mask_->setOpacity(0);
    return true;
}

// The bar is full: a sparkle, the tool goes home, the next one is shown and the frame leaves.
void Scene_GirlCleanUp::maskFinished(ToolId used, ToolId next) {
    sparkle(5);
    // Everything else waits for the tool to be home. Its picture is hidden before the next tool is
    // unlocked, so the two are not in play together.
    bringToolHome(used, [this, used, next] {
        picture(used)->setVisible(false);
        finishTool(used);
        unlockWithHint(next);
        meter_->frameLeaves();
    });
}

// ---- 4, 5. the school bag: it pops up, the three things hop in ----------------------------------------

void Scene_GirlCleanUp::openBag() {
    bagFront_->run(moves::popIn());
    bagBack_->run(moves::popIn());
    // The popup's sequence carries the follow-up for all three sprites. The items become visible
    // and are unlocked together once it has opened, so they can be packed in any order.
    popup_->run(seq(moves::popIn(), eng::call([this] {
                        for (eng::Sprite* item : items_) item->setVisible(true);
                        finishTool(bagTool_);
                        for (ToolId item : itemTools_) unlock(item);
                    })));
}

void Scene_GirlCleanUp::packItem(int k) {
    auto i = static_cast<std::size_t>(k);
    eng::Sprite* item = items_[i];
    placeSparkle(kSlot[k]);
    item->run(seq(moves::hopInto(kSlot[k], kHopLift, [item] { item->setZOrder(kBehindBagFront); }),
                  eng::call([this, i] {
                      sparkle(5);
                      slots_[i]->setVisible(false);
                      finishTool(itemTools_[i]);
                      // Counted when a hop has ended, not when an item is dropped, so the bag
                      // cannot shut while another item is still in the air. The closing runs as an
                      // action of the scene, apart from the item's own sequence.
                      if (++itemsPacked_ == kItems)
                          run(seq(eng::wait(0_s), eng::call([this] { closeBag(); })));
                  })));
}

// The bag shuts and the popup goes; the dustbin tool is next once it has gone.
void Scene_GirlCleanUp::closeBag() {
    playSound("m_sparking.mp3");
    // Stays busy until the popup has gone and a further 0.7 s have passed; the dustbin tool is
    // unlocked only after that.
    setBusy(true);
    // Items and back are hidden at once because the closed picture on the front now stands for the
    // whole bag; only the front and the popup shrink away.
    for (eng::Sprite* item : items_) item->setVisible(false);
    bagBack_->setVisible(false);
    Animations::changetexture(bagFront_, "sgc_bag_close.png");
    popup_->run(seq(moves::popOut(), eng::wait(0.7_s), eng::call([this] {
                        setBusy(false);
                        unlockWithHint(dustbinTool_);
                    })));
    bagFront_->run(moves::popOut());
}

// ---- 6, 7. the dustbin, and the rubbish thrown into it --------------------------------------------------

void Scene_GirlCleanUp::bringDustbin() {
    sparkleAt(RubbishBin::kSpot, 6);
    bin_->comeWith(basket_, kBasketGone, [this] {
        finishTool(dustbinTool_);
        playSound("m_btn.mp3");
        for (ToolId piece : trashTools_) unlockWithHint(piece);
    });
}

void Scene_GirlCleanUp::throwAway(int k) {
    bin_->throwIn(trash_[static_cast<std::size_t>(k)], [this, k] {
        finishTool(trashTools_[static_cast<std::size_t>(k)]);
        sparkle(5);
        // The first three pieces stop here with counts 1, 2 and 3; the fourth makes it 4 and sends
        // the bin away.
        if (++trashBinned_ < kRubbish) return;
        // The bin goes, and the dress tool shows it is next.
        bin_->leave([this] {
            setBusy(false);
            unlockWithHint(dressTool_);
        });
    });
}

// ---- 8. the dresses: the tools fly out, the dress buttons drop in ------------------------------------

void Scene_GirlCleanUp::swapBarForDresses() {
    placeSparkle(kFullScreen);
    // One sequence on the spare bar times the whole change, so dressesComeIn starts only after the
    // icons have left.
    spareBar_->run(seq(eng::wait(1_s), iconsLeave(kIconsAway, "m_btn.mp3"), eng::wait(0.8_s),
                       eng::moveTo(0.4_s, kSpareBarGone), eng::wait(0.1_s),
                       eng::call([this] { dressesComeIn(); })));
}

void Scene_GirlCleanUp::dressesComeIn() {
    std::vector<eng::Node*> buttons(dressButtons_.begin(), dressButtons_.end());
    toolBar()->run(seq(eng::wait(1_s), eng::moveTo(0.4_s, kFullScreen), moves::bounce(),
                       staggered(std::move(buttons), {std::begin(kHome), std::end(kHome)}, "m_btn.mp3"),
                       eng::wait(0.8_s), eng::wait(0.8_s), eng::call([this] {
                           // Set only after the buttons have landed and a further 1.6 s have
                           // passed; until then onSceneTouchBegan ignores taps, even on a button
                           // in flight.
                           dressesUnlocked_ = true;
                           finishTool(dressTool_);
                           offerChoice({dressButtons_.begin(), dressButtons_.end()});
                       })));
}

void Scene_GirlCleanUp::onSceneTouchBegan(eng::Vec2 p) {
    if (!dressesUnlocked_ || busy()) return;
    // The first box that contains the point wins, so where two boxes overlap the lower number is
    // chosen, and one tap never picks two dresses.
    for (int n = 1; n <= kDresses; ++n) {
        if (dressButtons_[static_cast<std::size_t>(n - 1)]->boundingBox().contains(p)) {
            chooseDress(n);
            return;
        }
    }
}

// Can run again for every new tap: the dress picture is simply replaced, and the finish button is
// asked for each time. n also names the picture, so it must be 1 to 6.
void Scene_GirlCleanUp::chooseDress(int n) {
    playSound("m_click.mp3");
    Animations::changetexture(dress_, numbered("sgc_dress_", n));
    sparkleAt(kSparkleDress, 6);
    showFinishButton();
}

// ---- the finish: the dress buttons fly up, the bar after them ----------------------------------------

void Scene_GirlCleanUp::playEnding() {
    std::vector<eng::Node*> buttons(dressButtons_.begin(), dressButtons_.end());
    std::vector<eng::Vec2> gone;
    // Built in the same order as the buttons, since staggered gets the two lists as pairs. Button
    // 6 goes from y 208 to 1298, button 1 from 838 to 1928.
    for (int n = 1; n <= kDresses; ++n) gone.push_back(home(n) + kButtonsLeaving);
    toolBar()->run(seq(eng::wait(1_s), staggered(std::move(buttons), std::move(gone), "m_popUp.mp3"),
                       eng::wait(0.3_s), eng::moveTo(0.4_s, kBarLeaving), eng::wait(0.8_s), eng::wait(0.8_s),
                       eng::call([this] { rainAndBurst(); })));
}
