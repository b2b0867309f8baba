#pragma once
#include <array>
#include <memory>
#include <optional>

#include "game/scenes/levels/CoinStore.h"
#include "game/scenes/levels/LevelScene.h"

// The note board level 1 pushes over itself: the player puts a note, a sticker and a design on the
// classroom board. The last two items of each category are bought with coins; once one item of every
// category is on the board, the return button takes the player back to level 1.
class Scene_Disturb_Teacher_Pop : public LevelScene {
public:
    using LevelScene::LevelScene;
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
    eng::Sprite* itemButton(int c, int n) const { return itemButtons_[c][n]; }
    eng::Sprite* lockTag(int c, int n) const;
    eng::Sprite* appliedPicture(int c) const { return applied_[c]; }
    eng::ImageButton* returnButton() const { return returnButton_; }

protected:
    void story() override;
    void onSceneTouchBegan(eng::Vec2 p) override;

private:
    void buildBoard();
    void buildCategoryButtons();
    void buildItemRows();
    void buildAppliedPictures();
    void buildReturnButton();
    void buildParticles();
    void buildStore();

    void dropNextCategoryButton();
    bool touchCategory(eng::Vec2 p);
    bool touchItem(eng::Vec2 p);
    void openCategory(int c);
    void chooseItem(int n);
    void flyToBoard(int c, int n);
    void applyChoice(int c, int n);
    void hideItemRows();
    void itemBought(int c, int n);
    bool allCategoriesDone() const;

    std::optional<CoinStore> store_;
    std::array<eng::Sprite*, kCategories> categoryButtons_{};
    std::array<std::array<eng::Sprite*, kItems>, kCategories> itemButtons_{};
    // Tags on the third and fourth item of each category.
    std::array<std::array<eng::Sprite*, 2>, kCategories> lockTags_{};
    std::array<eng::Sprite*, kCategories> applied_{};
    eng::Sprite* flying_ = nullptr;
    eng::ParticleSystem* sparkle_ = nullptr;
    eng::Menu* returnMenu_ = nullptr;
    eng::ImageButton* returnButton_ = nullptr;
    std::array<eng::ParticleSystem*, 3> finalParticles_{};

    std::array<bool, kCategories> open_{};
    std::array<bool, kCategories> done_{};
    std::array<int, kCategories> chosen_{};
    int currentCategory_ = 0;
    int selectedItem_ = 0;
    int entryCounter_ = -1;  // staggered drop of the category buttons
};
