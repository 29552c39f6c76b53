/*
 * Feeds argument lists straight to parseRenderOptions and checks the result code, the error text
 * and the parsed fields. One test walks a table of command lines that must be refused. The other
 * covers defaults, upper limits, the accepted spellings of an option, and the help and version
 * results. Nothing is rendered or written, so a wrong limit or message shows up here by itself.
 */
#include "tools/render/render_options.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// The message is matched as a substring, so wording around it may change while the quoted option,
// value or range must stay.
TEST(RenderOptions, BadCommandLinesAreUsageErrors) {
    struct Case {
        Args args;
        const char* message;
    };
    // Limits are tried just outside the range: 4294967296 is one more than a 32-bit seed holds and
    // would wrap to 0. "-5" is reported as a bad value, while "--frames" after --out counts as a
    // missing one. In the --every 1000000000 case the frame count comes later on the line, so the
    // two can be compared only once all arguments are read.
    const Case cases[] = {
        {{"--fast", "--out", "a.png"}, "unknown option '--fast'"},
        {{"out.png"}, "unknown option 'out.png'"},
        {{"--out"}, "--out needs a value"},
        {{"--out", ""}, "bad value '' for --out: expected a file name"},
        {{"--out", "--frames", "3"}, "option --out needs a value"},
        {{"--every", "1000000000", "--frames", "3", "--out-dir", "d"},
         "--every 1000000000 is larger than --frames 3"},
        {{"--every", "601", "--out-dir", "d"}, "--every 601 is larger than --frames 600 (the default)"},
        {{"--frames", "0", "--out", "a.png"}, "bad value '0' for --frames"},
        {{"--frames", "-5", "--out", "a.png"}, "bad value '-5'"},
        {{"--frames", "+5", "--out", "a.png"}, "bad value '+5'"},
        {{"--frames", "12x", "--out", "a.png"}, "bad value '12x'"},
        {{"--frames", " 12", "--out", "a.png"}, "bad value ' 12'"},
        {{"--frames", "1000000001", "--out", "a.png"}, "expected a whole number 1..1000000000"},
        {{"--frames", "99999999999999999999999", "--out", "a.png"}, "bad value"},
        {{"--seed", "4294967296", "--out", "a.png"}, "0..4294967295"},
        {{"--seed=", "--out", "a.png"}, "bad value '' for --seed"},
        {{"--max-insects", "0", "--out", "a.png"}, "1..1000"},
        {{"--max-insects", "1001", "--out", "a.png"}, "1..1000"},
        {{"--every", "0", "--out-dir", "d"}, "bad value '0' for --every"},
        {{"--every", "5", "--out", "a.png"}, "--every needs --out-dir"},
        {{"--seed", "1"}, "nothing to write"},
        {{}, "nothing to write"},
        {{"--out", "a.png", "--out", "b.png"}, "--out is given twice"},
        {{"--export-pictures", "d", "--seed", "3"}, "cannot be combined"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an error left by an earlier case cannot satisfy this one.
        RenderOptions options;
        std::string error;
        std::string line;
        // Brackets keep empty arguments and leading spaces visible in a failure, as in " [--out]
        // []".
        for (const std::string& a : c.args) line += " [" + a + "]";
        EXPECT_EQ(ParseResult::usageError, parseRenderOptions(c.args, options, error)) << line;
        EXPECT_NE(std::string::npos, error.find(c.message)) << line << ": got \"" << error << '"';
    }
}

TEST(RenderOptions, GoodCommandLines) {
    RenderOptions o;
    std::string error;
    ASSERT_EQ(ParseResult::ok, parseRenderOptions({"--out", "x.png"}, o, error)) << error;
    // An absent seed stays distinct from seed 0, which is itself a valid value.
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_EQ(600, o.frames);
    EXPECT_EQ(20, o.maxInsects);

    RenderOptions p;
    // Takes the top of the seed and insect ranges, and mixes "--frames=1" with values given as
    // separate arguments.
    ASSERT_EQ(ParseResult::ok, parseRenderOptions({"--seed", "4294967295", "--frames=1", "--max-insects",
                                                   "1000", "--out-dir", "seq", "--pictures", "art"},
                                                  p, error))
        << error;
    EXPECT_EQ(4294967295u, p.seed.value());
    EXPECT_EQ(1, p.frames);
    EXPECT_EQ(1000, p.maxInsects);
    EXPECT_EQ(1, p.every) << "a sequence defaults to every frame";
    EXPECT_EQ("seq", p.outDir);
    EXPECT_EQ("art", p.pictures);

    RenderOptions q;
    // A single dash works like two. With --every equal to --frames, one frame is still due, so
    // this is the largest step accepted.
    ASSERT_EQ(ParseResult::ok, parseRenderOptions({"-frames", "5", "-every", "5", "-out-dir", "d"}, q, error))
        << error;
    EXPECT_EQ(5, q.every) << "every frame count up to --frames itself";

    RenderOptions h;
    // Help wins although this line names no output, which would otherwise be a usage error.
    EXPECT_EQ(ParseResult::help, parseRenderOptions({"--seed", "3", "--help"}, h, error));
    EXPECT_EQ(ParseResult::version, parseRenderOptions({"-version"}, h, error));
}

}  // namespace
