/*
 * These tests run command lines through one small set of options and check the result, the stored
 * values and the exact error text. The local parse helper builds a new CommandLine for each call,
 * so no option counts as given because of an earlier case. finishParse is tested separately with
 * streams whose text can be read back, and with a device that refuses every write.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include "cli/tests/captured_file.h"
#include "version.h"

namespace {

// The defaults differ from the values that the first test passes, so an option that was not stored
// shows up there.
struct Options {
    bool quiet = false;
    int count = 5;
    std::optional<std::uint32_t> seed;
    std::string name;
};

struct Parsed {
    ParseResult result;
    Options options;
    std::string error;
};

// The options are bound to fields of p, so p is declared before line and the parse is over before
// p is returned.
Parsed parse(const std::vector<std::string>& args) {
    Parsed p;
    CommandLine line("--");
    line.flag("quiet", p.options.quiet, true);
    // Both bounds are int here, which makes the number's type int; the seed's bounds are spelled
    // as 32-bit unsigned to match its optional.
    line.number("count", 1, 100, p.options.count);
    line.number("seed", std::uint32_t{0}, std::uint32_t{4294967295u}, p.options.seed);
    line.text("name", p.options.name, "a file name");
    p.result = line.parse(args, p.error);
    return p;
}

TEST(CommandLine, OneOrTwoDashesAndValuesAfterASpaceOrEquals) {
    // The two lists mean the same, and each mixes values after a space with values after '='.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-quiet", "-count", "7", "-seed=0", "-name", "a"},
          {"--quiet", "--count=7", "--seed", "0", "--name=a"}}) {
        const Parsed p = parse(args);
        ASSERT_EQ(p.result, ParseResult::ok) << p.error;
        EXPECT_TRUE(p.options.quiet);
        EXPECT_EQ(p.options.count, 7);
        // An empty optional is not equal to 0, so this also proves that the seed was set.
        EXPECT_EQ(p.options.seed, 0u);
        EXPECT_EQ(p.options.name, "a");
    }
    EXPECT_EQ(parse({"--quiet", "-quiet"}).result, ParseResult::ok) << "a flag may be repeated";
    EXPECT_EQ(parse({"--name=-x"}).options.name, "-x") << "after '=' anything is the value";
    // The upper bound itself is accepted; one more is refused in FaultsAreNamed.
    EXPECT_EQ(parse({"--seed", "4294967295"}).options.seed, 4294967295u);
}

TEST(CommandLine, HelpAndVersionStopTheParse) {
    EXPECT_EQ(parse({"-h"}).result, ParseResult::help);
    EXPECT_EQ(parse({"--count", "3", "-help"}).result, ParseResult::help);
    // The unknown option after the version is never reached.
    EXPECT_EQ(parse({"--version", "--bogus"}).result, ParseResult::version);
    EXPECT_EQ(parse({"--count", "x", "--help"}).result, ParseResult::usageError) << "faults before it count";

    // Both streams are shared by the calls below, so each text is compared while it holds the
    // output of one call only.
    CapturedFile out, err;
    EXPECT_EQ(finishParse(ParseResult::version, "prog", "usage: prog\n", "", out.file(), err.file()), 0);
    EXPECT_EQ(out.text(), std::string("prog ") + ZEPHYRINE_VERSION + "\n");
    EXPECT_EQ(finishParse(ParseResult::usageError, "prog", "usage: prog\n", "bad", out.file(), err.file()),
              2);
    EXPECT_EQ(err.text(), "prog: bad\n\nusage: prog\n");
    // With nothing to report there is no status, which tells the program to go on.
    EXPECT_FALSE(finishParse(ParseResult::ok, "prog", "", "", out.file(), err.file()).has_value());
}

// Output that cannot be written is a failure with a message, not a quiet success.
TEST(CommandLine, HelpOrVersionThatCannotBeWrittenFails) {
    // The end of each message is the system's own text for a full disk, passed through by
    // finishParse.
    const struct {
        ParseResult result;
        const char* message;
    } cases[] = {{ParseResult::help, "prog: cannot write the help: No space left on device\n"},
                 {ParseResult::version, "prog: cannot write the version: No space left on device\n"}};
    for (const auto& c : cases) {
        // Every write to this device fails for lack of space. The short text can wait in the
        // stream's buffer, so the failure may appear only at the flush.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        CapturedFile err;
        EXPECT_EQ(finishParse(c.result, "prog", "usage: prog\n", "", full, err.file()), 1);
        EXPECT_EQ(err.text(), c.message);
        std::fclose(full);
    }
}

// Each case pins one rule by its message. "--name --help" lacks a value because the second word
// names an option, while "--count -5" gets as far as the range check because "5" names none.
// "--count=" is a bad value and not a missing one. The 23-digit number overflows 64 bits, whereas
// 4294967296 fits and is just one above the seed's range.
TEST(CommandLine, FaultsAreNamed) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"count"}, "unknown option 'count'"},
        {{"-"}, "unknown option '-'"},
        {{"--"}, "unknown option '--'"},
        {{"---count", "3"}, "unknown option '---count'"},
        {{"--count"}, "option --count needs a value"},
        {{"--name", "--count", "3"}, "option --name needs a value"},
        {{"--name", "-quiet"}, "option --name needs a value"},
        {{"--name", "--help"}, "option --name needs a value"},
        {{"--count", "0"}, "bad value '0' for --count: expected a whole number 1..100"},
        {{"--count", "101"}, "bad value '101' for --count: expected a whole number 1..100"},
        {{"--count", "-5"}, "bad value '-5' for --count: expected a whole number 1..100"},
        {{"--count", "+5"}, "bad value '+5' for --count: expected a whole number 1..100"},
        {{"--count", " 5"}, "bad value ' 5' for --count: expected a whole number 1..100"},
        {{"--count", "5x"}, "bad value '5x' for --count: expected a whole number 1..100"},
        {{"--count="}, "bad value '' for --count: expected a whole number 1..100"},
        {{"--count", "99999999999999999999999"},
         "bad value '99999999999999999999999' for --count: expected a whole number 1..100"},
        {{"--seed", "4294967296"},
         "bad value '4294967296' for --seed: expected a whole number 0..4294967295"},
        {{"--name", ""}, "bad value '' for --name: expected a file name"},
        {{"--quiet=1"}, "option --quiet takes no value"},
        {{"--help=1"}, "option --help takes no value"},
        {{"--count", "1", "-count", "2"}, "option --count is given twice"},
    };
    // The expected message is printed with a wrong result, since it is what tells the cases apart.
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.result, ParseResult::usageError) << c.error;
        EXPECT_EQ(p.error, c.error);
    }
}

}  // namespace
