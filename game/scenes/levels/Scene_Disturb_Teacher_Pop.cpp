#include "game/scenes/levels/Scene_Disturb_Teacher_Pop.h"

#include <iterator>
#include <string>

#include "game/app/SceneFlow.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"

namespace {

// Saved keys of the items for sale: the third item of a category uses the first name of its row.
const CoinStore::KeyRow kKeyRows[Scene_Disturb_Teacher_Pop::kCategories] = {
    {"note1", "note2", "note3", "note4", "note5", "note6"},
    {"sticker1", "sticker2", "sticker3", "sticker4", "sticker5", "sticker6"},
    {"design1", "design2", "design3", "design4", "design5", "design6"},
};

// What an item of each category puts on the board: prefix + (item + 1) + ".png".
constexpr const char* kAppliedPrefixes[Scene_Disturb_Teacher_Pop::kCategories] = {
    "sdtp_note_", "sdtp_stiker_", "sdpt_design_"};

constexpr eng::Vec2 kAboveScreen{0, 1096};
constexpr float kLockTagScale = 0.7f;

std::string pictureOf(int c, int n) {
    return kAppliedPrefixes[c] + std::to_string(n + 1) + ".png";
}

}  // namespace

std::unique_ptr<eng::Scene> Scene_Disturb_Teacher_Pop::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Disturb_Teacher_Pop>(engine, "Scene_Disturb_Teacher_Pop");
}

// ---- creation -------------------------------------------------------------------------------------------

bool Scene_Disturb_Teacher_Pop::init() {
    listenForTouches();
    // Built like every level's, but the note board never finishes, so it is never shown.
    buildCompletionPanel();
    buildBoard();
    buildCategoryButtons();
    buildItemRows();
    buildAppliedPictures();
    buildStore();
    buildReturnButton();
    buildParticles();
    run(seq(eng::wait(1_s), eng::call([this] { story(); })));
    listenForBackKey(BackExit::StandStill);
    return true;
}

void Scene_Disturb_Teacher_Pop::buildBoard() {
    addSprite("sdt_bg_1.jpg", {320, 548}, -1);
    addSprite("sdtp_pop.png", {320, 548}, 0);
    addSprite("sdtp_board.png", kBoardCentre, 1);
}

void Scene_Disturb_Teacher_Pop::buildCategoryButtons() {
    for (int c = 0; c < kCategories; ++c)
        categoryButtons_[c] =
            addSprite("sdpt_btn_" + std::to_string(c + 1) + ".png", kCategoryHomes[c] + kAboveScreen, 3);
}

void Scene_Disturb_Teacher_Pop::buildItemRows() {
    for (int c = 0; c < kCategories; ++c) {
        for (int n = 0; n < kItems; ++n) {
            itemButtons_[c][n] = addSprite(
                "sdpt_btn_" + std::to_string(c + 1) + "_" + std::to_string(n + 1) + ".png", kItemSpots[n], 5);
            itemButtons_[c][n]->setVisible(false);
        }
        for (int k = 0; k < 2; ++k) {
            eng::Sprite* tag = addSprite("c_coin_" + std::to_string(k + 1) + ".png",
                                         kItemSpots[CoinStore::kFreeItems + k], 20);
            tag->setScale(kLockTagScale);
            tag->setVisible(false);
            lockTags_[c][k] = tag;
        }
    }
}

void Scene_Disturb_Teacher_Pop::buildAppliedPictures() {
    for (int c = 0; c < kCategories; ++c) {
        applied_[c] = addSprite(pictureOf(c, 0), kBoardCentre, 5);
        applied_[c]->setVisible(false);
    }
    flying_ = addSprite(pictureOf(0, 0), kBoardCentre, 4);
    flying_->setVisible(false);
}

void Scene_Disturb_Teacher_Pop::buildStore() {
    CoinStore::Setup setup;
    setup.keyRows.assign(std::begin(kKeyRows), std::end(kKeyRows));
    setup.itemSpot = [](int n) { return n >= 0 && n < kItems ? kItemSpots[n] : kBoardCentre; };
    setup.itemBought = [this](int c, int n) { itemBought(c, n); };
    store_.emplace(*this, std::move(setup));
}

void Scene_Disturb_Teacher_Pop::buildReturnButton() {
    returnMenu_ = addMenu(49);
    returnButton_ = returnMenu_->addButton("c_btn_next.png", "c_btn_next_p.png", kReturnSpot,
                                           [this](eng::ImageButton* b) { MenuCloseCallback(b); });
    returnButton_->setVisible(false);
    returnButton_->run(eng::forever(seq(eng::moveBy(0.3_s, {10, 0}), eng::moveBy(0.3_s, {-10, 0}))));
}

void Scene_Disturb_Teacher_Pop::buildParticles() {
    sparkle_ = addParticles("p_done.plist", kBoardCentre, 50);
    finalParticles_ = {addParticles("p_final_screen.plist", {450, 1048}, 5),
                       addParticles("p_final_screen_1.plist", {190, 1048}, 50),
                       addParticles("p_final_screen_2.plist", {320, 148}, 50)};
}

eng::Sprite* Scene_Disturb_Teacher_Pop::lockTag(int c, int n) const {
    int k = n - CoinStore::kFreeItems;
    return k >= 0 && k < 2 ? lockTags_[c][k] : nullptr;
}

// ---- intro: the category buttons drop in one after another -----------------------------------------------

void Scene_Disturb_Teacher_Pop::story() {
    entryCounter_ = -1;
    auto next = [this] { return eng::call([this] { dropNextCategoryButton(); }); };
    run(seq(eng::wait(0.3_s), next(), eng::wait(0.3_s), next(), eng::wait(0.3_s), next()));
}

void Scene_Disturb_Teacher_Pop::dropNextCategoryButton() {
    ++entryCounter_;
    if (entryCounter_ < 0 || entryCounter_ >= kCategories) return;
    categoryButtons_[entryCounter_]->run(
        seq(eng::moveTo(0.4_s, kCategoryHomes[entryCounter_] - eng::Vec2{0, 30}), eng::moveBy(0.1_s, {0, 20}),
            eng::moveBy(0.1_s, {0, -20})));
    playSound("m_btn.mp3");
}

// ---- touches ----------------------------------------------------------------------------------------------

void Scene_Disturb_Teacher_Pop::onSceneTouchBegan(eng::Vec2 p) {
    if (leaving_ || touchCategory(p)) return;
    touchItem(p);
}

bool Scene_Disturb_Teacher_Pop::touchCategory(eng::Vec2 p) {
    for (int c = 0; c < kCategories; ++c) {
        if (!categoryButtons_[c]->boundingBox().contains(p) || open_[c] || store_->popupOpen()) continue;
        openCategory(c);
        return true;
    }
    return false;
}

bool Scene_Disturb_Teacher_Pop::touchItem(eng::Vec2 p) {
    const int c = currentCategory_;
    if (!open_[c] || store_->popupOpen()) return false;
    for (int n = 0; n < kItems; ++n) {
        if (!itemButtons_[c][n]->boundingBox().contains(p)) continue;
        chooseItem(n);
        return true;
    }
    return false;
}

void Scene_Disturb_Teacher_Pop::openCategory(int c) {
    store_->setPopupOpen(true);
    playSound("m_click.mp3");
    currentCategory_ = c;
    hideItemRows();
    open_[c] = true;
    for (eng::Sprite* item : itemButtons_[c]) item->setVisible(true);
    for (int n = CoinStore::kFreeItems; n < kItems; ++n)
        if (store_->boughtValue(c, n) == 0) lockTag(c, n)->setVisible(true);
    store_->setPopupOpen(false);
}

void Scene_Disturb_Teacher_Pop::chooseItem(int n) {
    playSound("m_click.mp3");
    selectedItem_ = n;
    store_->setPopupOpen(true);
    const int c = currentCategory_;
    if (store_->isLocked(c, n)) {
        store_->offer(c, n);
        return;
    }
    chosen_[c] = n;
    flyToBoard(c, n);
}

void Scene_Disturb_Teacher_Pop::flyToBoard(int c, int n) {
    flying_->stopAllActions();
    flying_->setScale(0.f);
    flying_->setPosition(kItemSpots[n]);
    Animations::changetexture(flying_, pictureOf(c, n));
    flying_->setVisible(true);
    flying_->run(
        eng::together(seq(eng::moveTo(1_s, kBoardCentre), eng::call([this, c, n] { applyChoice(c, n); })),
                      eng::scaleTo(1_s, 1.f)));
}

void Scene_Disturb_Teacher_Pop::applyChoice(int c, int n) {
    flying_->setVisible(false);
    applied_[c]->setVisible(true);
    Animations::changetexture(applied_[c], pictureOf(c, n));
    sparkle_->setPosition(kSparkleSpots[c]);
    MyClass::Sparking(sparkle_, 6);
    done_[c] = true;
    hideItemRows();
    sparkle_->stop();
    if (allCategoriesDone()) returnButton_->setVisible(true);
    store_->setPopupOpen(false);
}

void Scene_Disturb_Teacher_Pop::hideItemRows() {
    for (int c = 0; c < kCategories; ++c) {
        for (eng::Sprite* item : itemButtons_[c]) item->setVisible(false);
        for (eng::Sprite* tag : lockTags_[c]) tag->setVisible(false);
        open_[c] = false;
    }
}

void Scene_Disturb_Teacher_Pop::itemBought(int c, int n) {
    if (eng::Sprite* tag = lockTag(c, n)) tag->setVisible(false);
}

bool Scene_Disturb_Teacher_Pop::allCategoriesDone() const {
    for (bool d : done_)
        if (!d) return false;
    return true;
}

// ---- back to level 1 --------------------------------------------------------------------------------------

void Scene_Disturb_Teacher_Pop::MenuCloseCallback(eng::ImageButton* sender) {
    if (sender != returnButton_ || !returnButton_->visible() || leaving_) return;
    playSound("m_click.mp3");
    returnButton_->setVisible(false);
    store_->setPopupOpen(true);
    leaving_ = true;
    // Opened on its own (the QA runner can) there is no level below to go back to.
    if (engine().director().stackDepth() > 1)
        flow::pop(engine());
    else
        flow::goHome(engine(), 1_s);
}
