/*
 * Gives the level in dB of a crossover slope at a distance in table steps from its corner. The
 * row's angle and the distance become an angle on a sin(x)/x curve that runs from 0 dB down to
 * -depth; beyond that a straight line carries the slope on.
 */
#include "XoverShape.h"

#include <array>
#include <cmath>

namespace XoverShape {
namespace {

const std::array<Row, kTypeCount> kRows = {{
    {9, 108.64944, 71.35056},  // Bessel 12
    {12, 108.64944, 71.35056}, // Butterworth 12
    {6, 71.298, 108.702},      // Linkwitz-Riley 12
    {15, 119.54429, 60.45571}, // Bessel 18
    {18, 119.54429, 60.45571}, // Butterworth 18
    {21, 127.27431, 52.72569}, // Bessel 24
    {24, 127.27431, 52.72569}, // Butterworth 24
    {18, 94.298, 85.702},      // Linkwitz-Riley 24
    {27, 133.27017, 46.72983}, // Bessel 30
    {30, 133.27017, 46.72983}, // Butterworth 30
    {33, 138.16915, 41.83085}, // Bessel 36
    {36, 138.16915, 41.83085}, // Butterworth 36
    {30, 106.9079, 73.0921},   // Linkwitz-Riley 36
    {42, 145.89917, 34.10083}, // Bessel 48
    {48, 145.89917, 34.10083}, // Butterworth 48
    {36, 120.5537, 59.4463},   // Linkwitz-Riley 48
}};

// The constants as the shapes were always drawn, not M_PI.
constexpr double kTwoPi = 6.283185308;
constexpr double kPi = 3.141592654;
constexpr double kHighPassSteps = 144.0;
constexpr double kLowPassSteps = 36.0;

} // namespace

Row row(int type)
{
    if (type < 0 || type >= kTypeCount)
        return {0.0, 0.0, 0.0};
    return kRows[type];
}

double highPass(const Row& r, int g)
{
    const double t = (g + kHighPassSteps) * r.highPassAngle / kHighPassSteps;
    // Returning here also keeps u from reaching 0, where sin(u)/u would divide by zero.
    if (t >= 180.0)
        return 0.0;
    // Line and curve meet at g = -144, where both give -depth, so the drawn slope has no jump.
    if (t <= 0.0)
        return (r.depth - 3.0) * g / kHighPassSteps - 3.0;
    const double u = t * kTwoPi / 360.0 - kPi;
    return r.depth * (std::sin(u) / u - 1.0);
}

double lowPass(const Row& r, int h)
{
    // At h = 0 this is lowPassAngle itself, about -2.87 dB for the row of depth 12; h = 36 reaches
    // 180 degrees and -12 dB.
    const double u = r.lowPassAngle + h * (180.0 - r.lowPassAngle) / kLowPassSteps;
    if (u <= 0.0)
        return 0.0;
    if (u >= 180.0)
        return (3.0 - r.depth) * h / kLowPassSteps - 3.0;
    const double v = u * kTwoPi / 360.0;
    return r.depth * (std::sin(v) / v - 1.0);
}

} // namespace XoverShape
