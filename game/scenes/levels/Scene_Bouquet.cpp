#include "game/scenes/levels/Scene_Bouquet.h"

#include <iterator>
#include <string>

#include "game/app/SceneFlow.h"
#include "game/common/MyClass.h"
#include "game/scenes/levels/pieces/LevelMoves.h"

namespace {

// Saved keys of the items for sale, one row per category: the third item uses the first name of its
// row, the last two names belong to no item.
const CoinStore::KeyRow kKeyRows[Scene_Bouquet::kCategories] = {
    {"blush1", "blush2", "blush3", "blush4", "blush5", "blush6"},
    {"eye_shade1", "eye_shade2", "eye_shade3", "eye_shade4", "eye_shade5", "eye_shade6"},
    {"crown11", "crown12", "crown13", "crown14", "crown15", "crown16"},
    {"stick11", "stick12", "stick13", "stick14", "stick15", "stick16"},
};

// What item n of a category puts on the bouquet: prefix + (n + 1) + ".png".
constexpr const char* kChoicePrefixes[Scene_Bouquet::kCategories] = {"sbouquot_buqet_", "sbouquet_flower_",
                                                                     "sbouquet_ribbon_", "sbouquet_texture_"};
enum Category { kPaper, kFlowers, kRibbon, kPattern };

constexpr eng::Vec2 kBelowScreen{0, -1096};
constexpr eng::Vec2 kBarAway{-320, 548};
constexpr eng::Vec2 kResting{0, -30};  // the buttons end 30 below their homes
constexpr float kRibbonItemScale = 0.7f;
// A lock tag at full size is wider than its item and hides it; at 0.7 the item shows round it.
constexpr float kLockTagScale = 0.7f;

constexpr int kBouquetZ = 2;
constexpr int kMenuZ = 3;
constexpr int kItemBarZ = 4;
constexpr int kCardZ = 4;
constexpr int kFlyingZ = 6;
constexpr int kFinishMenuZ = 49;

}  // namespace

// Nothing moves while it fades out on the back key.
Scene_Bouquet::Scene_Bouquet(eng::Engine& engine) : LevelBase(engine, BackExit::StandStill) {}

std::unique_ptr<eng::Scene> Scene_Bouquet::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Bouquet>(engine, screens::kBouquet);
}

// ---- creation -------------------------------------------------------------------------------------------

bool Scene_Bouquet::init() {
    listenForTouches();
    message("cacheSlot1");
    buildCompletionPanel();
    buildShop();
    buildBouquet();
    buildMenus();
    buildParticles();
    buildStore();
    buildPicker();
    buildFinishButton();
    storyCard_.emplace(*this, "sbouquet_story_bg.jpg", "sbouquet_text_1.png", eng::Vec2{280, 498});
    run(seq(eng::wait(1_s), eng::call([this] { story(); })));
    listenForBackKey();
    hint_.emplace(*this, [this] { return hintedMove(); });
    return true;
}

// The idle hand: a choice for every category, then the card, then the finish button; nothing while a
// choice flies, a popup is open or the bouquet is being left.
std::optional<IdleHint::Move> Scene_Bouquet::hintedMove() const {
    if (leaving() || !onTop() || completionPanel()->visible() || store_->popupOpen() || flying_->visible())
        return std::nullopt;
    if (finishButton_->visible())
        return IdleHint::Move{"c_btn_next.png", IdleHint::Gesture::Tap, finishButton_->boundingBox(), {}};
    if (cardTaken_) return std::nullopt;
    if (cardUnlocked_)
        return IdleHint::Move{
            "sbouquet_card_btn.png", IdleHint::Gesture::Tap, cardButton_->boundingBox(), {}};
    return picker_->nextMove();
}

void Scene_Bouquet::buildShop() {
    addSprite("sbouquet_bg.jpg", kBouquetCentre, -1);
}

// The bouquet itself, then its pattern, its bow and its flowers on top: one picture per category,
// all over the whole screen, so any four choices stack into one bouquet.
void Scene_Bouquet::buildBouquet() {
    layers_[kPaper] = addSprite("sbouquot_buqet.png", kBouquetCentre, kBouquetZ);
    auto hiddenLayer = [this](const char* picture) {
        auto* s = addSprite(picture, kBouquetCentre, kBouquetZ);
        s->setVisible(false);
        return s;
    };
    layers_[kPattern] = hiddenLayer("sbouquet_texture_1.png");
    layers_[kRibbon] = hiddenLayer("sbouquet_ribbon_4.png");
    layers_[kFlowers] = hiddenLayer("sbouquet_flower_1.png");
    flying_ = addSprite("sbouquet_flower_1.png", kBouquetCentre, kFlyingZ);
    flying_->setVisible(false);
}

void Scene_Bouquet::buildMenus() {
    categoryBar_ = addSprite("sbouquet_bar.png", kBarAway, kMenuZ);
    for (int c = 0; c < kCategories; ++c)
        categoryButtons_[c] = addSprite("sbouquet_btn_" + std::to_string(c + 1) + ".png",
                                        kCategoryHomes[c] + kBelowScreen, kMenuZ);
    itemBar_ = addSprite("sbouquet_bar_1.png", kBouquetCentre, kItemBarZ);
    itemBar_->setVisible(false);
    card_ = addSprite("sbouquet_card.png", kCardHome, kCardZ);
    card_->setScale(0.f);
    cardButton_ = addSprite("sbouquet_card_btn.png", kCardHome + kBelowScreen, kCardZ);
}

void Scene_Bouquet::buildParticles() {
    sparkle_ = addParticles("p_done.plist", kBouquetCentre, 50);
    finalBurst_ = addParticles("p_final_screen.plist", {450, 1048}, 5);
    finalParticles_ = {addParticles("p_final_screen_1.plist", {190, 1048}, 50),
                       addParticles("p_final_screen_2.plist", {320, 148}, 50)};
}

void Scene_Bouquet::buildStore() {
    CoinStore::Setup setup;
    setup.keyRows.assign(std::begin(kKeyRows), std::end(kKeyRows));
    setup.itemSpot = [](int n) { return n >= 0 && n < kItems ? kItemSpots[n] : kBouquetCentre; };
    setup.itemBought = [this](int c, int n) { picker_->itemBought(c, n); };
    store_.emplace(*this, std::move(setup));
}

void Scene_Bouquet::buildPicker() {
    DecorationPicker::Setup p;
    for (int c = 0; c < kCategories; ++c)
        p.categories.push_back({.button = categoryButtons_[c],
                                .layer = layers_[c],
                                .choicePrefix = kChoicePrefixes[c],
                                .sparkleSpot = kSparkleSpots[c],
                                .itemScale = c == kRibbon ? kRibbonItemScale : 1.f});
    p.itemPrefix = "sbouquet_btn_";
    p.itemSpots.assign(std::begin(kItemSpots), std::end(kItemSpots));
    p.lockTagScale = kLockTagScale;
    p.centre = kBouquetCentre;
    p.flying = flying_;
    p.itemBar = itemBar_;
    p.sparkle = sparkle_;
    p.store = &*store_;
    p.applied = [this](int, int) { choiceApplied(); };
    picker_.emplace(*this, std::move(p));
}

void Scene_Bouquet::buildFinishButton() {
    finishMenu_ = addMenu(kFinishMenuZ);
    finishButton_ = finishMenu_->addButton("c_btn_next.png", "c_btn_next_p.png", kFinishSpot,
                                           [this](eng::ImageButton* b) { MenuCloseCallback(b); });
    finishButton_->setVisible(false);
    finishButton_->run(moves::sway());
}

// ---- story: two captions, then the category bar and its buttons ------------------------------------------

void Scene_Bouquet::story() {
    StoryCard& card = *storyCard_;
    card.run(seq(card.arrive(), card.narrate("m_bouquet_story_1.mp3"), eng::wait(3_s),
                 card.captionBecomes("sbouquet_text_2.png"), card.narrate("m_bouquet_story_2.mp3"),
                 eng::wait(3_s), card.leave(), eng::call([this] { message("showSlot1"); }), eng::wait(1_s),
                 eng::call([this] { barEntry(); })));
}

void Scene_Bouquet::barEntry() {
    entryCounter_ = -1;
    auto rise = [this] { return seq(eng::wait(0.3_s), eng::call([this] { nextCategoryRises(); })); };
    auto cardButtonRises = eng::call([this] {
        cardButton_->run(seq(eng::moveTo(0.4_s, kCardHome + kResting), eng::moveBy(0.1_s, {0, 30}),
                             eng::moveBy(0.1_s, {0, -30})));
    });
    categoryBar_->run(seq(eng::moveTo(0.4_s, kBouquetCentre), eng::moveBy(0.1_s, {30, 0}),
                          eng::moveBy(0.1_s, {-30, 0}), eng::wait(1_s), rise(), rise(), rise(), rise(),
                          eng::wait(0.3_s), std::move(cardButtonRises), eng::wait(0.4_s), eng::wait(1_s)));
}

void Scene_Bouquet::nextCategoryRises() {
    ++entryCounter_;
    if (entryCounter_ < 0 || entryCounter_ >= kCategories) return;
    categoryButtons_[entryCounter_]->run(seq(eng::moveTo(0.4_s, kCategoryHomes[entryCounter_] + kResting),
                                             eng::moveBy(0.1_s, {0, 20}), eng::moveBy(0.1_s, {0, -20})));
    playSound("m_btn.mp3");
}

// ---- touches ----------------------------------------------------------------------------------------------

void Scene_Bouquet::onSceneTouchBegan(eng::Vec2 p) {
    if (leaving()) return;
    if (!picker_->touch(p)) touchCard(p);
}

// A paper, flowers, a ribbon or a pattern has landed on the bouquet.
void Scene_Bouquet::choiceApplied() {
    if (picker_->allDone()) unlockCard();
}

// The card button starts to wobble once, when every category has its first choice.
void Scene_Bouquet::unlockCard() {
    if (cardUnlocked_) return;
    cardUnlocked_ = true;
    cardButton_->run(moves::wobble({-3, 5}, 4.f, 0.3_s, 0.3_s));
}

bool Scene_Bouquet::touchCard(eng::Vec2 p) {
    if (!cardButton_->boundingBox().contains(p) || !cardUnlocked_ || cardTaken_ || store_->popupOpen())
        return false;
    playSound("m_click.mp3");
    cardTaken_ = true;
    cardButton_->stopAllActions();
    // Upright on its bed again rather than caught mid-wobble.
    cardButton_->setRotation(0);
    cardButton_->setPosition(kCardHome + kResting);
    card_->run(seq(moves::growInto(kBouquetCentre, 1_s), eng::call([this] { cardLanded(); })));
    return true;
}

void Scene_Bouquet::cardLanded() {
    sparkle_->setPosition(kCardSparkle);
    MyClass::Sparking(sparkle_, 6);
    finishButton_->setVisible(true);
}

// ---- finish -----------------------------------------------------------------------------------------------

bool Scene_Bouquet::overTheDinner() const {
    const eng::Director& d = engine().director();
    return d.stackDepth() > 1 && d.sceneAt(d.stackDepth() - 2)->name() == screens::kDinner.view();
}

void Scene_Bouquet::MenuCloseCallback(eng::ImageButton* sender) {
    // Like every other button here it waits while a choice flies or a popup is open: the landing would
    // open the item rows again under the panel, and the panel would come in behind the popup.
    if (sender != finishButton_ || !finishButton_->visible() || leaving() || store_->popupOpen()) return;
    playSound("m_click.mp3");
    finishButton_->setVisible(false);
    store_->setPopupOpen(true);
    // Made for the dinner table: back to the dinner, which goes on to its own finish.
    if (overTheDinner()) {
        startLeaving();
        flow::pop(engine(), eng::Transition::fade(1_s));
        return;
    }
    MyClass::levelComplete(completionPanel(), finalBurst_);
    for (eng::ParticleSystem* p : finalParticles_) p->start();
    run(seq(eng::wait(0.5_s), eng::call([this] {
                for (eng::ParticleSystem* p : finalParticles_) p->stop();
            })));
}
