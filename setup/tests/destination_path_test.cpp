// Runs under Wine: the destination built from Windows directories of every length that matters.
#include "destination_path.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The low byte holds the major version, the next byte the minor and the high word the build: 6, 1
// and 0x1DB1 = 7601. The top bit is clear here, unlike in the next value.
constexpr DWORD ntVersion = 0x1DB10106;         // 6.1 build 7601
constexpr DWORD windows98Version = 0xC0000A04;  // 4.10, top bit set
constexpr unsigned char guardByte = 0x5A;

// Where `fits` is false, `expected` is empty: a refusal must also leave an empty string in the
// buffer.
struct Case {
    const char* what;
    std::string directory;
    DWORD version;
    bool fits;
    std::string expected;
};

// A directory of exactly `length` characters.
std::string longDirectory(std::size_t length) {
    // Backslashes land at offsets 49, 99, 149 and so on, which keeps each name under 50
    // characters. None of the lengths used below ends in one.
    std::string d = "C:\\";
    while (d.size() < length) d += (d.size() % 50 == 49) ? '\\' : 'd';
    return d;
}

// Each sizeof counts a terminator that the + 1 takes back: 260 - 1 - 9 - 14 = 236, so the full
// path has 259 characters and its terminator.
constexpr std::size_t ntLongest = MAX_PATH - 1 - sizeof "\\SYSTEM32" + 1 - sizeof "\\Zephyrine.scr" + 1;
// No SYSTEM32 part here: 260 - 1 - 14 = 245.
constexpr std::size_t k95Longest = MAX_PATH - 1 - sizeof "\\Zephyrine.scr" + 1;

}  // namespace

int main() {
    const Case cases[] = {
        {"NT family", "C:\\windows", ntVersion, true, "C:\\windows\\SYSTEM32\\Zephyrine.scr"},
        {"Windows 95 family", "C:\\WINDOWS", windows98Version, true, "C:\\WINDOWS\\Zephyrine.scr"},
        {"root directory", "C:\\", ntVersion, true, "C:\\\\SYSTEM32\\Zephyrine.scr"},
        {"longest that fits, NT", longDirectory(ntLongest), ntVersion, true,
         longDirectory(ntLongest) + "\\SYSTEM32\\Zephyrine.scr"},
        {"one too long, NT", longDirectory(ntLongest + 1), ntVersion, false, ""},
        {"longest that fits, 95", longDirectory(k95Longest), windows98Version, true,
         longDirectory(k95Longest) + "\\Zephyrine.scr"},
        {"one too long, 95", longDirectory(k95Longest + 1), windows98Version, false, ""},
        {"longest directory GetWindowsDirectory can give", longDirectory(MAX_PATH - 1), ntVersion, false, ""},
        {"no directory", "", ntVersion, false, ""},
    };

    int failures = 0;
    for (const Case& c : cases) {
        // Both members are byte arrays, so the guard starts right behind the path and shows writes
        // up to 32 bytes past its end.
        struct {
            char path[MAX_PATH];
            unsigned char guard[32];
        } buffer;
        // The fill is not zero, so a missing terminator cannot pass unnoticed.
        std::memset(&buffer, guardByte, sizeof buffer);
        std::memcpy(buffer.path, c.directory.c_str(), c.directory.size() + 1);

        const bool fits = appendDestination(buffer.path, c.version);
        // The length is bounded because a faulty result may have no terminator.
        const std::string result(buffer.path, strnlen(buffer.path, MAX_PATH));
        bool guardIntact = true;
        for (unsigned char g : buffer.guard) guardIntact = guardIntact && g == guardByte;

        if (fits != c.fits || result != c.expected || !guardIntact) {
            ++failures;
            std::printf("FAIL %s: returned %d, path \"%s\"%s\n", c.what, fits, result.c_str(),
                        guardIntact ? "" : ", wrote past the buffer");
        }
    }

    // Filled to the last byte with no terminator: nothing to append to.
    char unterminated[MAX_PATH];
    std::memset(unterminated, 'd', sizeof unterminated);
    if (appendDestination(unterminated, ntVersion) || unterminated[0] != '\0') {
        ++failures;
        std::printf("FAIL unterminated directory was accepted\n");
    }

    std::printf("%s\n", failures ? "FAILED" : "OK");
    return failures ? 1 : 0;
}
