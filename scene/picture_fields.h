#pragma once
// Little-endian fields of picture files, and the one form of their error messages.
#include <cstdint>
#include <cstring>
#include <string>

inline std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::int32_t readI32(const std::uint8_t* p) {
    const std::uint32_t u = readU32(p);
    std::int32_t value;
    std::memcpy(&value, &u, sizeof value);
    return value;
}

// Sets `error` to "picture <number>: <what>" and gives false, for `return pictureError(...)`.
inline bool pictureError(std::string& error, int number, const std::string& what) {
    error = "picture " + std::to_string(number) + ": " + what;
    return false;
}
