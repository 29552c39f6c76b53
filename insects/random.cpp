/*
 * Advances a 32-bit linear congruential state and returns its bits 16 to 30.
 */
#include "insects/random.h"

namespace {

constexpr std::uint32_t multiplier = 214013u;
constexpr std::uint32_t increment = 2531011u;

}  // namespace

int Random::nextRandom() {
    state_ = state_ * multiplier + increment;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
}
