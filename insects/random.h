#pragma once
// The process's one pseudo-random sequence: the C runtime's rand, reproduced on every platform.
#include <cstdint>

// Starts the sequence again from `seed`. Unseeded, the sequence starts from 1.
void seedRandom(std::uint32_t seed);

// The next value of the sequence, 0..32767.
int nextRandom();
