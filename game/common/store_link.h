// Store links: a settable prefix followed directly by the game's package name.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace kiln::game {

// The store's web page for an app's details, the default of both store links:
// an address that a phone hands to the store app and a desktop to its browser.
inline constexpr std::string_view kStoreWebPagePrefix = "https://store.example/store/apps/details?id=";

// Opens prefix + package through the platform. A package name holding
// anything but letters, digits, '.' and '_' is refused with one error line
// naming `field` of `owner`, so that scene data cannot smuggle in an
// address or an argument of its own.
bool open_store_link(Engine& engine, std::string_view prefix, std::string_view package, std::string_view owner,
                     std::string_view field);

}  // namespace kiln::game
