#pragma once
#include <array>
#include <memory>
#include <optional>

#include "game/scenes/levels/CoinStore.h"
#include "game/scenes/levels/LevelBase.h"
#include "game/scenes/levels/pieces/DecorationPicker.h"
#include "game/scenes/levels/pieces/StoryCard.h"

// Level 6: the player makes a bouquet. From four categories (paper, flowers, ribbon, pattern) one item
// each flies onto the bouquet; the last four items of every category are bought with coins. With all
// four applied the card button wobbles; the card lands on the bouquet and the finish button shows.
// Pushed over the dinner, the finish button takes the player back to the dinner table instead of
// showing the completion panel.
class Scene_Bouquet : public LevelBase {
public:
    explicit Scene_Bouquet(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);
    bool init() override;

    // The finish button.
    void MenuCloseCallback(eng::ImageButton* sender);

    static constexpr int kCategories = 4;  // paper, flowers, ribbon, pattern
    static constexpr int kItems = 6;
    static constexpr eng::Vec2 kCategoryHomes[kCategories] = {{90, 871}, {90, 758}, {90, 633}, {80, 508}};
    static constexpr eng::Vec2 kCardHome{80, 383};
    static constexpr eng::Vec2 kItemSpots[kItems] = {{80, 98},  {177, 98}, {280, 98},
                                                     {380, 98}, {465, 98}, {560, 98}};
    static constexpr eng::Vec2 kBouquetCentre{320, 548};
    static constexpr eng::Vec2 kFinishSpot{120, 978};
    // Where the sparkle bursts when a choice lands, by category, and when the card has landed.
    static constexpr eng::Vec2 kSparkleSpots[kCategories] = {{320, 698}, {360, 648}, {470, 298}, {320, 298}};
    static constexpr eng::Vec2 kCardSparkle{320, 718};

    // A look from outside (tests, QA).
    CoinStore& store() { return *store_; }
    DecorationPicker& picker() { return *picker_; }
    eng::Sprite* categoryButton(int c) const { return categoryButtons_[c]; }
    eng::Sprite* layer(int c) const { return layers_[c]; }
    eng::Sprite* cardButton() const { return cardButton_; }
    eng::Sprite* card() const { return card_; }
    eng::ImageButton* finishButton() const { return finishButton_; }
    bool cardUnlocked() const { return cardUnlocked_; }
    bool cardTaken() const { return cardTaken_; }

protected:
    void onSceneTouchBegan(eng::Vec2 p) override;

private:
    void buildShop();
    void buildBouquet();
    void buildMenus();
    void buildStore();
    void buildPicker();
    void buildFinishButton();
    void buildParticles();

    void story();
    void barEntry();
    void nextCategoryRises();
    void choiceApplied();
    void unlockCard();
    bool touchCard(eng::Vec2 p);
    void cardLanded();
    bool overTheDinner() const;
    std::optional<IdleHint::Move> hintedMove() const;

    std::optional<StoryCard> storyCard_;
    std::optional<CoinStore> store_;
    std::optional<DecorationPicker> picker_;
    std::optional<IdleHint> hint_;
    eng::Sprite* categoryBar_ = nullptr;
    eng::Sprite* itemBar_ = nullptr;
    std::array<eng::Sprite*, kCategories> categoryButtons_{};
    // The bouquet, its pattern, its bow and its flowers: one layer per category.
    std::array<eng::Sprite*, kCategories> layers_{};
    eng::Sprite* flying_ = nullptr;
    eng::Sprite* card_ = nullptr;
    eng::Sprite* cardButton_ = nullptr;
    eng::Menu* finishMenu_ = nullptr;
    eng::ImageButton* finishButton_ = nullptr;
    eng::ParticleSystem* sparkle_ = nullptr;
    eng::ParticleSystem* finalBurst_ = nullptr;
    std::array<eng::ParticleSystem*, 2> finalParticles_{};

    bool cardUnlocked_ = false;
    bool cardTaken_ = false;
    int entryCounter_ = -1;  // staggered rise of the category buttons
};
