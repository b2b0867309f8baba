#pragma once
#include <optional>
#include <vector>

#include "game/scenes/levels/TaskLevel.h"
#include "game/scenes/levels/pieces/RubbedStains.h"

// Level 3: the schoolyard outside the classroom. Wash two mud stains off the wall with the shower,
// pin three notes on the notice board, hammer two nails into the sign frame, build the sign from its
// three pieces and sweep the fallen leaves away with the broom.
class Scene_OutSideClass : public TaskLevel {
public:
    explicit Scene_OutSideClass(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);

    // A look from outside (tests, QA).
    const RubbedStains& stains() const { return *stains_; }

protected:
    bool buildLevel() override;
    void story() override;
    void playEnding() override;
    void onLeavingByBackKey() override;

private:
    void buildYard();
    void buildTools();
    void buildPopups();

    // The intro.
    void stainsArrive();
    void dirtLanded();

    // The tasks, in the order they unlock.
    bool showerOverStains(eng::Vec2 p);
    void stainsWashed();
    void openNotes();
    void pinNote(int k);
    void closeNotes();
    void showNails();
    void hammerNails();
    eng::ActionPtr swing();
    void nailDone(int k);
    void openSignPopup();
    void placePiece(int k);
    void closeSignPopup();
    void sweepLeaves();
    void sweepStroke();

    eng::Sprite* board_ = nullptr;
    eng::Sprite* sign_ = nullptr;
    eng::Sprite* stick_ = nullptr;
    std::vector<eng::Sprite*> dirt_;
    eng::Sprite* shower_ = nullptr;
    eng::ParticleSystem* spray_ = nullptr;
    eng::Sprite* hammer_ = nullptr;
    eng::Sprite* broom_ = nullptr;
    std::vector<eng::Sprite*> nails_;
    eng::Sprite* leaves_ = nullptr;
    std::vector<eng::Sprite*> noteOutlines_;
    std::vector<eng::Sprite*> notes_;
    std::vector<eng::Sprite*> signOutlines_;
    std::vector<eng::Sprite*> signButtons_;
    std::vector<eng::Sprite*> pieces_;
    eng::Sprite* popup_ = nullptr;
    eng::Sprite* popupBoard_ = nullptr;

    ToolId showerTool_;
    ToolId notesTool_;
    std::vector<ToolId> noteTools_;
    ToolId nailsTool_;
    ToolId hammerTool_;
    ToolId signsTool_;
    std::vector<ToolId> pieceTools_;
    ToolId broomTool_;

    std::optional<RubbedStains> stains_;
    eng::Rect dropZone_;
};
