// The settings file a screen-saver daemon's settings tool reads: the command it composes and saves
// from the file must parse, drawing on the root, and its preview (the same command with
// --window-id appended) must draw into the window.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "x11_host/host_options.h"

namespace {

using Attributes = std::map<std::string, std::string>;

// One opening tag. Nesting is not recorded, so what belongs to what can be told only from the
// order of the elements.
struct Element {
    std::string name;
    Attributes attributes;
};

// The dash is included so that names like arg-set and xscreensaver-updater are read whole. The
// cast is needed because isalnum is undefined for negative char values.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// The opening tags of the file with their attributes; enough XML for a settings file.
std::vector<Element> readElements(const std::string& path) {
    // A file that cannot be opened gives no elements instead of an error here; the tests' own
    // checks then fail on the empty list.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::vector<Element> elements;
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        std::size_t i = at + 1;
        Element e;
        while (i < xml.size() && isNameChar(xml[i])) e.name += xml[i++];
        if (e.name.empty()) continue;  // </...>, <?...?>, <!--...-->
        // Each pass either skips one separator, such as a space or a slash, or reads one name with
        // its value, so the index moves forward every time.
        while (i < xml.size() && xml[i] != '>') {
            if (!isNameChar(xml[i])) {
                ++i;
                continue;
            }
            std::string name;
            while (i < xml.size() && isNameChar(xml[i])) name += xml[i++];
            // A name without a quoted value is dropped; the index already stands behind it, so the
            // scan goes on from there.
            if (xml.compare(i, 2, "=\"") != 0) continue;
            const std::size_t close = xml.find('"', i + 2);
            // With no closing quote the tag ends here and keeps the attributes read so far.
            if (close == std::string::npos) break;
            e.attributes[name] = xml.substr(i + 2, close - i - 2);
            // Jumping past the closing quote means a '>' inside a value does not end the tag.
            i = close + 1;
        }
        elements.push_back(e);
    }
    return elements;
}

// Splits at white space only and gives quotes no meaning, so an argument in the settings file
// cannot contain a space in these tests.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// low and high also tick every boolean, while defaults leaves them unticked.
enum class Sample { low, high, defaults };

// The command the settings tool saves: <command> arguments, then each option's argument when the
// option differs from its default (booleans ticked, sliders at `sample`).
std::string composeCommand(const std::vector<Element>& elements, Sample sample) {
    // The program's name comes first, as in a saved line; the test removes it again before
    // parsing.
    std::string command = "zephyrine";
    for (const Element& e : elements) {
        const Attributes& a = e.attributes;
        if (e.name == "command") {
            command += " " + a.at("arg");
        } else if (e.name == "number") {
            // at() throws when an attribute is absent, so an incomplete slider entry fails the
            // test rather than being passed over.
            const std::string value = sample == Sample::low    ? a.at("low")
                                      : sample == Sample::high ? a.at("high")
                                                               : a.at("default");
            std::string arg = a.at("arg");
            // The value takes the place of the percent sign: "--seed %" with 7 becomes "--seed 7".
            // Without a percent sign, replace throws.
            arg.replace(arg.find('%'), 1, value);
            command += " " + arg;
        } else if (e.name == "boolean") {
            // A boolean may carry an argument for either state, and the state without one adds
            // nothing. Menu entries are not composed here; the second test parses each of them.
            const bool ticked = sample != Sample::defaults;
            if (ticked && a.contains("arg-set")) command += " " + a.at("arg-set");
            if (!ticked && a.contains("arg-unset")) command += " " + a.at("arg-unset");
        }
    }
    return command;
}

TEST(SettingsFile, SavedCommandDrawsOnTheRootAndItsPreviewInTheWindow) {
    const std::vector<Element> elements = readElements(ZEPHYRINE_SETTINGS_FILE);
    ASSERT_FALSE(elements.empty());
    int commands = 0;
    bool updater = false;
    for (const Element& e : elements) {
        // The comparison adds 1 for a match and 0 otherwise.
        commands += e.name == "command";
        updater = updater || e.name == "xscreensaver-updater";
    }
    EXPECT_EQ(commands, 1) << "the tool needs one <command> to match saved lines against";
    EXPECT_TRUE(updater);

    for (const Sample sample : {Sample::low, Sample::high, Sample::defaults}) {
        const std::string saved = composeCommand(elements, sample);
        // The empty string stands for the saved command itself, the other for its preview. The id
        // is only parsed, so no such window has to exist.
        for (const std::string& preview : {std::string(), std::string(" --window-id 0x5")}) {
            const std::string line = saved + preview;
            std::vector<std::string> args = words(line);
            args.erase(args.begin());
            HostOptions options;
            std::string error;
            ASSERT_EQ(parseHostOptions(args, options, error), ParseResult::ok) << line << ": " << error;
            if (preview.empty()) {
                EXPECT_EQ(options.target, Target::root) << line;
            } else {
                EXPECT_EQ(options.target, Target::windowId) << line;
                EXPECT_EQ(options.windowId, 5u) << line;
            }
        }
    }
}

// Each menu's entries in order: the one without an argument is the program's own default, and
// each other's argument gives what its id names.
TEST(SettingsFile, EachEntryOfEachMenuGivesWhatItNames) {
    // Spells the scaler as the file's ids do, so that an entry's id can be compared directly with
    // the option it produced.
    const auto scalerId = [](const HostOptions& o) -> std::string {
        switch (o.scaler) {
            case Scaler::automatic:
                return "automatic";
            case Scaler::xrender:
                return "xrender";
            case Scaler::own:
                return "own";
        }
        return "";
    };
    // The ids are listed in the order the file must have them, and named reads back from the
    // parsed options the setting that menu controls. A new menu in the file needs a row here.
    const struct {
        std::string menu;
        std::vector<std::string> ids;
        std::function<std::string(const HostOptions&)> named;
    } menus[] = {
        {"scaling", {"cover", "fit", "stretch"}, [](const HostOptions& o) { return scalingName(o.scaling); }},
        {"scaler", {"automatic", "xrender", "own"}, scalerId},
    };
    std::map<std::string, std::vector<std::string>> seen;
    std::string menu;
    for (const Element& e : readElements(ZEPHYRINE_SETTINGS_FILE)) {
        // The element list is flat, so an option belongs to the last select seen before it.
        if (e.name == "select") menu = e.attributes.at("id");
        if (e.name != "option") continue;
        const std::string& id = e.attributes.at("id");
        seen[menu].push_back(id);
        // An entry without arg-set is parsed with --root alone, so its id must name the program's
        // default: cover or automatic.
        std::vector<std::string> args{"--root"};
        if (e.attributes.contains("arg-set")) {
            const std::vector<std::string> more = words(e.attributes.at("arg-set"));
            args.insert(args.end(), more.begin(), more.end());
        }
        HostOptions options;
        std::string error;
        ASSERT_EQ(parseHostOptions(args, options, error), ParseResult::ok) << id << ": " << error;
        for (const auto& m : menus) {
            if (m.menu == menu) {
                EXPECT_EQ(m.named(options), id) << menu;
            }
        }
    }
    // Compared before the lookups below, because seen[...] would add an empty entry for a menu the
    // file lacks. It also catches a menu in the file that has no row in the table.
    ASSERT_EQ(seen.size(), std::size(menus));
    for (const auto& m : menus) EXPECT_EQ(seen[m.menu], m.ids) << m.menu;
}

}  // namespace
