#pragma once
// Forcing particular draws on the code that draws, for the tests: hand a ScriptedDraws to the code
// in place of the run's generator.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>

#include "insects/random.h"

// A scripted value that lets the sequence's own next value through.
inline constexpr int fromSequence = -1;

// Returns the scripted values first, in order, and then the values of its own sequence. A scripted
// value (other than fromSequence) does not advance the sequence. Values outside 0..32767 other than
// fromSequence are rejected with std::invalid_argument.
class ScriptedDraws final : public RandomSource {
public:
    explicit ScriptedDraws(std::initializer_list<int> values = {}, std::uint32_t seed = 1) : sequence_(seed) {
        append(values);
    }

    void append(std::initializer_list<int> values) {
        for (int value : values) {
            if (value != fromSequence && (value < 0 || value > largestDraw)) {
                throw std::invalid_argument("a scripted draw must be 0..32767 or fromSequence");
            }
        }
        script_.insert(script_.end(), values.begin(), values.end());
    }
    // Drops the scripted values not yet returned.
    void clear() { script_.clear(); }
    // Starts the sequence again from `seed`; the script stays.
    void seedRandom(std::uint32_t seed) { sequence_.seedRandom(seed); }

    int nextRandom() override {
        ++draws_;
        if (!script_.empty()) {
            const int scripted = script_.front();
            script_.pop_front();
            if (scripted != fromSequence) return scripted;
        }
        return sequence_.nextRandom();
    }

    // Scripted values not yet returned.
    int pending() const { return static_cast<int>(script_.size()); }
    // Draws made so far, scripted ones included.
    std::uint64_t drawsMade() const { return draws_; }

private:
    static constexpr int largestDraw = 32767;

    Random sequence_;
    std::deque<int> script_;
    std::uint64_t draws_ = 0;
};
