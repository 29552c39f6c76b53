#include "scene/render_loop.h"

#include <chrono>
#include <thread>

#include "scene/scene.h"

RenderLoop::RenderLoop(Scene& scene, FramePresenter& presenter) : scene_(scene), presenter_(presenter) {}

void RenderLoop::run() {
    using namespace std::chrono_literals;
    while (!stopRequested_.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(10ms);
        // A stop that arrived during the pause ends the loop before another frame is begun.
        if (stopRequested_.load(std::memory_order_acquire)) break;
        scene_.composeFrame();
        presenter_.present(scene_);
    }
}

void RenderLoop::requestStop() {
    stopRequested_.store(true, std::memory_order_release);
}
