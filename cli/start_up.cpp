#include "cli/start_up.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <initializer_list>

void openStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, since those below it are open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) close(opened);
    }
}

namespace {

// The finaliser of SplitMix64: every input bit reaches every output bit.
std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

}  // namespace

std::uint32_t mixSeed(std::uint64_t seconds, std::uint64_t process, std::uint64_t nanoseconds,
                      std::uint64_t random) {
    std::uint64_t h = 0;
    for (const std::uint64_t part : {seconds, process, nanoseconds, random}) h = mix64(h ^ part);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::uint32_t freshSeed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t random = 0;
    // Without the random source (an old kernel, a sandbox) the process and the clock still differ.
    if (getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) random = 0;
    return mixSeed(static_cast<std::uint64_t>(now.tv_sec), static_cast<std::uint64_t>(getpid()),
                   static_cast<std::uint64_t>(now.tv_nsec), random);
}
