#pragma once
// The Linux hosts sleep in ppoll until the soonest of the moments they wait for (the next frame,
// the rate's next second, an output's or the server's patience): kept as an optional time point
// and handed over as the timeout ppoll takes.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

using SteadyTime = std::chrono::steady_clock::time_point;

// `until` becomes `at` where that is sooner, or where there was nothing to wait for.
inline void keepSooner(std::optional<SteadyTime>& until, SteadyTime at) {
    if (!until || at < *until) until = at;
}

// What is left from `now` until `until`, zero once it has passed.
inline std::timespec timeLeft(SteadyTime until, SteadyTime now) {
    const auto left = std::max(until - now, SteadyTime::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    std::timespec t{};
    t.tv_sec = static_cast<std::time_t>(seconds.count());
    t.tv_nsec = static_cast<long>(std::chrono::nanoseconds(left - seconds).count());
    return t;
}
