#pragma once

#include "ImageEntry.h"

#include <vector>

// The presets dialog's images: its background, the name display, the light
// buttons and the marks of the preset list.
class PresetImages
{
public:
    static void append(std::vector<ImageEntry> &out);
};
