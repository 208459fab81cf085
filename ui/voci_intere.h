#pragma once
// The drawn menus' items shown whole: each caption label as wide as the widest caption its item
// can take and as tall as its font, centred on its bar, and the menu wide enough to show it, with
// the bars reaching its right border.
#include <span>
#include <string>
#include <vector>

#include "platform/ui/simple_controls.h"

namespace kyx {

// Sizes the caption labels Didascalie (one per bar of Barre) for the texts Testi (cp1252, every
// caption any item can show) and returns the menu's width in pixels: Minima, or more when a
// caption needs it (a right margin as wide as the captions' left one).
int Adatta_Voci(std::span<ui::Label* const> Barre, std::span<ui::Label* const> Didascalie,
                const std::vector<std::string>& Testi, int Minima);

}  // namespace kyx
