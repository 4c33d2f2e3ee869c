// Plays drawing steps onto a plain pixel grid, the way the window's canvas does (1-pixel
// lines without their end point, clipped at the edges), so a picture can be checked as data.
#pragma once

#include "graph/DrawStep.h"

#include <cstdint>
#include <vector>

namespace tavrel {

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row

    Raster(int w, int h, std::uint32_t background);
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    void set(int x, int y, std::uint32_t color);

    friend bool operator==(const Raster&, const Raster&) = default;
};

void play(Raster& raster, const DrawSteps& steps);

} // namespace tavrel
