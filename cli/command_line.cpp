/*
 * Options are declared into a map from name to handlers, and parse then walks the words from left
 * to right and runs the handler of each option as it meets it. Options read before a fault have
 * therefore already changed their targets when parse returns usageError. The handlers hold
 * references to those targets, which must outlive the last parse. finishParse takes the result and
 * either prints and gives an exit status, or gives none so that the program runs.
 */
#include "cli/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "version.h"

bool parseWholeNumber(const std::string& text, std::uint64_t low, std::uint64_t high, std::uint64_t& value) {
    // from_chars would skip nothing but still take a leading minus; only bare digits are a number.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // Parsing goes into a local, so a refused text leaves the caller's value as it was.
    std::uint64_t parsed = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, parsed);
    // Too many digits for 64 bits set ec, and "5x" stops with end short of last; both are refused,
    // as is a number outside low..high.
    if (ec != std::errc() || end != last || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

void CommandLine::flag(const std::string& name, std::function<void()> set) {
    options_[name] = Option{false, "", nullptr, std::move(set)};
}

void CommandLine::flag(const std::string& name, bool& target, bool value) {
    flag(name, [&target, value] { target = value; });
}

void CommandLine::text(const std::string& name, std::string& target, const std::string& what) {
    // The text is stored before it is judged, so a refused empty value still clears the target.
    value(name, what, [&target](const std::string& text) {
        target = text;
        return !text.empty();
    });
}

void CommandLine::value(const std::string& name, const std::string& expected,
                        std::function<bool(const std::string&)> accept) {
    options_[name] = Option{true, expected, std::move(accept), nullptr};
}

// "--seed=7" loses two dashes and everything from '=', leaving "seed". "---count" leaves "-count"
// and "-5" leaves "5", which name nothing unless declared.
std::string CommandLine::optionNamed(const std::string& word) const {
    if (!word.starts_with('-')) return "";
    std::string name = word.substr(word.starts_with("--") ? 2 : 1);
    if (const auto eq = name.find('='); eq != std::string::npos) name.resize(eq);
    const bool builtIn = name == "h" || name == "help" || name == "version";
    return builtIn || options_.contains(name) ? name : "";
}

ParseResult CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const std::string name = optionNamed(word);
        if (name.empty()) {
            error = "unknown option '" + word + "'";
            return ParseResult::usageError;
        }
        const auto eq = word.find('=');
        // Kept optional because "--count=" has an empty value to be judged, while "--count" has
        // none and looks to the next word. Only the first '=' splits, so "--name=a=b" gives "a=b".
        std::optional<std::string> inlineValue;
        if (eq != std::string::npos) inlineValue = word.substr(eq + 1);

        // Nothing is found for an undeclared help or version name, so found may be dereferenced
        // only after the returns for those names below.
        const auto found = options_.find(name);
        const bool takesValue = found != options_.end() && found->second.takesValue;
        if (!takesValue && inlineValue) {
            error = "option " + spelled(name) + " takes no value";
            return ParseResult::usageError;
        }
        if (name == "h" || name == "help") return ParseResult::help;
        if (name == "version") return ParseResult::version;

        const Option& option = found->second;
        // given_ is not cleared between calls, so a second parse on the same object counts the
        // options of the first as repeats.
        const bool again = !given_.insert(name).second;
        if (!option.takesValue) {
            option.set();
            continue;
        }
        if (again) {
            error = "option " + spelled(name) + " is given twice";
            return ParseResult::usageError;
        }
        // A following option is never taken as the value: "--out --frames 3" lacks the file name.
        if (!inlineValue && (i + 1 == args.size() || !optionNamed(args[i + 1]).empty())) {
            error = "option " + spelled(name) + " needs a value";
            return ParseResult::usageError;
        }
        // Taking the next word also moves i past it, so that it is not read as an option. The
        // check above has made sure that it exists.
        const std::string text = inlineValue ? *inlineValue : args[++i];
        if (!option.accept(text)) {
            error = "bad value '" + text + "' for " + spelled(name) + ": expected " + option.expected;
            return ParseResult::usageError;
        }
    }
    return ParseResult::ok;
}

namespace {

// What was asked for is only done once it has left the buffer: a full disk or a closed pipe shows
// only now, and then the program must not report success.
int finishOutput(const std::string& program, const char* what, std::FILE* out, std::FILE* err) {
    // A write that failed earlier leaves only the stream's error mark, and the flush may then
    // succeed without setting errno. Clearing it keeps an unrelated old code out of the message.
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return exitOk;
    // The code is saved before fprintf can change errno, and EIO stands in for zero, which would
    // describe no error.
    const int code = errno != 0 ? errno : EIO;
    std::fprintf(err, "%s: cannot write %s: %s\n", program.c_str(), what, std::strerror(code));
    return exitFailure;
}

}  // namespace

std::optional<int> finishParse(ParseResult result, const std::string& program, const std::string& usage,
                               const std::string& error, std::FILE* out, std::FILE* err) {
    switch (result) {
        case ParseResult::help:
            std::fputs(usage.c_str(), out);
            return finishOutput(program, "the help", out, err);
        case ParseResult::version:
            std::fprintf(out, "%s %s\n", program.c_str(), ZEPHYRINE_VERSION);
            return finishOutput(program, "the version", out, err);
        // Status 2 is returned whether or not the message could be written.
        case ParseResult::usageError:
            std::fprintf(err, "%s: %s\n\n%s", program.c_str(), error.c_str(), usage.c_str());
            return exitUsage;
        case ParseResult::ok:
            break;
    }
    return std::nullopt;
}
