/*
 * Turns a filter type, corner, gain and q into the coefficients of a digital section, then
 * evaluates that section's level in decibels at a frequency. design picks the builder, and the
 * section carries the sample rate and the evaluation form along to magnitudeDb. The builders work
 * at different rates, so a section's coefficients and its fs belong together.
 */
#include "PeqDesign.h"

#include <cmath>

namespace PeqDesign {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.41421356237309504880;

double omega(double hz, double fs)
{
    return 2.0 * kPi * hz / fs;
}

// Dividing through by a0 makes the leading denominator term 1, which is why the section has no a0
// and magnitudeDb passes 1.0 in its place.
Section normalised(double b0, double b1, double b2, double a0, double a1, double a2, double fs)
{
    Section s;
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
    s.fs = fs;
    return s;
}

Section peaking(double f0, double gainDb, double q)
{
    const double fs = 96000.0;
    // A is the square root of the linear gain, because it is applied twice: at f0 the response is
    // (alpha * A) / (alpha / A) = A * A. For 12 dB, A is about 1.995 and the peak about 3.98. At 0
    // dB both polynomials are equal and the band is flat. q divides, so it must not be zero.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = omega(f0, fs);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    Section s = normalised(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A, fs);
    s.halfAngleForm = true;
    return s;
}

// First-order shelves after Zoelzer: an allpass whose corner moves with the
// gain on the cut side, so boost and cut mirror each other.
Section shelf1(double f0, double gainDb, bool high)
{
    const double K = std::tan(kPi * f0 / 48000.0);
    const double V0 = std::pow(10.0, gainDb / 20.0);
    const double H0 = V0 - 1.0;
    double a = (K - 1) / (K + 1);
    // 0 dB takes this branch too, without a jump: V0 is then 1 and both formulas give (K - 1) / (K
    // + 1).
    if (!(gainDb > 0))
        a = high ? (V0 * K - 1) / (V0 * K + 1) : (K - V0) / (K + V0);
    Section s;
    s.a1 = a;
    // At 0 Hz, b0 + b1 comes to 1 + a for the high shelf, which is unity gain, and to V0 * (1 + a)
    // for the low shelf, which is the full gain.
    if (high) {
        s.b0 = (1 + H0 / 2) - a * H0 / 2;
        s.b1 = a * (1 + H0 / 2) - H0 / 2;
    } else {
        s.b0 = (1 + H0 / 2) + a * H0 / 2;
        s.b1 = H0 / 2 + a * (1 + H0 / 2);
    }
    return s;
}

Section pass1(double f0, double gainDb, bool high)
{
    const double w0 = omega(f0, 48000.0);
    const double sn = std::sin(w0);
    const double c = std::cos(w0);
    const double n = 1 + sn + c;
    const double g = std::pow(10.0, gainDb / 20.0);
    Section s;
    s.b0 = high ? g * (1 + c) / n : g * sn / n;
    // Opposite signs cancel at 0 Hz for the high-pass; equal signs cancel at half the sample rate
    // for the low-pass.
    s.b1 = high ? -s.b0 : s.b0;
    s.a1 = (sn - c - 1) / n;
    return s;
}

Section shelf2(double f0, double gainDb, bool high)
{
    const double fs = 48000.0;
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = omega(f0, fs);
    const double c = std::cos(w0);
    const double slope = 1.0;
    // With a slope of 1 the first term under the root vanishes, leaving sin(w0) / 2 * sqrt(2)
    // whatever the gain.
    const double alpha = std::sin(w0) / 2 * std::sqrt((A + 1 / A) * (1 / slope - 1) + 2);
    const double r = 2 * std::sqrt(A) * alpha;
    if (high)
        return normalised(A * ((A + 1) + (A - 1) * c + r), -2 * A * ((A - 1) + (A + 1) * c),
                          A * ((A + 1) + (A - 1) * c - r), (A + 1) - (A - 1) * c + r,
                          2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - r, fs);
    return normalised(A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c),
                      A * ((A + 1) - (A - 1) * c - r), (A + 1) + (A - 1) * c + r,
                      -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r, fs);
}

Section pass2(double f0, double g, bool high, double twoQ, double fs)
{
    const double w0 = omega(f0, fs);
    const double c = std::cos(w0);
    // twoQ is twice the Q: 2 / sqrt(2) means a Q of about 0.707, which puts the corner 3 dB below
    // the passband.
    const double alpha = std::sin(w0) / twoQ;
    const double edge = high ? (1 + c) / 2 : (1 - c) / 2;
    const double mid = high ? -(1 + c) : 1 - c;
    return normalised(g * edge, g * mid, g * edge, 1 + alpha, -2 * c, 1 - alpha, fs);
}

double squaredHalfAngle(double x0, double x1, double x2, double phi)
{
    // Equals squaredDirect in exact arithmetic, with phi = sin²(w/2), cos(w) = 1 - 2 phi and
    // cos(2w) = 1 - 8 phi + 8 phi².
    const double sum = x0 + x1 + x2;
    return sum * sum - 4 * phi * (x0 * x1 + 4 * x0 * x2 + x1 * x2) + 16 * phi * phi * x0 * x2;
}

double squaredDirect(double x0, double x1, double x2, double w)
{
    const double re = x0 + x1 * std::cos(w) + x2 * std::cos(2 * w);
    // The true imaginary part has the opposite sign, which squaring removes.
    const double im = x1 * std::sin(w) + x2 * std::sin(2 * w);
    return re * re + im * im;
}

} // namespace

Section design(int type, double f0, double gainDb, double q)
{
    const double gain = std::pow(10.0, gainDb / 20.0);
    switch (type) {
    case LowShelf1: return shelf1(f0, gainDb, false);
    case HighShelf1: return shelf1(f0, gainDb, true);
    case LowPass1: return pass1(f0, gainDb, false);
    case HighPass1: return pass1(f0, gainDb, true);
    case LowShelf2: return shelf2(f0, gainDb, false);
    case HighShelf2: return shelf2(f0, gainDb, true);
    case LowPass2: return pass2(f0, gain, false, 2 / kSqrt2, 48000.0);
    case HighPass2: return pass2(f0, gain, true, 2 / kSqrt2, 48000.0);
    case LowPass2Fixed: {
        // The amplifier's fixed low-pass uses a single-precision square root.
        Section s = pass2(f0, 1.0, false, 2 / static_cast<double>(static_cast<float>(kSqrt2)), 192000.0);
        s.halfAngleForm = true;
        return s;
    }
    // Types without a case of their own become a peaking band, the one shape here that uses q.
    default: return peaking(f0, gainDb, q);
    }
}

double magnitudeDb(const Section& s, double hz)
{
    const double w = omega(hz, s.fs);
    double num;
    double den;
    if (s.halfAngleForm) {
        const double sh = std::sin(w / 2);
        num = squaredHalfAngle(s.b0, s.b1, s.b2, sh * sh);
        den = squaredHalfAngle(1.0, s.a1, s.a2, sh * sh);
    } else {
        num = squaredDirect(s.b0, s.b1, s.b2, w);
        den = squaredDirect(1.0, s.a1, s.a2, w);
    }
    // The inputs are squared magnitudes, hence 10 and not 20: a ratio of 4 gives about 6 dB. A
    // numerator of zero gives minus infinity.
    return 10 * std::log10(num) - 10 * std::log10(den);
}

} // namespace PeqDesign
