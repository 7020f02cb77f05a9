#pragma once

// Shared by the portable and the AVX2 sine paths; not part of the library's face.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RADOZ_HAVE_AVX2_PATH 1
#endif

namespace radoz::sine_detail {

// pi as the sum of three doubles (about 160 bits), for Cody-Waite reduction.
constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiMid = 0x1.1a62633145c07p-53;
constexpr double kPiLo = -0x1.f1976b7ed8fbcp-109;
constexpr double kOneOverPi = 0x1.45f306dc9c883p-2;

constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kExponentMask = std::uint64_t{0x7FF} << 52;
// The 64-bit significand ends 11 bits below a double's last bit.
constexpr int kExtraBits = 11;

// Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer (ties to even) and
// leaves that integer's low bits in the sum's low mantissa bits.
constexpr double kRoundingMagic = 0x1.8p+52;

// cos(r) to about 1e-5 for |r| <= pi/2: enough for the correction cos(hi) * lo, whose lo is
// below 2^-53.
constexpr double kCos2 = -1.0 / 2;
constexpr double kCos4 = 1.0 / 24;
constexpr double kCos6 = -1.0 / 720;
constexpr double kCos8 = 1.0 / 40320;

#ifdef RADOZ_HAVE_AVX2_PATH
// Built with AVX2 and FMA enabled; call only where the processor has both.
void SineTimesEnvelopeAvx2(double dilek, std::int64_t first, const double* envelope, double* out,
                           std::size_t count) noexcept;
void SineWaveBlockAvx2(double dilek, double inkrement, std::int32_t peak, double& start,
                       std::int64_t first, double* out, std::size_t count) noexcept;
#endif

}  // namespace radoz::sine_detail
