#pragma once
// The pseudo-random sequence of a run: the C runtime's rand, reproduced on every platform.
#include <cstdint>

// Where the core takes its draws from: the run's generator, or whatever a test hands in instead.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // The next draw, 0..32767.
    virtual int nextRandom() = 0;
};

// The generator a run owns. Unseeded, the sequence starts from 1.
class Random final : public RandomSource {
public:
    Random() = default;
    explicit Random(std::uint32_t seed) : state_(seed) {}

    // Starts the sequence again from `seed`.
    void seedRandom(std::uint32_t seed) { state_ = seed; }
    int nextRandom() override;

private:
    std::uint32_t state_ = 1;
};
