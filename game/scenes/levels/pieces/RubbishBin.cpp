/*
 * Runs the bin's visit as timelines on the sprites themselves: the basket carries the arrival,
 * each piece its own throw, and the two bin pictures the departure. The callback at the end of
 * each lets the level start its next step. Expected order is comeWith, throwIn, then leave.
 */
#include "game/scenes/levels/pieces/RubbishBin.h"

#include "game/common/GameLayer.h"
#include "game/scenes/levels/pieces/LevelMoves.h"

RubbishBin::RubbishBin(GameLayer& layer, int backZ, int frontZ, int dropZoneZ) : layer_(layer) {
    auto* zone = layer.addSprite("sc_rect.jpg", kDropZone, dropZoneZ);
    zone->setOpacity(0);
    dropZone_ = zone->boundingBox();
    back_ = layer.addSprite("src_dustbin_1.png", kSpot, backZ);
    front_ = layer.addSprite("src_dustbin_2.png", kSpot, frontZ);
    back_->setVisible(false);
    front_->setVisible(false);
}

void RubbishBin::comeWith(eng::Node* basket, eng::Vec2 basketGone, std::function<void()> arrived) {
    back_->setVisible(true);
    front_->setVisible(true);
    basket->run(seq(eng::wait(0.7_s), eng::moveTo(0.3_s, basketGone), eng::call(std::move(arrived))));
}

void RubbishBin::throwIn(eng::Sprite* piece, std::function<void()> inside) {
    // The sound callback holds this object, so the bin must outlive the throw.
    piece->run(seq(moves::throwIntoBin(kHandOff, kSpot, [this] { layer_.playSound("m_trash.mp3"); }),
                   eng::call([piece, inside = std::move(inside)] {
                       // Hidden before `inside` runs, so that callback may show the piece again.
                       piece->setVisible(false);
                       if (inside) inside();
                   })));
}

void RubbishBin::leave(std::function<void()> gone) {
    back_->run(seq(eng::wait(1_s), eng::moveTo(0.3_s, kGone)));
    // Both pictures move in step, but only the front one carries `gone`, so it runs once.
    front_->run(seq(eng::wait(1_s), eng::moveTo(0.3_s, kGone), eng::call(std::move(gone))));
}
