#pragma once

#include "ImageEntry.h"

#include <vector>

// The main window's images: window and strip surfaces, link and page
// buttons, faders, meters, lamps, badges and the lock overlay.
class MainImages
{
public:
    static void append(std::vector<ImageEntry> &out);
};
