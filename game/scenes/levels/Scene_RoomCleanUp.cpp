#include "game/scenes/levels/Scene_RoomCleanUp.h"

#include "game/common/MyClass.h"
#include "game/scenes/levels/pieces/DirtArrival.h"

namespace {

// Where each tool rests in the bar along the right edge: basket, duster, the three school things.
constexpr eng::Vec2 kToolHome[] = {{545, 838}, {555, 708}, {550, 573}, {545, 468}, {550, 338}};
// Tools in the bar count from 1 while the array counts from 0, so home(3) is kToolHome[2], the
// first school thing at (550, 573). An n outside 1 to 5 reads past the table.
constexpr eng::Vec2 home(int n) {
    return kToolHome[n - 1];
}
constexpr eng::Vec2 kDirtySpot[] = {{100, 748}, {100, 648}, {336, 778}, {335, 678}};
constexpr eng::Vec2 kRubbishSpot[] = {{140, 378}, {340, 378}, {130, 168}, {280, 168}};
constexpr eng::Vec2 kObjectPlace[] = {{140, 388}, {240, 388}, {340, 388}};

// One screen width of 640 to the right of kFullScreen, so the bar starts out of sight and slides
// in to x = 320.
constexpr eng::Vec2 kBarAway{960, 548};
constexpr eng::Vec2 kBarLeaving{1188, 548};
constexpr eng::Vec2 kToolsAway{650, 0};
// The basket leaves along its own row: (545, 838) plus (700, 0) gives (1245, 838).
constexpr eng::Vec2 kBasketGone = kToolHome[0] + eng::Vec2{700, 0};
constexpr eng::Vec2 kRubbishAway{0, -1096};
constexpr eng::Vec2 kHandAbove{0, 25};
constexpr eng::Vec2 kHopLift{-30, 50};
constexpr float kHandBob = 15;

constexpr int kSpots = 4;
constexpr int kRubbish = 4;
constexpr int kObjects = 3;
constexpr float kDustScale = 7.f;
constexpr float kDusterInBar = 0.7f;
constexpr const char* kDusterResting = "src_duster.png";  // on its tile, in the bar
constexpr const char* kDusterHeld = "src_duster_held.png";
constexpr int kFaintOutline = 60;

// Tool numbers in the order of the tasks.

std::string numbered(const char* prefix, int n) {
    return prefix + std::to_string(n) + ".png";
}

}  // namespace

Scene_RoomCleanUp::Scene_RoomCleanUp(eng::Engine& engine)
    : TaskLevel(engine,
                {.story = {.card = "src_story.jpg",
                           .narration = "m_src_story_1.mp3",
                           .beats = usualBeats([this] { message("showSlot1"); }, [this] { dirtAppears(); },
                                               [this] { rubbishComesIn(); })},
                 .finish = {.spot = {540, 128}},
                 .sparkleSpot = RubbishBin::kSpot,
                 .bar = {.onScreen = kFullScreen},
                 .bannerOnFirstTouch = true}) {}

std::unique_ptr<eng::Scene> Scene_RoomCleanUp::createScene(eng::Engine& engine) {
    return makeScreen<Scene_RoomCleanUp>(engine, screens::kRoomCleanUp);
}

// ---- the room -----------------------------------------------------------------------------------------

bool Scene_RoomCleanUp::buildLevel() {
    buildRoom();
    buildDirt();
    buildRubbish();
    buildTools();
    return true;
}

void Scene_RoomCleanUp::buildRoom() {
    addSprite("src_bg.jpg", kFullScreen, -1);
    addSprite("src_table.png", kFullScreen, 1);
}

void Scene_RoomCleanUp::buildDirt() {
    for (int k = 0; k < kSpots; ++k) {
        auto* spot = addSprite(numbered("src_dirt_", k + 1), kDirtySpot[k], 3);
        spot->setOpacity(0);
        spot->setScale(kDustScale);
        dirt_.push_back(spot);
    }
    // The hands show where to rub once the duster is the tool to take.
    for (int k = 0; k < kSpots; ++k) {
        auto* hand = addSprite("p3_hand.png", kDirtySpot[k] + kHandAbove, 3);
        hand->setVisible(false);
        hand->run(moves::bob(-kHandBob));
        hands_.push_back(hand);
    }
    RubbedStains::Setup s;
    s.stains = dirt_;
    s.rubbed = [this](int k) {
        placeSparkle(kDirtySpot[k]);
        strokeSound("m_towel.mp3");
    };
    s.cleaned = [this](int k) {
        hands_[static_cast<std::size_t>(k)]->setVisible(false);
        sparkle(5);
    };
    stains_.emplace(std::move(s));
}

void Scene_RoomCleanUp::buildRubbish() {
    for (int k = 0; k < kRubbish; ++k)
        rubbish_.push_back(addSprite(numbered("src_trash_", k + 1), kRubbishSpot[k] + kRubbishAway, 7));
    bin_.emplace(*this);
}

void Scene_RoomCleanUp::buildTools() {
    addToolBar("src_bar.png", kBarAway);
    basket_ = addToolIcon("src_bakset.png", home(1), kToolsAway, 9);
    duster_ = addToolIcon(kDusterResting, home(2), kToolsAway, 11);
    duster_->setScale(kDusterInBar);
    // The school things wait in the bar as round tiles, like every other level's tools: the things
    // themselves are taller than a slot and drew over each other. The thing comes out of its tile
    // when it is taken, and goes back into it when it is dropped beside its place.
    for (int k = 0; k < kObjects; ++k) {
        objectIcons_.push_back(addToolIcon(numbered("src_item_icon_", k + 1), home(k + 3), kToolsAway, 11));
        auto* object = addSprite(numbered("src_item_", k + 1), home(k + 3), 11);
        object->setVisible(false);
        objects_.push_back(object);
        auto* outline = addSprite(numbered("src_item_", k + 1), kObjectPlace[k], 11);
        outline->setOpacity(0);
        outlines_.push_back(outline);
    }

    basketTool_ =
        addTool({.icon = 1, .home = home(1), .effect = [this] { bringDustbin(); }, .tapOnly = true});
    for (int k = 0; k < kRubbish; ++k)
        rubbishTools_.push_back(addTool({.drag = rubbish_[static_cast<std::size_t>(k)],
                                         .home = kRubbishSpot[k],
                                         .offset = {0, 20},
                                         .target = [this] { return bin_->dropZone(); },
                                         .effect = [this, k] { throwAway(k); },
                                         .ready = [this] { return !dusterUnlocked_; }}));
    // Full size in the hand, without the tile it waits on in the bar; a miss leaves it small on its
    // tile at home, wobbling as any tool does.
    dusterTool_ = addTool({.icon = 2,
                           .home = home(2),
                           .offset = {0, 20},
                           .rub = [this](eng::Vec2 p) { return stains_->rub(p); },
                           .area = [this] { return stains_->nextArea(); },
                           .effect = [this] { dustingDone(); },
                           .picked =
                               [this] {
                                   stopWobble(duster_);
                                   duster_->setPicture(kDusterHeld);
                               },
                           .returned = [this] { duster_->setPicture(kDusterResting); },
                           .miss = Miss::RestSmall});
    for (int k = 0; k < kObjects; ++k)
        objectTools_.push_back(addTool(
            {.icon = k + 3,
             .drag = objects_[static_cast<std::size_t>(k)],
             .home = home(k + 3),
             .target = [this, k] { return outlines_[static_cast<std::size_t>(k)]->boundingBox(); },
             .effect = [this, k] { putBack(k); },
             .picked =
                 [this, k] {
                     outlines_[static_cast<std::size_t>(k)]->setOpacity(kFaintOutline);
                     objectIcons_[static_cast<std::size_t>(k)]->setVisible(false);
                 },
             .returned = [this, k] { objectIcons_[static_cast<std::size_t>(k)]->setVisible(true); }}));
}

// ---- during the story: dust lands on the mirror and the window, rubbish comes in ---------------------

void Scene_RoomCleanUp::dirtAppears() {
    auto land = moves::dirtArrival({dirt_.begin(), dirt_.end()}, [this] {
        playSound("m_popUp.mp3");
        playSound("m_btn.mp3");
    });
    std::vector<eng::ActionPtr> steps;
    for (int k = 0; k < kSpots; ++k) {
        if (k > 0) steps.push_back(eng::wait(0.3_s));
        steps.push_back(land());
    }
    run(eng::sequence(std::move(steps)));
}

void Scene_RoomCleanUp::rubbishComesIn() {
    std::vector<eng::Node*> pieces(rubbish_.begin(), rubbish_.end());
    run(seq(eng::wait(1_s),
            staggered(std::move(pieces), {std::begin(kRubbishSpot), std::end(kRubbishSpot)}, "m_btn.mp3")));
}

// ---- 1. the basket brings the dustbin -----------------------------------------------------------------

void Scene_RoomCleanUp::bringDustbin() {
    placeSparkle(RubbishBin::kSpot);
    sparkle(6);
    bin_->comeWith(basket_, kBasketGone, [this] {
        finishTool(basketTool_);
        playSound("m_btn.mp3");
        for (ToolId piece : rubbishTools_) unlockWithHint(piece);
    });
}

// ---- 2. the rubbish into the dustbin --------------------------------------------------------------------

void Scene_RoomCleanUp::throwAway(int k) {
    bin_->throwIn(rubbish_[static_cast<std::size_t>(k)], [this, k] {
        finishTool(rubbishTools_[static_cast<std::size_t>(k)]);
        sparkle(5);
        if (++thrown_ == kRubbish) bin_->leave([this] { dusterReady(); });
    });
}

// The duster shows itself with its own wobble, and the hands point at the dust.
void Scene_RoomCleanUp::dusterReady() {
    dusterUnlocked_ = true;
    setBusy(false);
    unlock(dusterTool_);
    wobble(duster_, home(2), wobbleOf({0, -10}, 3.f, 0.3_s, 0.3_s));
    for (int k = 0; k < kSpots; ++k)
        if (!stains_->clean(k)) hands_[static_cast<std::size_t>(k)]->setVisible(true);
}

// ---- 3. the duster over the dusty spots -----------------------------------------------------------------

void Scene_RoomCleanUp::dustingDone() {
    bringToolHome(dusterTool_, [this] {
        duster_->setVisible(false);
        finishTool(dusterTool_);
        for (ToolId object : objectTools_) unlockWithHint(object);
    });
}

// ---- 4. the school things back onto the shelf -----------------------------------------------------------

void Scene_RoomCleanUp::putBack(int k) {
    auto i = static_cast<std::size_t>(k);
    placeSparkle(kObjectPlace[k]);
    objects_[i]->run(seq(moves::hopInto(kObjectPlace[k], kHopLift), eng::call([this, i] {
                             sparkle(5);
                             outlines_[i]->setVisible(false);
                             finishTool(objectTools_[i]);
                             if (++placed_ < kObjects) return;
                             playSound("m_sparking.mp3");
                             showFinishButton();
                         })));
}

// ---- the finish: the bar slides away, then the common ending --------------------------------------------

void Scene_RoomCleanUp::playEnding() {
    toolBar()->run(seq(eng::moveTo(0.3_s, kBarLeaving), eng::call([this] { rainAndBurst(); })));
}
