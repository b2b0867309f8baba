#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace eng {
class Engine;
}

// Every scene change of the game goes through here, so the map of who leads where stays in one place.
namespace flow {

// Every screen class by name; nullptr for a name that is not a screen.
std::unique_ptr<eng::Scene> create(eng::Engine& engine, std::string_view className);
const std::vector<std::string>& screenNames();
// The level of a saved map index 0..6; nullptr for any other value.
std::unique_ptr<eng::Scene> createLevel(eng::Engine& engine, int index);
std::string levelClass(int index);

// Replaces the top of the stack through a fade via black.
void replace(eng::Engine& engine, std::unique_ptr<eng::Scene> scene, eng::Duration fade);
// Back to the home scene through a fade. Scenes pushed below the top can never be popped back to
// from there, so they are released instead of leaking a whole level on every trip home.
void goHome(eng::Engine& engine, eng::Duration fade);
void push(eng::Engine& engine, std::unique_ptr<eng::Scene> scene, eng::Transition transition);
void pop(eng::Engine& engine);
// Ends the engine and then the process with exit code 0.
void endGame(eng::Engine& engine);

}  // namespace flow
