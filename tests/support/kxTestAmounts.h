// Amounts of money generated for tests whose expected totals are worked
// out apart from the program: the generator is splitmix64, written the same
// in the Python that sums them (its digits are the same on every platform,
// unlike the standard library's distributions).
#pragma once

#include "framework/data/kxMoney.h"

#include <cstdint>

class TkxTestAmounts {
public:
    explicit TkxTestAmounts(uint64_t seed) : m_state(seed) {}
    // The next amount of two decimals: 1 + splitmix64() % topCents cents.
    Money Next(uint64_t topCents)
    {
        m_state += 0x9E3779B97F4A7C15ULL;
        uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return Money::FromUnits(static_cast<int64_t>(1 + z % topCents) * 100);
    }

private:
    uint64_t m_state;
};
