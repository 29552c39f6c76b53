// What waking every 10 ms costs this machine by itself: a thread that does nothing but sleep 10 ms at
// a time, as the program's render thread does between frames. Prints its share of one core, so that
// cpu_share.sh can set the program's figures against it; under a hypervisor a wake alone can cost tens
// of microseconds.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

int main() {
    using namespace std::chrono_literals;
    constexpr int wakes = 500;
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < wakes; ++i) std::this_thread::sleep_for(10ms);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%.4f %.1f\n", cpu / wall.count(), 1e6 * cpu / wakes);
}
