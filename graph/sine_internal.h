#pragma once

// Shared by the portable and the AVX2 sine paths; not part of the library's face.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RADOZ_HAVE_AVX2_PATH 1
#endif

namespace radoz::sine_detail {

// pi/2 as the sum of three doubles (about 160 bits), for Cody-Waite reduction.
constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Mid = 0x1.1a62633145c07p-54;
constexpr double kPio2Lo = -0x1.f1976b7ed8fbcp-110;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kExponentMask = std::uint64_t{0x7FF} << 52;
// The 64-bit significand ends 11 bits below a double's last bit.
constexpr int kExtraBits = 11;

#ifdef RADOZ_HAVE_AVX2_PATH
// Built with AVX2 and FMA enabled; call only where the processor has both.
void SineTimesEnvelopeAvx2(double dilek, std::int64_t first, const double* envelope, double* out,
                           std::size_t count) noexcept;
#endif

}  // namespace radoz::sine_detail
