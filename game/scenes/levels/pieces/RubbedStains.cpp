/*
 * Keeps an opacity and a clean flag for each stain, in vectors that share the stains' index. A
 * move passes through rub, which lowers the opacity of the stains it hits and retires those that
 * reach the limit. The flags then decide what nextArea and allClean report.
 */
#include "game/scenes/levels/pieces/RubbedStains.h"

#include "engine/nodes/Sprite.h"

RubbedStains::RubbedStains(Setup setup)
    : setup_(std::move(setup)), opacity_(setup_.stains.size(), 255), clean_(setup_.stains.size(), false) {}

eng::Rect RubbedStains::boxOf(int i) const {
    eng::Sprite* stain = setup_.stains[static_cast<std::size_t>(i)];
    return setup_.box ? setup_.box(i) : stain->boundingBox();
}

eng::Rect RubbedStains::nextArea() const {
    for (int i = 0; i < count(); ++i)
        if (!clean_[static_cast<std::size_t>(i)] && setup_.stains[static_cast<std::size_t>(i)])
            return boxOf(i);
    return {};
}

bool RubbedStains::rub(eng::Vec2 p) {
    bool wasAllClean = allClean();
    for (int i = 0; i < count(); ++i) {
        auto k = static_cast<std::size_t>(i);
        eng::Sprite* stain = setup_.stains[k];
        if (clean_[k] || !stain) continue;
        if (!boxOf(i).contains(p)) continue;
        // With the defaults, 45 moves leave 255 - 225 = 30, still above 29; the 46th gives 25 and
        // the stain goes.
        opacity_[k] -= setup_.step;
        stain->setOpacity(opacity_[k]);
        if (setup_.rubbed) setup_.rubbed(i);
        if (opacity_[k] > setup_.cleanAt) continue;
        opacity_[k] = 0;
        stain->setOpacity(0);
        stain->setPosition(kFarAway);
        clean_[k] = true;
        if (setup_.cleaned) setup_.cleaned(i);
    }
    // Comparing before and after makes this true only for the finishing move, not for later ones.
    return !wasAllClean && allClean();
}

bool RubbedStains::allClean() const {
    for (bool c : clean_)
        if (!c) return false;
    return true;
}
