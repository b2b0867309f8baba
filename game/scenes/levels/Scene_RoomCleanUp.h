#pragma once
#include <optional>
#include <vector>

#include "game/scenes/levels/TaskLevel.h"
#include "game/scenes/levels/pieces/RubbedStains.h"
#include "game/scenes/levels/pieces/RubbishBin.h"

// Level 7: a messy room tidied up. Tapping the basket brings the dustbin, four pieces of rubbish go
// into it, the duster rubs four dusty spots away, and three school things go back onto the shelf.
class Scene_RoomCleanUp : public TaskLevel {
public:
    explicit Scene_RoomCleanUp(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);

    // A look from outside (tests, QA).
    int spotOpacity(int k) const { return stains_ ? stains_->opacityOf(k - 1) : 255; }

protected:
    bool buildLevel() override;
    void playEnding() override;

private:
    void buildRoom();
    void buildDirt();
    void buildRubbish();
    void buildTools();

    // The story's beats, then the tasks in the order they unlock.
    void dirtAppears();
    void rubbishComesIn();
    void bringDustbin();
    void throwAway(int k);
    void dusterReady();
    void dustingDone();
    void putBack(int k);

    eng::Sprite* basket_ = nullptr;
    eng::Sprite* duster_ = nullptr;
    std::vector<eng::Sprite*> dirt_;
    std::vector<eng::Sprite*> hands_;
    std::vector<eng::Sprite*> rubbish_;
    std::vector<eng::Sprite*> objects_;      // the things the child carries to the shelf
    std::vector<eng::Sprite*> objectIcons_;  // their tiles in the bar
    std::vector<eng::Sprite*> outlines_;
    ToolId basketTool_;
    std::vector<ToolId> rubbishTools_;
    ToolId dusterTool_;
    std::vector<ToolId> objectTools_;

    std::optional<RubbedStains> stains_;
    std::optional<RubbishBin> bin_;

    int thrown_ = 0;
    int placed_ = 0;
    bool dusterUnlocked_ = false;
};
