/*
 * Checks the command-line rules without opening a display. Most tests go through parse, which
 * starts from fresh default options, and compare the result, the stored values or the exact error
 * text. Window ids and the choice of scaler are tested on their own functions, with tables of
 * inputs and expected outcomes. Adding a case usually means adding a row, and the messages
 * attached to the checks tell which row failed.
 */
#include "x11_host/host_options.h"

#include <gtest/gtest.h>

namespace {

// Keeps everything one parse produces together, so that a check can pick the result, an option or
// the message from a single expression.
struct Parsed {
    ParseResult result;
    HostOptions options;
    std::string error;
};

// The options are new for each call, so nothing carries over from one command line to the next.
Parsed parse(const std::vector<std::string>& args) {
    Parsed p;
    p.result = parseHostOptions(args, p.options, p.error);
    return p;
}

// An empty command line must succeed and leave the defaults in place. The seed stays absent rather
// than 0, since 0 is a seed a user may ask for.
TEST(HostOptions, DefaultsAreOwnWindowTwentyInsectsTimeSeed) {
    const Parsed p = parse({});
    ASSERT_EQ(p.result, ParseResult::ok);
    EXPECT_EQ(p.options.target, Target::ownWindow);
    EXPECT_EQ(p.options.maxInsects, 20);
    EXPECT_FALSE(p.options.seed.has_value());
    EXPECT_EQ(p.options.frames, 0);
    EXPECT_EQ(p.options.scaler, Scaler::automatic);
    EXPECT_TRUE(p.options.useShm);
    EXPECT_FALSE(p.options.fps);
    EXPECT_FALSE(p.options.fpsLog);
    EXPECT_EQ(p.options.scaling, Scaling::cover);
}

TEST(HostOptions, AcceptsEveryOptionInEitherSpelling) {
    // One and two dashes, and values after a space or after '=', are mixed on purpose in one line.
    // The seed is the largest accepted value and the insect count the smallest.
    const Parsed p =
        parse({"-window-id", "0x1a00005", "--seed=4294967295", "-max-insects", "1", "--frames", "50",
               "-pictures", "art", "-fps", "--no-xrender", "-no-shm", "--fps-log", "-scaling=fit"});
    ASSERT_EQ(p.result, ParseResult::ok) << p.error;
    EXPECT_EQ(p.options.target, Target::windowId);
    EXPECT_EQ(p.options.windowId, 0x1a00005u);
    EXPECT_EQ(p.options.seed, 4294967295u);
    EXPECT_EQ(p.options.maxInsects, 1);
    EXPECT_EQ(p.options.frames, 50);
    EXPECT_EQ(p.options.pictures, "art");
    EXPECT_TRUE(p.options.fps);
    EXPECT_EQ(p.options.scaler, Scaler::own);
    EXPECT_FALSE(p.options.useShm);
    EXPECT_TRUE(p.options.fpsLog);
    EXPECT_EQ(p.options.scaling, Scaling::fit);
    EXPECT_EQ(parse({"-scaling", "stretch"}).options.scaling, Scaling::stretch);
    // Repeating a flag is accepted, in either spelling, whereas a second -seed is an error in the
    // table of bad command lines.
    EXPECT_EQ(parse({"--xrender", "-xrender"}).options.scaler, Scaler::xrender);

    EXPECT_EQ(parse({"--root"}).options.target, Target::root);
    EXPECT_EQ(parse({"-root", "-fps", "-root"}).result, ParseResult::ok);
    // A window id wins over -root in either order.
    for (const auto& args : {std::vector<std::string>{"-root", "--window-id", "5"},
                             std::vector<std::string>{"-window-id", "5", "--root"}}) {
        const Parsed both = parse(args);
        EXPECT_EQ(both.result, ParseResult::ok) << both.error;
        EXPECT_EQ(both.options.target, Target::windowId);
        EXPECT_EQ(both.options.windowId, 5u);
    }
    // Help and version have results of their own, distinct from ok, so a caller can tell them from
    // a normal start.
    EXPECT_EQ(parse({"-help"}).result, ParseResult::help);
    // A bad value that stands before --help is reported instead of the help.
    EXPECT_EQ(parse({"-seed", "x", "--help"}).result, ParseResult::usageError);
    EXPECT_EQ(parse({"-h"}).result, ParseResult::help);
    EXPECT_EQ(parse({"--version"}).result, ParseResult::version);
}

// Settings tools append -window-id to a saved -root command line for their preview.
TEST(HostOptions, AWindowIdWinsOverRootInEitherOrder) {
    // The id stands last, first, and between two -root flags, so neither the first nor the last
    // option can be what decides.
    const std::vector<std::string> lines[] = {
        {"--root", "-fps", "--window-id", "0x400EE5"},
        {"-window-id", "0x400EE5", "-root"},
        {"-root", "-window-id=0x400EE5", "-root"},
    };
    for (const auto& args : lines) {
        const Parsed p = parse(args);
        ASSERT_EQ(p.result, ParseResult::ok) << p.error;
        EXPECT_EQ(p.options.target, Target::windowId) << args[0];
        EXPECT_EQ(p.options.windowId, 0x400EE5u) << args[0];
    }
    // Without an id the same kind of line still draws on the root.
    EXPECT_EQ(parse({"--root", "-fps"}).options.target, Target::root);
}

TEST(HostOptions, WindowIdsAreDecimalOrHex) {
    // 0 can stand for a refusal because parseWindowId never accepts it as an id. The rows sit on
    // the edges: 4294967295 is the last value that fits in 32 bits and 4294967296 the first that
    // does not. Signs, a leading space, a bare "0x" and trailing characters must be refused too,
    // rather than read in part.
    const struct {
        const char* text;
        std::uint32_t id;  // 0: refused
    } cases[] = {
        {"12345", 12345},
        {"0x1A00005", 0x1a00005},
        {"0XfF", 255},
        {"4294967295", 0xffffffffu},
        {"0xffffffff", 0xffffffffu},
        {"0", 0},
        {"0x0", 0},
        {"4294967296", 0},
        {"0x100000000", 0},
        {"", 0},
        {"0x", 0},
        {"-5", 0},
        {"+5", 0},
        {"12a", 0},
        {"0x-1", 0},
        {" 7", 0},
        {"1e3", 0},
    };
    for (const auto& c : cases) {
        const auto id = parseWindowId(c.text);
        EXPECT_EQ(id.value_or(0), c.id) << '"' << c.text << '"';
    }
}

// The whole message is compared, so rewording an error or changing a range means changing the rows
// here. Two rows show how dashes are read after an option that needs a value: "-1" after -seed is
// taken as the value and refused for its range, while "-root" after -window-id counts as the next
// option, so the value is missing.
TEST(HostOptions, RefusesBadCommandLinesWithAReason) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"-bogus"}, "unknown option '-bogus'"},
        {{"root"}, "unknown option 'root'"},
        {{"-"}, "unknown option '-'"},
        {{"-seed"}, "option -seed needs a value"},
        {{"-seed", "-1"}, "bad value '-1' for -seed: expected a whole number 0..4294967295"},
        {{"-seed", "4294967296"}, "bad value '4294967296' for -seed: expected a whole number 0..4294967295"},
        {{"-max-insects", "0"}, "bad value '0' for -max-insects: expected a whole number 1..1000"},
        {{"-max-insects", "1001"}, "bad value '1001' for -max-insects: expected a whole number 1..1000"},
        {{"-max-insects", "20x"}, "bad value '20x' for -max-insects: expected a whole number 1..1000"},
        {{"-frames", "0"}, "bad value '0' for -frames: expected a whole number 1..1000000000"},
        {{"-window-id", "0"}, "bad value '0' for -window-id: expected a window id, decimal or 0x hex"},
        {{"-window-id", "zz"}, "bad value 'zz' for -window-id: expected a window id, decimal or 0x hex"},
        {{"-pictures="}, "bad value '' for -pictures: expected a folder"},
        {{"-fps=1"}, "option -fps takes no value"},
        {{"-seed", "1", "--seed", "2"}, "option -seed is given twice"},
        {{"-window-id", "-root"}, "option -window-id needs a value"},
        {{"-scaling", "Fit"}, "bad value 'Fit' for -scaling: expected cover, fit or stretch"},
        {{"-scaling"}, "option -scaling needs a value"},
        {{"-xrender", "-no-xrender"}, "-xrender and -no-xrender cannot be combined"},
        {{"--no-xrender", "-fps", "--xrender"}, "-xrender and -no-xrender cannot be combined"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        // The expected message labels a failure, since it describes the row better than its
        // arguments would.
        EXPECT_EQ(p.result, ParseResult::usageError) << c.error;
        // For the two conflicting scaler flags the text is the same in both orders, because
        // parseHostOptions names -xrender first whatever was typed first.
        EXPECT_EQ(p.error, c.error);
    }
}

// The server's XRender scales where the server offers DRI3, this program elsewhere; either option
// overrides that, and the log line's reason names what decided.
TEST(HostOptions, TheScalerIsChosenByTheServerUnlessAnOptionSays) {
    // Every request is paired with both kinds of server. For the explicit ones the dri3 column
    // must make no difference.
    const struct {
        Scaler asked;
        bool dri3;
        bool xrender;
        const char* reason;
    } cases[] = {
        {Scaler::automatic, true, true, "has DRI3"},   {Scaler::automatic, false, false, "has no DRI3"},
        {Scaler::xrender, false, true, "as -xrender"}, {Scaler::xrender, true, true, "as -xrender"},
        {Scaler::own, true, false, "as -no-xrender"},  {Scaler::own, false, false, "as -no-xrender"},
    };
    for (const auto& c : cases) {
        const ScalerChoice choice = chooseScaler(c.asked, c.dri3);
        EXPECT_EQ(choice.xrender, c.xrender) << c.reason << ", DRI3 " << c.dri3;
        // Only a part of the reason is matched, which leaves the rest of the wording free. "has
        // DRI3" does not occur in "has no DRI3", so the two automatic rows cannot pass on each
        // other's text.
        EXPECT_NE(std::string(choice.why).find(c.reason), std::string::npos) << choice.why;
    }
}

}  // namespace
