#pragma once

#include "ImageEntry.h"

#include <vector>

// The images of the EQ and crossover pages: the band panel, the channel,
// bypass and large enable keys, the gain faders and the separators.
class EqPageImages
{
public:
    static void append(std::vector<ImageEntry> &out);
};
