#pragma once
#include <memory>
#include <string>

#include "game/common/GameLayer.h"

// Stands in for a screen that is not built yet: shows its name and goes home on the back key.
class ScreenPlaceholder : public GameLayer {
public:
    ScreenPlaceholder(eng::Engine& engine, std::string name) : GameLayer(engine), name_(std::move(name)) {}
    bool init() override;
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine, const std::string& name);

private:
    void onKeyReleased(eng::Key key) override;
    std::string name_;
    bool leaving_ = false;
};
