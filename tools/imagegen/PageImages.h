#pragma once

#include "ImageEntry.h"

#include <vector>

// The images of the small processing pages: output mode, delay, limiter,
// load and amplifier protection.
class PageImages
{
public:
    static void append(std::vector<ImageEntry> &out);
};
