#pragma once

#include "ImageEntry.h"

#include <vector>

// The band markers of the response graphs.
class GraphImages
{
public:
    static void append(std::vector<ImageEntry> &out);
};
