#pragma once
#include <array>
#include <memory>
#include <optional>

#include "game/scenes/levels/CoinStore.h"
#include "game/scenes/levels/LevelBase.h"
#include "game/scenes/levels/pieces/DecorationPicker.h"

// The note board level 1 pushes over itself: the player puts a note, a sticker and a design on the
// classroom board. The last two items of each category are bought with coins; once one item of every
// category is on the board, the return button takes the player back to level 1.
class Scene_Disturb_Teacher_Pop : public LevelBase {
public:
    explicit Scene_Disturb_Teacher_Pop(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);
    bool init() override;

    // The return button: back to level 1.
    void MenuCloseCallback(eng::ImageButton* sender);

    static constexpr int kCategories = 3;  // note, sticker, design
    static constexpr int kItems = 4;
    static constexpr eng::Vec2 kCategoryHomes[kCategories] = {{160, 503}, {320, 503}, {480, 503}};
    static constexpr eng::Vec2 kItemSpots[kItems] = {{140, 333}, {255, 333}, {380, 333}, {505, 333}};
    static constexpr eng::Vec2 kBoardCentre{320, 698};
    static constexpr eng::Vec2 kReturnSpot{120, 978};
    // Where the sparkle bursts when a note, a sticker or a design lands.
    static constexpr eng::Vec2 kSparkleSpots[kCategories] = {{320, 698}, {320, 798}, {320, 898}};

    // A look from outside (tests, QA).
    CoinStore& store() { return *store_; }
    eng::Sprite* categoryButton(int c) const { return categoryButtons_[c]; }
    DecorationPicker& picker() { return *picker_; }
    eng::Sprite* itemButton(int c, int n) const { return picker_->itemButton(c, n); }
    eng::Sprite* lockTag(int c, int n) const { return picker_->lockTag(c, n); }
    eng::Sprite* appliedPicture(int c) const { return applied_[c]; }
    eng::ImageButton* returnButton() const { return returnButton_; }

protected:
    void onSceneTouchBegan(eng::Vec2 p) override;

private:
    void buildBoard();
    void buildCategoryButtons();
    void buildAppliedPictures();
    void buildStore();
    void buildPicker();
    void buildReturnButton();
    void buildParticles();

    void story();
    void dropNextCategoryButton();
    void choiceApplied();
    std::optional<IdleHint::Move> hintedMove() const;

    std::optional<CoinStore> store_;
    std::optional<DecorationPicker> picker_;
    std::optional<IdleHint> hint_;
    std::array<eng::Sprite*, kCategories> categoryButtons_{};
    std::array<eng::Sprite*, kCategories> applied_{};
    eng::Sprite* flying_ = nullptr;
    eng::ParticleSystem* sparkle_ = nullptr;
    eng::Menu* returnMenu_ = nullptr;
    eng::ImageButton* returnButton_ = nullptr;
    std::array<eng::ParticleSystem*, 3> finalParticles_{};
    int entryCounter_ = -1;  // staggered drop of the category buttons
};
