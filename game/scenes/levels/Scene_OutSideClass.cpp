#include "game/scenes/levels/Scene_OutSideClass.h"

#include <string>

#include "game/common/Animations.h"
#include "game/common/MyClass.h"
#include "game/scenes/levels/pieces/DirtArrival.h"

namespace {

// Where each tool rests in the bar.
constexpr eng::Vec2 kToolHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
constexpr eng::Vec2 home(int n) {
    return kToolHome[n - 1];
}

constexpr eng::Vec2 kStain[] = {{400, 648}, {220, 858}};
constexpr eng::Vec2 kNail[] = {{250, 478}, {610, 478}};
constexpr eng::Vec2 kNoteStart[] = {{140, 308}, {320, 308}, {500, 308}};
constexpr eng::Vec2 kNoteSpot[] = {{320, 758}, {180, 523}, {460, 523}};
constexpr eng::Vec2 kPieceStart[] = {{140, 308}, {320, 308}, {500, 308}};

// The shower is tall (its water starts high up in the picture). While it waits hidden in its slot it is
// small, so its box covers that slot only and a touch on the icon below does not take it; picked, it is
// full size.
constexpr float kShowerWaiting = 0.45f;
constexpr eng::Vec2 kBarWaiting{-180, 548};
constexpr eng::Vec2 kBarAway{-320, 548};
constexpr eng::Vec2 kIconsAway{-640, 0};
constexpr eng::Vec2 kLeavesSpot{320, 168};
constexpr float kLeavesScale = 0.6f;
constexpr eng::Vec2 kSprayInShower{125, 263};
constexpr eng::Vec2 kCarried{0, 20};  // the shower and the broom ride a little above the finger

constexpr eng::Vec2 kHammerStop[] = {{230, 428}, {600, 428}};
constexpr eng::Vec2 kHammerExit{980, 438};
constexpr eng::Vec2 kSignSpot{320, 658};
constexpr eng::Vec2 kBroomStart{390, 318};
constexpr eng::Vec2 kBroomEnd{-280, 298};
constexpr eng::Vec2 kLeavesGone{-230, 168};
constexpr eng::Vec2 kHopLift{-30, 50};
constexpr eng::Vec2 kSparkleStart{500, 128};
constexpr eng::Vec2 kFinishSpot{100, 968};

// The broom's drop zone: an invisible zone over the leaves' right end.
constexpr eng::Vec2 kDropZoneSpot{460, 248};
// The basket waits beside the screen, as in the other clean-ups; it never comes in here.
constexpr eng::Vec2 kBasketSpot{735, 708};

// The yard as the child sees it: a thing whose box lies wholly outside it has left the screen.
constexpr eng::Rect kScreen{{0, 0}, {640, 1096}};
bool inTheYard(const eng::Node& node) {
    return node.boundingBox().intersects(kScreen);
}

constexpr int kOutlineShown = 60;  // a note's or a piece's faint outline while it is carried
constexpr float kSignButtonScale = 0.7f;
constexpr int kIcons = 5;

std::string numbered(const char* prefix, int k, const char* suffix = ".png") {
    return prefix + std::to_string(k) + suffix;
}

}  // namespace

// Its intro is its own (two captions), from the card's blocks.
Scene_OutSideClass::Scene_OutSideClass(eng::Engine& engine)
    : TaskLevel(
          engine,
          {.story = {.card = "soc_story_bg.jpg", .caption = "soc_text_1.png", .captionSpot = {280, 498}},
           .finish = {.spot = kFinishSpot, .scale = 1.4f},
           .sparkleSpot = kSparkleStart,
           // the shower waits without a wobble
           .bar = {.landingSound = "m_btn.mp3", .hintFirstTool = false}}) {}

std::unique_ptr<eng::Scene> Scene_OutSideClass::createScene(eng::Engine& engine) {
    return makeScreen<Scene_OutSideClass>(engine, screens::kOutSideClass);
}

// ---- the schoolyard -------------------------------------------------------------------------------------

bool Scene_OutSideClass::buildLevel() {
    buildYard();
    buildTools();
    buildPopups();
    return true;
}

void Scene_OutSideClass::buildYard() {
    addSprite("soc_bg.jpg", kFullScreen, -1);
    addToolBar("src_bar.png", kBarWaiting, true);
    board_ = addSprite("soc_board.png", kFullScreen, 1);
    sign_ = addSprite("soc_sign.png", kFullScreen, 1);
    sign_->setVisible(false);
    addSprite("soc_bench.png", kFullScreen, 1);
    auto* zone = addSprite("sc_rect.jpg", kDropZoneSpot, 1);
    zone->setOpacity(0);
    dropZone_ = zone->boundingBox();  // taken once: the zone never moves
    addSprite("src_bakset.png", kBasketSpot, 9);
    stick_ = addSprite("soc_stick.png", kFullScreen, 1);
    stick_->setVisible(false);
    for (int k = 1; k <= 2; ++k) {
        auto* stain = addSprite(numbered("soc_dirt_", k), kStain[k - 1], 1);
        stain->setOpacity(0);
        stain->setScale(7.f);
        dirt_.push_back(stain);
    }
    stains_.emplace(RubbedStains::Setup{.stains = dirt_,
                                        .rubbed =
                                            [this](int i) {
                                                placeSparkle(kStain[i]);
                                                strokeSound("m_towel.mp3");
                                            },
                                        .cleaned = [this](int) { sparkle(5); }});
}

void Scene_OutSideClass::buildTools() {
    for (int n = 1; n <= kIcons; ++n) addToolIcon(numbered("soc_tool_", n), home(n), kIconsAway);

    auto hidden = [this](const std::string& picture, eng::Vec2 at, int z) {
        auto* s = addSprite(picture, at, z);
        s->setVisible(false);
        return s;
    };
    shower_ = hidden("soc_shower.png", home(1), 11);
    shower_->setScale(kShowerWaiting);
    spray_ = addParticles("p_shower.plist", kSprayInShower, 50, shower_);
    hammer_ = hidden("soc_hammer.png", home(3), 9);
    broom_ = hidden("soc_brush.png", home(5), 9);
    for (int k = 1; k <= 2; ++k) nails_.push_back(hidden(numbered("soc_nail_", k), kNail[k - 1], 8));
    leaves_ = addSprite("soc_leaves.png", kLeavesSpot, 7);
    leaves_->setScale(kLeavesScale);
    for (int k = 1; k <= 3; ++k) {
        auto* outline = addSprite(numbered("soc_item_", k), kNoteSpot[k - 1], 21);
        outline->setOpacity(0);
        noteOutlines_.push_back(outline);
    }
    for (int k = 1; k <= 3; ++k) notes_.push_back(hidden(numbered("soc_item_", k), kNoteStart[k - 1], 21));
    for (int k = 1; k <= 3; ++k) {
        auto* outline = addSprite(numbered("soc_sign_", k), kSignSpot, 21);
        outline->setOpacity(0);
        signOutlines_.push_back(outline);
    }
    for (int k = 1; k <= 3; ++k) {
        auto* button = addSprite(numbered("soc_sign_btn_", k), kPieceStart[k - 1], 21);
        button->setScale(0.f);
        signButtons_.push_back(button);
    }
    for (int k = 1; k <= 3; ++k) pieces_.push_back(hidden(numbered("soc_sign_", k), kPieceStart[k - 1], 21));

    // The notes and the sign pieces lie in the popups.
    showerTool_ = addTool({.icon = 1,
                           .drag = shower_,
                           .home = home(1),
                           .offset = kCarried,
                           .rub = [this](eng::Vec2 p) { return showerOverStains(p); },
                           .area = [this] { return stains_->nextArea(); },
                           .effect = [this] { stainsWashed(); },
                           .picked = [this] { spray_->start(); },
                           .returned = [this] { spray_->stop(); },
                           .miss = Miss::RestSmall});
    notesTool_ = addTool({.icon = 2, .home = home(2), .effect = [this] { openNotes(); }, .tapOnly = true});
    for (int k = 1; k <= 3; ++k) {
        auto i = static_cast<std::size_t>(k - 1);
        noteTools_.push_back(addTool({.drag = notes_[i],
                                      .home = kNoteStart[i],
                                      .target = [this, i] { return noteOutlines_[i]->boundingBox(); },
                                      .effect = [this, k] { pinNote(k); },
                                      .picked = [this, i] { noteOutlines_[i]->setOpacity(kOutlineShown); }}));
    }
    nailsTool_ = addTool({.icon = 3, .home = home(3), .effect = [this] { showNails(); }, .tapOnly = true});
    hammerTool_ =
        addTool({.drag = hammer_, .home = home(3), .effect = [this] { hammerNails(); }, .tapOnly = true});
    signsTool_ =
        addTool({.icon = 4, .home = home(4), .effect = [this] { openSignPopup(); }, .tapOnly = true});
    for (int k = 1; k <= 3; ++k) {
        auto i = static_cast<std::size_t>(k - 1);
        pieceTools_.push_back(
            addTool({.drag = pieces_[i],
                     .home = kPieceStart[i],
                     .target = [this, i] { return signOutlines_[i]->boundingBox(); },
                     .effect = [this, k] { placePiece(k); },
                     .picked =
                         [this, i] {
                             pieces_[i]->setVisible(true);
                             signOutlines_[i]->setOpacity(kOutlineShown);
                         },
                     // A piece let go halfway stays where it is, still in hand, until it reaches the sign.
                     .miss = Miss::StayInHand}));
    }
    broomTool_ = addTool({.icon = 5,
                          .drag = broom_,
                          .home = home(5),
                          .offset = kCarried,
                          .target = [this] { return dropZone_; },
                          .effect = [this] { sweepLeaves(); }});
}

void Scene_OutSideClass::buildPopups() {
    popup_ = addSprite("soc_popUp.png", kFullScreen, 19);
    popup_->setScale(0.f);
    popupBoard_ = addSprite("soc_pop_Board.png", kFullScreen, 19);
    popupBoard_->setScale(0.f);
}

// ---- the intro ------------------------------------------------------------------------------------------

// Two captions, each with its narration, then the stains land and the bar comes.
void Scene_OutSideClass::story() {
    StoryCard& card = storyCard();
    card.run(seq(card.arrive(), card.narrate("m_soc_story_1.mp3"), eng::wait(3_s),
                 card.captionBecomes("soc_text_2.png"), card.narrate("m_soc_story_2.mp3"), eng::wait(3_s),
                 card.leave(), eng::call([this] { message("showSlot1"); }), eng::wait(1_s),
                 eng::call([this] { stainsArrive(); }), eng::wait(1.6_s),
                 eng::call([this] { enterToolBar(); })));
}

void Scene_OutSideClass::stainsArrive() {
    auto land = moves::dirtArrival({dirt_.begin(), dirt_.end()}, [this] { dirtLanded(); });
    auto leavesBounce =
        eng::call([this] { leaves_->run(seq(eng::wait(0.3_s), moves::landAt(kLeavesSpot, {}))); });
    run(seq(eng::wait(0.3_s), land(), eng::wait(0.3_s), land(), eng::wait(0.9_s), std::move(leavesBounce)));
}

void Scene_OutSideClass::dirtLanded() {
    playSound("m_popUp.mp3");
    playSound("m_btn.mp3");
}

// ---- 1. the shower washes the stains off the wall ------------------------------------------------------

bool Scene_OutSideClass::showerOverStains(eng::Vec2 p) {
    return stains_->rub(p);
}

void Scene_OutSideClass::stainsWashed() {
    spray_->stop();
    bringToolHome(showerTool_, [this] {
        shower_->setVisible(false);
        finishTool(showerTool_);
        unlock(notesTool_);
        // The notes wait, still hidden, wobbling for when the board opens.
        for (ToolId note : noteTools_) hint(note);
    });
}

// ---- 2. the notes go onto the notice board ------------------------------------------------------------

void Scene_OutSideClass::openNotes() {
    popupBoard_->run(moves::popIn());
    popup_->run(seq(moves::popIn(), eng::call([this] {
                        for (eng::Sprite* note : notes_) note->setVisible(true);
                        finishTool(notesTool_);
                        for (ToolId note : noteTools_) unlock(note);
                    })));
}

void Scene_OutSideClass::pinNote(int k) {
    auto i = static_cast<std::size_t>(k - 1);
    placeSparkle(kNoteSpot[i]);
    notes_[i]->run(seq(moves::hopInto(kNoteSpot[i], kHopLift), eng::call([this, i] {
                           sparkle(5);
                           noteOutlines_[i]->setVisible(false);
                           finishTool(noteTools_[i]);
                           if (allDone(noteTools_)) closeNotes();
                       })));
}

// The board on the wall gets the notes; a second later the popup closes. Nothing can be picked until
// it has gone, so the next tool is not taken from under the closing popup.
void Scene_OutSideClass::closeNotes() {
    Animations::changetexture(board_, "soc_board_filled.png");
    setBusy(true);
    run(seq(eng::wait(1_s), eng::call([this] {
                playSound("m_sparking.mp3");
                for (eng::Sprite* note : notes_) note->setVisible(false);
                popup_->run(seq(moves::popOut(), eng::call([this] {
                                    Animations::changetexture(popup_, "soc_popUP_2.png");
                                    setBusy(false);
                                    unlock(nailsTool_);
                                })));
                popupBoard_->run(moves::popOut());
                playSound("m_popUp.mp3");
            })));
}

// ---- 3. the hammer knocks the nails into the sign frame -----------------------------------------------

void Scene_OutSideClass::showNails() {
    for (eng::Sprite* nail : nails_) nail->setVisible(true);
    stick_->setVisible(true);
    hammer_->setVisible(true);
    finishTool(nailsTool_);
    unlockWithHint(hammerTool_);
    sparkleAt(kNail[0], 6);
}

// Six knocks of 1.2 s; the second nail's swing starts before the first one's has ended, and its last
// swings come as the hammer flies off: a hammer that has left the screen knocks no more.
eng::ActionPtr Scene_OutSideClass::swing() {
    return eng::repeat(seq(eng::rotateTo(0.2_s, 14.f), eng::call([this] {
                               if (inTheYard(*hammer_)) playSound("m_hammer.mp3");
                           }),
                           eng::rotateTo(0.2_s, -14.f), eng::wait(0.8_s)),
                       6);
}

void Scene_OutSideClass::hammerNails() {
    hammer_->run(seq(eng::moveTo(0.7_s, kHammerStop[0]), eng::call([this] { hammer_->run(swing()); }),
                     eng::wait(4_s), eng::call([this] { nailDone(1); }), eng::moveTo(0.8_s, kHammerStop[1]),
                     eng::call([this] { hammer_->run(swing()); }), eng::wait(4_s),
                     eng::call([this] { nailDone(2); }), eng::wait(0.8_s), eng::moveTo(0.8_s, kHammerExit),
                     eng::call([this] {
                         finishTool(hammerTool_);
                         unlockWithHint(signsTool_);
                     })));
}

void Scene_OutSideClass::nailDone(int k) {
    auto i = static_cast<std::size_t>(k - 1);
    placeSparkle(kNail[i]);
    Animations::changetexture(nails_[i], numbered("soc_nail_", k, "_1.png"));
    sparkle(6);
}

// ---- 4. the sign is built from its three pieces -------------------------------------------------------

void Scene_OutSideClass::openSignPopup() {
    popup_->run(seq(moves::popIn(), eng::call([this] {
                        for (eng::Sprite* button : signButtons_) button->setScale(kSignButtonScale);
                        finishTool(signsTool_);
                        for (ToolId piece : pieceTools_) unlock(piece);
                    })));
}

void Scene_OutSideClass::placePiece(int k) {
    auto i = static_cast<std::size_t>(k - 1);
    placeSparkle(kSignSpot);
    pieces_[i]->run(seq(moves::hopInto(kSignSpot, kHopLift), eng::call([this, i] {
                            sparkle(5);
                            signOutlines_[i]->setVisible(false);
                            finishTool(pieceTools_[i]);
                            if (allDone(pieceTools_)) closeSignPopup();
                        })));
}

// The finished sign stands on its frame; the popup closes 1.6 s later and the broom is next.
void Scene_OutSideClass::closeSignPopup() {
    sign_->setVisible(true);
    setBusy(true);
    run(seq(eng::wait(1.6_s), eng::call([this] {
                playSound("m_sparking.mp3");
                for (eng::Sprite* piece : pieces_) piece->setVisible(false);
                for (eng::Sprite* button : signButtons_) button->setVisible(false);
                popup_->run(seq(moves::popOut(), eng::call([this] {
                                    setBusy(false);
                                    unlockWithHint(broomTool_);
                                })));
                playSound("m_popUp.mp3");
            })));
}

// ---- 5. the broom sweeps the leaves away --------------------------------------------------------------

// One stroke to and fro, its "shhk" at the turn, and then the next while the broom is still in the
// yard: once it has left the screen the sweeping ends, and with it its sound, so nothing sweeps on
// over the completion panel.
void Scene_OutSideClass::sweepStroke() {
    broom_->run(seq(eng::rotateTo(0.3_s, -16.f), eng::call([this] {
                        if (!inTheYard(*broom_)) return;
                        playSound("m_brush.mp3");
                        broom_->run(seq(eng::rotateTo(0.3_s, 16.f), eng::call([this] { sweepStroke(); })));
                    })));
}

void Scene_OutSideClass::sweepLeaves() {
    auto sweeping = eng::call([this] { sweepStroke(); });
    broom_->run(seq(eng::wait(0.1_s), eng::moveTo(0.3_s, kBroomStart), std::move(sweeping),
                    eng::moveTo(6_s, kBroomEnd), eng::wait(0.7_s), eng::call([this] {
                        sparkle(6);
                        finishTool(broomTool_);
                        showFinishButton();
                    })));
    leaves_->run(seq(eng::wait(0.7_s), eng::moveTo(7_s, kLeavesGone)));
}

// ---- the ending and the back key ----------------------------------------------------------------------

// The icons leave one by one, then the bar; then the confetti and the completion panel.
void Scene_OutSideClass::playEnding() {
    toolBar()->run(seq(eng::wait(1_s), iconsLeave(kIconsAway, "m_popUp.mp3"), eng::wait(0.3_s),
                       eng::moveTo(0.4_s, kBarAway), eng::wait(0.8_s), eng::wait(0.8_s),
                       eng::call([this] { rainAndBurst(); })));
}

// The usual way home; the host hears "showSlot1" once more when the key's guard lifts.
void Scene_OutSideClass::onLeavingByBackKey() {
    run(seq(eng::wait(1_s), eng::call([this] { message("showSlot1"); })));
}
