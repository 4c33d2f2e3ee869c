#include "Raster.h"

#include <algorithm>
#include <cstdlib>

namespace tavrel {

Raster::Raster(int w, int h, std::uint32_t background)
    : width(w)
    , height(h)
    , pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), background)
{
}

void Raster::set(int x, int y, std::uint32_t color)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        pixels[static_cast<std::size_t>(y * width + x)] = color;
}

namespace {

// Bresenham from (x0, y0) towards (x1, y1), stopping before the end point.
void line(Raster& raster, int x0, int y0, int x1, int y1, std::uint32_t color)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (x0 != x1 || y0 != y1) {
        raster.set(x0, y0, color);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

} // namespace

void play(Raster& raster, const DrawSteps& steps)
{
    std::uint32_t pen = 0;
    int penX = 0;
    int penY = 0;
    for (const DrawStep& step : steps) {
        switch (step.kind) {
        case DrawStep::Kind::FillRect:
            for (int y = std::max(step.y, 0); y < std::min(step.y2, raster.height); ++y)
                for (int x = std::max(step.x, 0); x < std::min(step.x2, raster.width); ++x)
                    raster.set(x, y, step.color);
            break;
        case DrawStep::Kind::SetPen:
            pen = step.color;
            break;
        case DrawStep::Kind::MoveTo:
            penX = step.x;
            penY = step.y;
            break;
        case DrawStep::Kind::LineTo:
            line(raster, penX, penY, step.x, step.y, pen);
            penX = step.x;
            penY = step.y;
            break;
        }
    }
}

} // namespace tavrel
