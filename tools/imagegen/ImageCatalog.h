#pragma once

#include "ImageEntry.h"

#include <QImage>

#include <vector>

// Every image the program shows, drawn here rather than taken from anywhere.
// Each window group appends its own images (MainImages, PresetImages, ...),
// so that groups can grow side by side without touching one another.
class ImageCatalog
{
public:
    static const std::vector<ImageEntry> &all();
    static QImage render(const ImageEntry &entry);
};
