#include "game/scenes/levels/Scene_Disturb_Teacher_Pop.h"

#include <iterator>
#include <string>

#include "game/app/SceneFlow.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"
#include "game/scenes/levels/pieces/LevelMoves.h"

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

// Added to a button's home, this gives its starting place: {160, 503} becomes {160, 1599}.
constexpr eng::Vec2 kAboveScreen{0, 1096};
constexpr float kLockTagScale = 0.7f;

}  // namespace

// Nothing moves while it fades out on the back key.
Scene_Disturb_Teacher_Pop::Scene_Disturb_Teacher_Pop(eng::Engine& engine)
    : LevelBase(engine, BackExit::StandStill) {}

std::unique_ptr<eng::Scene> Scene_Disturb_Teacher_Pop::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Disturb_Teacher_Pop>(engine, screens::kNoteBoard);
}

// ---- creation -------------------------------------------------------------------------------------------

bool Scene_Disturb_Teacher_Pop::init() {
    listenForTouches();
    // Built like every level's, but the note board never finishes, so it is never shown.
    buildCompletionPanel();
    buildBoard();
    buildCategoryButtons();
    buildAppliedPictures();
    buildParticles();
    buildStore();
    buildPicker();
    buildReturnButton();
    run(seq(eng::wait(1_s), eng::call([this] { story(); })));
    listenForBackKey();
    hint_.emplace(*this, [this] { return hintedMove(); });
    return true;
}

// The idle hand: a choice for every category, then the way back to the classroom; nothing while a
// choice flies, a popup is open or the board is being left.
std::optional<IdleHint::Move> Scene_Disturb_Teacher_Pop::hintedMove() const {
    if (leaving() || !onTop() || store_->popupOpen() || flying_->visible()) return std::nullopt;
    if (returnButton_->visible())
        return IdleHint::Move{"c_btn_next.png", IdleHint::Gesture::Tap, returnButton_->boundingBox(), {}};
    return picker_->nextMove();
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

// Item 1's picture is only a starting texture here, so the sprites stay hidden. The flying picture
// lies one layer below the applied ones, at 4 against 5.
void Scene_Disturb_Teacher_Pop::buildAppliedPictures() {
    for (int c = 0; c < kCategories; ++c) {
        applied_[c] = addSprite(kAppliedPrefixes[c] + std::string("1.png"), kBoardCentre, 5);
        applied_[c]->setVisible(false);
    }
    flying_ = addSprite(kAppliedPrefixes[0] + std::string("1.png"), kBoardCentre, 4);
    flying_->setVisible(false);
}

void Scene_Disturb_Teacher_Pop::buildStore() {
    CoinStore::Setup setup;
    // Rows are copied in category order, so a row's index is the category number used everywhere
    // else in this class.
    setup.keyRows.assign(std::begin(kKeyRows), std::end(kKeyRows));
    // An item number outside 0 to 3 gets the board's centre instead of reading past the end of
    // kItemSpots.
    setup.itemSpot = [](int n) { return n >= 0 && n < kItems ? kItemSpots[n] : kBoardCentre; };
    // picker_ is still empty at this point. The lambda looks it up only when a purchase is
    // reported, so the store can be built first.
    setup.itemBought = [this](int c, int n) { picker_->itemBought(c, n); };
    store_.emplace(*this, std::move(setup));
}

// One index c ties together a category's button, its layer on the board, its picture prefix and
// its sparkle spot, so these arrays must keep the same order.
void Scene_Disturb_Teacher_Pop::buildPicker() {
    DecorationPicker::Setup p;
    for (int c = 0; c < kCategories; ++c)
        p.categories.push_back({.button = categoryButtons_[c],
                                .layer = applied_[c],
                                .choicePrefix = kAppliedPrefixes[c],
                                .sparkleSpot = kSparkleSpots[c]});
    p.itemPrefix = "sdpt_btn_";
    p.itemSpots.assign(std::begin(kItemSpots), std::end(kItemSpots));
    p.lockTagScale = kLockTagScale;
    p.centre = kBoardCentre;
    p.flying = flying_;
    p.sparkle = sparkle_;
    // Dereferences the optional, so buildStore() must have run. store_ is also declared before
    // picker_, and so is destroyed after it.
    p.store = &*store_;
    p.applied = [this](int, int) { choiceApplied(); };
    picker_.emplace(*this, std::move(p));
}

void Scene_Disturb_Teacher_Pop::buildReturnButton() {
    returnMenu_ = addMenu(49);
    returnButton_ = returnMenu_->addButton("c_btn_next.png", "c_btn_next_p.png", kReturnSpot,
                                           [this](eng::ImageButton* b) { MenuCloseCallback(b); });
    // Stays hidden until choiceApplied() finds all categories done; the swaying already runs
    // meanwhile.
    returnButton_->setVisible(false);
    returnButton_->run(moves::sway());
}

void Scene_Disturb_Teacher_Pop::buildParticles() {
    sparkle_ = addParticles("p_done.plist", kBoardCentre, 50);
    finalParticles_ = {addParticles("p_final_screen.plist", {450, 1048}, 5),
                       addParticles("p_final_screen_1.plist", {190, 1048}, 50),
                       addParticles("p_final_screen_2.plist", {320, 148}, 50)};
}

// ---- intro: the category buttons drop in one after another -----------------------------------------------

void Scene_Disturb_Teacher_Pop::story() {
    // Starts one below the first index, because dropNextCategoryButton() increments before it uses
    // the counter.
    entryCounter_ = -1;
    auto next = [this] { return eng::call([this] { dropNextCategoryButton(); }); };
    // The buttons start 0.3, 0.6 and 0.9 s into the intro. There is one wait and drop pair per
    // category, written out by hand, so a change of kCategories needs a change here too.
    run(seq(eng::wait(0.3_s), next(), eng::wait(0.3_s), next(), eng::wait(0.3_s), next()));
}

void Scene_Disturb_Teacher_Pop::dropNextCategoryButton() {
    ++entryCounter_;
    if (entryCounter_ < 0 || entryCounter_ >= kCategories) return;
    // The button falls to 30 below its home, hops up 20 and sinks back. From a home at y 503 it
    // passes 473 and 493 and rests at 473.
    categoryButtons_[entryCounter_]->run(
        seq(eng::moveTo(0.4_s, kCategoryHomes[entryCounter_] - eng::Vec2{0, 30}), eng::moveBy(0.1_s, {0, 20}),
            eng::moveBy(0.1_s, {0, -20})));
    playSound("m_btn.mp3");
}

// ---- touches ----------------------------------------------------------------------------------------------

void Scene_Disturb_Teacher_Pop::onSceneTouchBegan(eng::Vec2 p) {
    if (!leaving()) picker_->touch(p);
}

// A note, a sticker or a design has landed on the board.
void Scene_Disturb_Teacher_Pop::choiceApplied() {
    sparkle_->stop();
    // Runs after every landing, so swapping an item for another later just shows the button again.
    if (picker_->allDone()) returnButton_->setVisible(true);
}

// ---- back to level 1 --------------------------------------------------------------------------------------

void Scene_Disturb_Teacher_Pop::MenuCloseCallback(eng::ImageButton* sender) {
    // It waits, like the menus, while a choice flies or a popup is open: level 1 would come back with
    // the coin popup or the mini store still waiting on the board.
    if (sender != returnButton_ || !returnButton_->visible() || leaving() || store_->popupOpen()) return;
    playSound("m_click.mp3");
    returnButton_->setVisible(false);
    store_->setPopupOpen(true);
    startLeaving();
    // Opened on its own (the QA runner can) there is no level below to go back to.
    if (engine().director().stackDepth() > 1)
        flow::pop(engine());
    else
        flow::goHome(engine(), 1_s);
}
