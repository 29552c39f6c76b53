#pragma once
// The saver's pace for a host that is woken by the display rather than by a timer: one frame for
// each 10 ms of elapsed time, however the wakes fall. After a stall (a slow wake, a busy main
// thread) at most a few frames are caught up, and the rest of the lost time is let go, so that a
// stall never turns into a burst of frames.
class FramePacer {
public:
    static constexpr double framePeriodMs = 10;
    static constexpr int maxCatchUp = 4;

    // The frames to compose now, `nowMs` on a clock that only goes forward. The first call starts
    // the clock and composes nothing; so does the first after pause.
    int framesDue(double nowMs);
    // Stops the clock, for a hidden page: the time until the next call to framesDue is not owed.
    void pause() { started_ = false; }

private:
    bool started_ = false;
    double nextMs_ = 0;  // when the next frame is due
};
