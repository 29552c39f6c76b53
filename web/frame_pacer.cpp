#include "web/frame_pacer.h"

#include <cmath>

int FramePacer::framesDue(double nowMs) {
    if (!started_) {
        started_ = true;
        nextMs_ = nowMs + framePeriodMs;
        return 0;
    }
    if (nowMs < nextMs_) return 0;
    const double owed = std::floor((nowMs - nextMs_) / framePeriodMs) + 1;
    if (owed > maxCatchUp) {
        // The stall's remaining time is let go: the next frame is a whole period from now.
        nextMs_ = nowMs + framePeriodMs;
        return maxCatchUp;
    }
    const int due = static_cast<int>(owed);
    nextMs_ += due * framePeriodMs;
    return due;
}
