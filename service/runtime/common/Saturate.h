#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

// Float-to-integer conversion that truncates toward zero like a cast but never invokes undefined
// behaviour: NaN gives 0, values beyond the target's range give its nearest limit. Timing and
// clock values computed from outside input (a refresh rate, a decoded EDID) go through here.
template <class T>
T saturateCast(double v) {
    static_assert(std::is_integral<T>::value, "integer target");
    if (std::isnan(v)) {
        return 0;
    }
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    // The maximum of a 64-bit type is not representable as a double; compare against 2^bits.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    if (v >= kLimit) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(v);
}
