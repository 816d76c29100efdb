#pragma once

// The crossover slopes (XoverFilterType 0..15, the order of the crossover
// page's lists) and the depth and angles that shape their drawn curves.
namespace XoverShape {

constexpr int kTypeCount = 16;

struct Row {
    double depth;          // D, dB
    double highPassAngle;  // A, degrees
    double lowPassAngle;   // B = 180 - A, degrees
};

// Types outside 0..15 give a zero row: the shapes become straight lines.
Row row(int type);

// g (or h) is the table index minus the reference index of the corner.
double highPass(const Row& row, int g);
double lowPass(const Row& row, int h);

} // namespace XoverShape
