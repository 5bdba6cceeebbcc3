#include "game/trig.h"

#include <cmath>
#include <cstddef>

namespace {

// pi / 2 in three parts: the first two end in 20 zero bits, so a quadrant
// count below 2^20 (a turn of about 94 million degrees) times either part
// is exact, and the remainder loses nothing to the subtraction.
const double HALF_PI_HIGH = 0x1.921fb544p+0;
const double HALF_PI_MIDDLE = 0x1.0b4611a6p-34;
const double HALF_PI_LOW = 0x1.3198a2e037073p-69;
const double TWO_OVER_PI = 0.6366197723675814;

// Taylor terms, enough that on [-pi/4, pi/4] the first one left out is far
// below the last bit of the result.
const double SINE_TERMS[] = {-0.16666666666666666,   0.008333333333333333,  -0.0001984126984126984,
                             2.7557319223985893e-06, -2.505210838544172e-08, 1.6059043836821613e-10,
                             -7.647163731819816e-13, 2.8114572543455206e-15};
const double COSINE_TERMS[] = {-0.5,                  0.041666666666666664,  -0.001388888888888889,
                               2.48015873015873e-05,  -2.755731922398589e-07, 2.08767569878681e-09,
                               -1.1470745597729725e-11, 4.779477332387385e-14, -1.5619206968586225e-16};

// Horner's rule over r^2, from the highest term down.
template <size_t N>
double Series(const double (&terms)[N], double square)
{
    double sum = terms[N - 1];
    for (size_t k = N - 1; k-- > 0;) sum = terms[k] + square * sum;
    return sum;
}

double SineNearZero(double r)
{
    return r + r * (r * r) * Series(SINE_TERMS, r * r);
}

double CosineNearZero(double r)
{
    return 1.0 + (r * r) * Series(COSINE_TERMS, r * r);
}

// radians = quadrant * pi / 2 + remainder, the remainder within about pi / 4
// of zero and the quadrant 0 to 3.
double Reduce(double radians, int& quadrant)
{
    const double count = std::floor(radians * TWO_OVER_PI + 0.5);
    quadrant = int(count - 4.0 * std::floor(count * 0.25));
    return ((radians - count * HALF_PI_HIGH) - count * HALF_PI_MIDDLE) - count * HALF_PI_LOW;
}

}  // namespace

double Sine(double radians)
{
    if (!std::isfinite(radians)) return radians - radians;
    int quadrant = 0;
    const double r = Reduce(radians, quadrant);
    switch (quadrant) {
    case 0: return SineNearZero(r);
    case 1: return CosineNearZero(r);
    case 2: return -SineNearZero(r);
    default: return -CosineNearZero(r);
    }
}

double Cosine(double radians)
{
    if (!std::isfinite(radians)) return radians - radians;
    int quadrant = 0;
    const double r = Reduce(radians, quadrant);
    switch (quadrant) {
    case 0: return CosineNearZero(r);
    case 1: return -SineNearZero(r);
    case 2: return -CosineNearZero(r);
    default: return SineNearZero(r);
    }
}
