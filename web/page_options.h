#pragma once
// The page's query string (?seed=7&max-insects=10&frames=1500&fps&scaling=fit), read with the
// grammar and the ranges of the Linux programs' options, so that a value one accepts the other
// does too and each says what is wrong in the same words.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/picture_placement.h"

struct PageOptions {
    std::optional<std::uint32_t> seed;  // none: the time in seconds
    int maxInsects = 20;
    int frames = 0;  // 0: compose for ever; else stop there and keep showing the last
    bool fps = false;
    Scaling scaling = Scaling::cover;
};

// The query's name and value pairs, decoded, in order; a name without '=' has an empty value.
// False with `error` saying what is wrong: an unknown name, a value out of range, a flag given a
// value, a name given twice.
bool parsePageOptions(const std::vector<std::pair<std::string, std::string>>& query, PageOptions& options,
                      std::string& error);
