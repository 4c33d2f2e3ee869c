// The window icon, built from pixels compiled into the program (see tools/embed_icon.cpp):
// the same pictures as packaging/tavrel-*.png, made from packaging/tavrel.svg.
#pragma once

#include <QIcon>

#include <cstdint>
#include <span>

namespace tavrel::ui {

struct IconPicture {
    int size;                    // width and height in pixels
    const std::uint32_t* pixels; // premultiplied ARGB, row by row
};

// Each size of the picture, smallest first.
std::span<const IconPicture> windowIconPictures();

QIcon windowIcon();

} // namespace tavrel::ui
