/*
 * Cuts the query into pairs first and decodes each name and value afterwards, so an escaped '&' or
 * '=' stays part of its text: a=1%262 gives the one value 1&2.
 */
#include "web/query_string.h"

namespace {

// -1 marks a character that is no hex digit; decoded tests both digits for it before using them.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // %2B gives 2 * 16 + 11 = 43, a plus sign, which is not read again as a space.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> queryPairs(std::string_view search) {
    if (search.starts_with('?')) search.remove_prefix(1);
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!search.empty()) {
        const std::size_t end = search.find('&');
        const std::string_view piece = search.substr(0, end);
        // The last piece has no '&' after it: npos + 1 would wrap to 0, remove nothing and loop
        // for ever.
        search.remove_prefix(end == std::string_view::npos ? search.size() : end + 1);
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            pairs.emplace_back(decoded(piece), "");
        } else {
            pairs.emplace_back(decoded(piece.substr(0, eq)), decoded(piece.substr(eq + 1)));
        }
    }
    return pairs;
}
