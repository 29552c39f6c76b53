#pragma once
// The one command-line grammar of the Linux programs. Every option is written -name or --name;
// a value follows as the next word or after '=' (--seed=7). Numbers are whole decimal numbers
// within a range. A flag may be given more than once (daemons add -root to command lines that
// have it); an option with a value may not. -h, -help and -version need no declaration.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum ExitStatus { exitOk = 0, exitFailure = 1, exitUsage = 2 };

enum class ParseResult { ok, help, version, usageError };

// A whole decimal number low..high: digits only, no sign, no space.
bool parseWholeNumber(const std::string& text, std::uint64_t low, std::uint64_t high, std::uint64_t& value);

class CommandLine {
public:
    // `dashes` ("-" or "--") is how messages and `spelled` write option names, as the usage does.
    explicit CommandLine(std::string dashes) : dashes_(std::move(dashes)) {}

    void flag(const std::string& name, std::function<void()> set);
    void flag(const std::string& name, bool& target, bool value);
    // Non-empty text; `what` names it in the message ("a folder").
    void text(const std::string& name, std::string& target, const std::string& what);
    // `accept` stores the value and says whether it is good; `expected` describes a good one.
    void value(const std::string& name, const std::string& expected,
               std::function<bool(const std::string&)> accept);

    // `target` is a T or a std::optional<T>.
    template <typename T, typename Target>
    void number(const std::string& name, T low, T high, Target& target) {
        value(name, "a whole number " + std::to_string(low) + ".." + std::to_string(high),
              [low, high, &target](const std::string& text) {
                  std::uint64_t parsed = 0;
                  if (!parseWholeNumber(text, static_cast<std::uint64_t>(low),
                                        static_cast<std::uint64_t>(high), parsed)) {
                      return false;
                  }
                  target = static_cast<T>(parsed);
                  return true;
              });
    }

    // `args` excludes the program name. Stops at the first fault, with `error` saying what it is,
    // or at -help or -version.
    ParseResult parse(const std::vector<std::string>& args, std::string& error);

    bool given(const std::string& name) const { return given_.contains(name); }
    std::size_t givenCount() const { return given_.size(); }
    std::string spelled(const std::string& name) const { return dashes_ + name; }

private:
    struct Option {
        bool takesValue = false;
        std::string expected;
        std::function<bool(const std::string&)> accept;
        std::function<void()> set;
    };
    // The option a word names, without its dashes and any "=value"; empty when it names none.
    std::string optionNamed(const std::string& word) const;

    std::string dashes_;
    std::map<std::string, Option> options_;
    std::set<std::string> given_;
};

// What a program does with the outcome of parse: the usage or version to `out` (status 0, or 1
// with a message on `err` when `out` cannot take it), or "<program>: <error>" and the usage to
// `err` (status 2). None when the program should run.
std::optional<int> finishParse(ParseResult result, const std::string& program, const std::string& usage,
                               const std::string& error, std::FILE* out, std::FILE* err);
