#pragma once
#include <string>

namespace eng {
class Engine;
}

// The game's one way to talk to its host: a short message text mapped to a host action (store
// pages, ads). Texts the host has no action for are ignored.
void privateMessage(eng::Engine& engine, const std::string& text);

namespace store {
// Built into the game: the app's package id and the developer id on the store.
inline constexpr const char* kPackageId = "com.larkspin.chalkstorm";
inline constexpr const char* kDeveloperId = "larkspin";
std::string appDetailsLink();
std::string developerLink();
}  // namespace store
