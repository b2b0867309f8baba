#pragma once
#include <algorithm>
#include <climits>

// Every addition to the coin balance goes through here: a balance near the limit stops at it instead of
// wrapping round to a negative one, and neither a negative balance nor a negative amount is a credit.
namespace coins {

inline int credited(int balance, int amount) {
    const long long total = static_cast<long long>(std::max(balance, 0)) + std::max(amount, 0);
    return static_cast<int>(std::min<long long>(total, INT_MAX));
}

}  // namespace coins
