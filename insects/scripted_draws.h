#pragma once
// Test support for the random generator: forcing particular draws without touching the code
// that draws. Not for use by the programs.
#include <cstdint>
#include <initializer_list>

// A scripted value that lets the sequence's own next value through.
inline constexpr int fromSequence = -1;

// While alive, nextRandom returns these values first, in order, and only then resumes the
// sequence. A scripted value (other than fromSequence) does not advance the sequence. Values
// outside 0..32767 other than fromSequence are rejected with std::invalid_argument. One script
// at a time; its destructor drops whatever of it is still unused.
class ScriptedDraws {
public:
    explicit ScriptedDraws(std::initializer_list<int> values);
    ~ScriptedDraws();
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    void append(std::initializer_list<int> values);
    // Scripted values not yet returned.
    int pending() const;
};

// Draws made since the process started, scripted ones included.
std::uint64_t drawsMade();
