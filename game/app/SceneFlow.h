#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/app/ScreenNames.h"

namespace eng {
class Engine;
}

// Every scene change of the game goes through here, so the map of who leads where stays in one place.
namespace flow {

// A new scene of the named screen. A screen without a registered class is a fault of the build: it
// stops a debug build and is reported on stderr and in the trace ("error no screen NAME") otherwise,
// and then gives nullptr.
std::unique_ptr<eng::Scene> create(eng::Engine& engine, ScreenName screen);
// The screen of a class name typed by a person (the QA runner's --start), if there is one.
std::optional<ScreenName> find(std::string_view className);
const std::vector<std::string>& screenNames();
// The level of a saved map index 0..6; nullptr for any other value.
std::unique_ptr<eng::Scene> createLevel(eng::Engine& engine, int index);
std::optional<ScreenName> levelScreen(int index);

// Replaces the top of the stack through a fade via black.
void replace(eng::Engine& engine, std::unique_ptr<eng::Scene> scene, eng::Duration fade);
// Back to the home scene through a fade. Scenes pushed below the top can never be popped back to
// from there, so they are released instead of leaking a whole level on every trip home.
void goHome(eng::Engine& engine, eng::Duration fade);
void push(eng::Engine& engine, std::unique_ptr<eng::Scene> scene, eng::Transition transition);
void pop(eng::Engine& engine, eng::Transition transition = eng::Transition::none());
// Ends the engine and then the process with exit code 0.
void endGame(eng::Engine& engine);

}  // namespace flow
