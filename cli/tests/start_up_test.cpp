/*
 * The first test changes the seed's inputs one at a time and counts distinct results. The second
 * closes descriptors in a forked child, which reports what it found as bits in its exit status,
 * because the parent does the asserting.
 */
#include "cli/start_up.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

namespace {

TEST(FreshSeed, EveryInputChangesTheSeed) {
    const std::uint32_t base = mixSeed(1'800'000'000, 4242, 123'456'789, 0);
    // Programs started in the same second by one daemon differ in one input alone.
    std::set<std::uint32_t> seeds{base};
    // Each call moves one argument by one from the base.
    for (const std::uint32_t seed :
         {mixSeed(1'800'000'001, 4242, 123'456'789, 0), mixSeed(1'800'000'000, 4243, 123'456'789, 0),
          mixSeed(1'800'000'000, 4242, 123'456'790, 0), mixSeed(1'800'000'000, 4242, 123'456'789, 1)}) {
        seeds.insert(seed);
    }
    // The base and four variants make five; two equal seeds would leave fewer in the set.
    EXPECT_EQ(seeds.size(), 5u);
    EXPECT_NE(freshSeed(), freshSeed());
}

// In a child, since it closes the test's own standard descriptors.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNullAndLaterFilesGetOthers) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct stat devNull {};
        stat("/dev/null", &devNull);
        // Descriptor 1 stays open, so the repair has to work around one in use.
        close(0);
        close(2);
        openStandardDescriptors();
        int fault = 0;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat seen {};
            if (fstat(fd, &seen) != 0) fault |= 1;
            // A descriptor that is still closed leaves seen zeroed and sets this bit too, giving
            // 3.
            if (fd != 1 && (seen.st_rdev != devNull.st_rdev || !S_ISCHR(seen.st_mode))) fault |= 2;
        }
        const int later = open("/dev/zero", O_RDONLY);
        // A failed open returns -1 and is caught here as well.
        if (later <= 2) fault |= 4;
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(fault);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not open, 2: not /dev/null, 4: a later file took 0-2";
}

}  // namespace
