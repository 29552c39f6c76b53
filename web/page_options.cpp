#include "web/page_options.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

#include "cli/command_line.h"

bool parsePageOptions(const std::vector<std::pair<std::string, std::string>>& query, PageOptions& options,
                      std::string& error) {
    // Messages name the options as the query writes them, without dashes.
    CommandLine line("");
    line.number("seed", std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max(), options.seed);
    line.number("max-insects", 1, 1000, options.maxInsects);
    line.number("frames", 1, 1000000000, options.frames);
    line.flag("fps", options.fps, true);
    line.value("scaling", "cover, fit or stretch", [&options](const std::string& text) {
        const auto scaling = scalingNamed(text);
        if (scaling) options.scaling = *scaling;
        return scaling.has_value();
    });
    // The grammar's own words (help, version) would be a usage request here, and its messages
    // quote the whole word: a name is checked first, and reported as the query writes it.
    static const std::string_view names[] = {"seed", "max-insects", "frames", "fps", "scaling"};
    std::vector<std::string> words;
    for (const auto& [name, value] : query) {
        if (std::find(std::begin(names), std::end(names), name) == std::end(names)) {
            error = "unknown option '" + name + "'";
            return false;
        }
        words.push_back(value.empty() ? "-" + name : "-" + name + "=" + value);
    }
    return line.parse(words, error) == ParseResult::ok;
}
