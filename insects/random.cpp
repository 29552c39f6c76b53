#include "insects/random.h"

#include <deque>
#include <stdexcept>

#include "insects/scripted_draws.h"

namespace {

constexpr std::uint32_t multiplier = 214013u;
constexpr std::uint32_t increment = 2531011u;
constexpr int largestDraw = 32767;

std::uint32_t state = 1;
std::deque<int> script;
std::uint64_t draws = 0;

}  // namespace

void seedRandom(std::uint32_t seed) {
    state = seed;
}

int nextRandom() {
    ++draws;
    if (!script.empty()) {
        const int scripted = script.front();
        script.pop_front();
        if (scripted != fromSequence) return scripted;
    }
    state = state * multiplier + increment;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

ScriptedDraws::ScriptedDraws(std::initializer_list<int> values) {
    append(values);
}

ScriptedDraws::~ScriptedDraws() {
    script.clear();
}

void ScriptedDraws::append(std::initializer_list<int> values) {
    for (int value : values) {
        if (value != fromSequence && (value < 0 || value > largestDraw))
            throw std::invalid_argument("a scripted draw must be 0..32767 or fromSequence");
    }
    script.insert(script.end(), values.begin(), values.end());
}

int ScriptedDraws::pending() const {
    return static_cast<int>(script.size());
}

std::uint64_t drawsMade() {
    return draws;
}
