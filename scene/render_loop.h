#pragma once
// The portable part of the RenderThread: sleep 10 ms, compose, present, until stopped.
// The host owns the thread; the stop is a flag read at the top of each loop, so it always
// falls between two frames, and the host then joins the thread.
#include <atomic>

class Scene;

class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    virtual void present(const Scene& scene) = 0;
};

class RenderLoop {
public:
    RenderLoop(Scene& scene, FramePresenter& presenter);
    void run();          // on the render thread; returns once a stop was requested
    void requestStop();  // from any thread

private:
    Scene& scene_;
    FramePresenter& presenter_;
    std::atomic<bool> stopRequested_{false};
};
