#pragma once
// What every Linux program does before anything else, whoever started it and however.
#include <cstdint>

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null. Otherwise the next file or
// connection the program opens would take the lowest free number, and messages meant for standard
// error would be written into it.
void openStandardDescriptors();

// A seed for a run without -seed: the time in seconds mixed with the process id, a nanosecond
// clock and the system's random source, so that programs started in the same second (one for each
// monitor) fly differently. It is printed, so that any run can be repeated.
std::uint32_t freshSeed();

// The mixing itself, exposed so that a test can see each input change the result.
std::uint32_t mixSeed(std::uint64_t seconds, std::uint64_t process, std::uint64_t nanoseconds,
                      std::uint64_t random);
