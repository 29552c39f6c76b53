#pragma once
// A page address's query string, decoded as the browser's form encoding is: pairs split at '&',
// name and value at the first '=', '+' a space and %XX a byte. An escape that is not two hex
// digits stays as written, and empty pieces ("a=1&&b=2") are skipped.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// `search` may start with '?'. A piece without '=' has an empty value.
std::vector<std::pair<std::string, std::string>> queryPairs(std::string_view search);
