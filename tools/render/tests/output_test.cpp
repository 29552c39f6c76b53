// The renderer's output paths, run as a user would run the program, for every format it writes:
// links, pipes, devices, folders and files it cannot write, full disks, and runs ended by a signal.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "tools/render/tests/scratch_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::uintmax_t bmpSize = 14 + 40 + 921600;
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

struct Child {
    pid_t pid = -1;
    fs::path log;

    // Waits for the end; the raw wait status.
    int wait() const {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }
    std::string err() const {
        std::ifstream in(log);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// How the program is started, beyond its arguments.
struct Launch {
    std::optional<uid_t> user;            // as this user
    fs::path output;                      // standard output appending to this file
    std::optional<rlim_t> fileSizeLimit;  // ulimit -f, in bytes
};

// Starts zephyrine-render with `args`, its standard error going to `log`.
Child start(const std::vector<std::string>& args, const fs::path& log, const Launch& launch = {}) {
    std::vector<std::string> words{ZEPHYRINE_RENDER};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int out = launch.output.empty()
                        ? -1
                        : open(launch.output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    Child run{fork(), log};
    if (run.pid == 0) {
        dup2(err, STDERR_FILENO);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) ::signal(signal, SIG_DFL);
        if (launch.fileSizeLimit) {
            const rlimit limit{*launch.fileSizeLimit, *launch.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
        }
        if (launch.user &&
            (setgroups(0, nullptr) != 0 || setgid(*launch.user) != 0 || setuid(*launch.user) != 0)) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err);
    if (out >= 0) close(out);
    return run;
}

// Temporary files the program left in `folder`.
std::vector<std::string> temporaryFiles(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename().string().starts_with(".zephyrine-")) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

enum class Format { bmp, png, webp };

// Whether the bytes of `path` from `from` on are one whole frame file of `format`: its signature,
// and its end where the format says it ends, so a cut-off file does not pass.
bool holdsFrame(const fs::path& path, Format format, std::size_t from = 0) {
    std::string bytes = contents(path);
    if (bytes.size() < from + 16) return false;
    bytes.erase(0, from);
    const auto u32At = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        }
        return v;
    };
    switch (format) {
        case Format::bmp:
            return bytes.starts_with("BM") && bytes.size() == bmpSize;
        case Format::png:
            return bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
        case Format::webp:
            return bytes.starts_with("RIFF") && bytes.compare(8, 4, "WEBP") == 0 &&
                   u32At(4) + 8 == bytes.size();
    }
    return false;
}

// One way of writing a frame: --out with each kind of name, or --out-dir.
struct Variant {
    const char* what;
    Format format;
    bool sequence;

    std::string extension() const {
        return format == Format::bmp ? ".bmp" : format == Format::png ? ".png" : ".webp";
    }
    // The file the run writes, in the case's folder: with --out-dir, the one frame of the run.
    std::string output() const { return sequence ? "frame-000003.png" : "out" + extension(); }
    // Another file of the same kind, for links and their targets.
    std::string file(const std::string& stem) const { return stem + extension(); }
    std::vector<std::string> args(const fs::path& folder, const std::string& out) const {
        if (sequence) return {"--seed", "1", "--frames", "3", "--every", "3", "--out-dir", folder.string()};
        return {"--seed", "1", "--frames", "3", "--out", out};
    }
};

const Variant variants[] = {{"--out NAME.bmp", Format::bmp, false},
                            {"--out NAME.png", Format::png, false},
                            {"--out NAME.webp", Format::webp, false},
                            {"--out-dir", Format::png, true}};

class OutputTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::permissions(dir, fs::perms::all);  // another user runs the program in some cases
    }
    void TearDown() override {
        unlock(dir);
        ScratchFolderTest::TearDown();
    }
    // A fresh folder for one case, which every user may write.
    static fs::path caseFolder(const fs::path& under) {
        fs::path folder = under / "case";
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
        return folder;
    }
    // Opens every folder from `folder` down again, so that the test can remove what it made.
    static void unlock(const fs::path& folder) {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            if (entry.is_directory(ec)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
    }
    static void removeCase(const fs::path& folder) {
        unlock(folder);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

constexpr auto readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
constexpr auto writableByAll = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;

TEST_F(OutputTest, EachKindOfPathIsWrittenWhereItLeads) {
    struct Case {
        const char* what;
        // Makes what stands in the case's folder; gives the path to write. A path elsewhere becomes
        // a link to it from the output's name, which says the format; with --out-dir, whose names
        // are its own, so does any other path.
        std::function<std::string(const fs::path& d, const Variant& v)> prepare;
        int status;
        const char* message;  // in standard error when the run fails
        std::function<void(const fs::path& d, const Variant& v)> check;
        bool asAnotherUser = false;            // as nobody, when this test may become nobody
        const char* standardOutput = nullptr;  // a file in the case's folder it appends to
        bool onlyOut = false;                  // not for --out-dir, whose names are its own
    };
    auto expectLink = [](const fs::path& link, const fs::path& to) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link << " is no longer a link";
        std::error_code ec;
        EXPECT_EQ(fs::read_symlink(link, ec), to);
    };
    const bool root = geteuid() == 0;
    const std::string longStem(255 - 5, 'n');  // with ".webp", the longest name a folder takes
    const Case cases[] = {
        {"absent file", [](const fs::path& d, const Variant& v) { return (d / v.output()).string(); }, 0, "",
         [](const fs::path& d, const Variant& v) { EXPECT_TRUE(holdsFrame(d / v.output(), v.format)); }},
        {"regular file",
         [&](const fs::path& d, const Variant& v) {
             write(d / v.output(), "old");
             fs::permissions(d / v.output(),
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
             return (d / v.output()).string();
         },
         0, "",
         [](const fs::path& d, const Variant& v) {
             EXPECT_TRUE(holdsFrame(d / v.output(), v.format));
             EXPECT_EQ(fs::status(d / v.output()).permissions(),
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                 << "the replaced file keeps its permissions";
         }},
        {"link to a file",
         [&](const fs::path& d, const Variant& v) {
             write(d / v.file("target"), "old");
             fs::create_symlink(v.file("target"), d / v.output());
             return (d / v.output()).string();
         },
         0, "",
         [&](const fs::path& d, const Variant& v) {
             EXPECT_TRUE(holdsFrame(d / v.file("target"), v.format));
             expectLink(d / v.output(), v.file("target"));
         }},
        {"link to a link",
         [&](const fs::path& d, const Variant& v) {
             fs::create_directories(d / "sub");
             write(d / "sub" / v.file("target"), "old");
             fs::create_symlink(v.file("target"), d / "sub" / v.file("first"));
             fs::create_symlink(d / "sub" / v.file("first"), d / v.output());
             return (d / v.output()).string();
         },
         0, "",
         [&](const fs::path& d, const Variant& v) {
             EXPECT_TRUE(holdsFrame(d / "sub" / v.file("target"), v.format));
             expectLink(d / v.output(), d / "sub" / v.file("first"));
             expectLink(d / "sub" / v.file("first"), v.file("target"));
             EXPECT_TRUE(temporaryFiles(d / "sub").empty());
         }},
        {"dangling link",
         [](const fs::path& d, const Variant& v) {
             fs::create_symlink(v.file("made"), d / v.output());
             return (d / v.output()).string();
         },
         0, "",
         [&](const fs::path& d, const Variant& v) {
             EXPECT_TRUE(holdsFrame(d / v.file("made"), v.format)) << "the link's target is created";
             expectLink(d / v.output(), v.file("made"));
         }},
        {"dangling link into a missing folder",
         [](const fs::path& d, const Variant& v) {
             fs::create_symlink("nowhere/" + v.file("made"), d / v.output());
             return (d / v.output()).string();
         },
         1, "No such file or directory",
         [&](const fs::path& d, const Variant& v) {
             expectLink(d / v.output(), "nowhere/" + v.file("made"));
         }},
        {"link loop",
         [](const fs::path& d, const Variant& v) {
             fs::create_symlink(v.file("b"), d / v.output());
             fs::create_symlink(v.output(), d / v.file("b"));
             return (d / v.output()).string();
         },
         1, "Too many levels of symbolic links",
         [&](const fs::path& d, const Variant& v) { expectLink(d / v.output(), v.file("b")); }},
        {"directory",
         [](const fs::path& d, const Variant& v) {
             fs::create_directories(d / v.output());
             return (d / v.output()).string();
         },
         1, "it is a directory",
         [](const fs::path& d, const Variant& v) { EXPECT_TRUE(fs::is_empty(d / v.output())); }},
        {"link to the standard output, appending to a file",
         [&](const fs::path& d, const Variant&) {
             write(d / "log", "log:");
             return std::string("/dev/stdout");
         },
         0, "",
         [](const fs::path& d, const Variant& v) {
             EXPECT_EQ(contents(d / "log").substr(0, 4), "log:") << "the frame follows what the file held";
             EXPECT_TRUE(holdsFrame(d / "log", v.format, 4));
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status("/dev/stdout")));
         },
         false, "log"},
        {"link to a character device",
         [](const fs::path&, const Variant&) { return std::string("/dev/null"); }, 0, "",
         [](const fs::path&, const Variant&) {
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
             EXPECT_TRUE(temporaryFiles("/dev").empty());
         }},
        {"link to a full device", [](const fs::path&, const Variant&) { return std::string("/dev/full"); }, 1,
         "No space left on device",
         [](const fs::path&, const Variant&) {
             EXPECT_TRUE(fs::is_character_file("/dev/full"));
             EXPECT_TRUE(temporaryFiles("/dev").empty());
         }},
        {"file with a second name",
         [](const fs::path& d, const Variant& v) {
             write(d / v.output(), "old");
             fs::create_hard_link(d / v.output(), d / v.file("twin"));
             return (d / v.output()).string();
         },
         0, "",
         [](const fs::path& d, const Variant& v) {
             EXPECT_TRUE(holdsFrame(d / v.output(), v.format));
             EXPECT_EQ(fs::hard_link_count(d / v.output()), 2u);
             EXPECT_TRUE(fs::equivalent(d / v.output(), d / v.file("twin")))
                 << "both names see the new bytes";
         }},
        {"name as long as a folder takes",
         [&](const fs::path& d, const Variant& v) {
             write(d / (longStem + v.extension()), "old");
             return (d / (longStem + v.extension())).string();
         },
         0, "",
         [&](const fs::path& d, const Variant& v) {
             EXPECT_TRUE(holdsFrame(d / (longStem + v.extension()), v.format));
         },
         false, nullptr, true},
        // Root may write any file and folder, so in these the program runs as another user.
        {"read-only file in a writable folder",
         [&](const fs::path& d, const Variant& v) {
             write(d / v.output(), "old");
             fs::permissions(d / v.output(),
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return (d / v.output()).string();
         },
         1, "Permission denied",
         [](const fs::path& d, const Variant& v) {
             EXPECT_EQ(contents(d / v.output()), "old") << "not replaced behind its back";
         },
         root},
        {"writable file in a read-only folder",
         [&](const fs::path& d, const Variant& v) {
             fs::create_directories(d / "locked");
             write(d / "locked" / v.output(), "old");
             fs::permissions(d / "locked" / v.output(), writableByAll);
             fs::permissions(d / "locked", readOnlyFolder);
             return (d / "locked" / v.output()).string();
         },
         0, "",
         [](const fs::path& d, const Variant& v) {
             EXPECT_TRUE(holdsFrame(d / "locked" / v.output(), v.format)) << "written in place";
         },
         root},
        {"another user's file it may write",
         [&](const fs::path& d, const Variant& v) {
             write(d / v.output(), "old");
             fs::permissions(d / v.output(), writableByAll);
             return (d / v.output()).string();
         },
         0, "",
         [](const fs::path& d, const Variant& v) {
             EXPECT_TRUE(holdsFrame(d / v.output(), v.format));
             struct stat st {};
             stat((d / v.output()).c_str(), &st);
             EXPECT_EQ(st.st_uid, geteuid()) << "written in place, keeping its owner";
             EXPECT_EQ(fs::status(d / v.output()).permissions(), writableByAll);
         },
         root},
    };
    for (const Variant& v : variants) {
        for (const Case& c : cases) {
            if (c.onlyOut && v.sequence) continue;
            SCOPED_TRACE(std::string(v.what) + ": " + c.what);
            const fs::path caseDir = caseFolder(dir);
            std::string out = c.prepare(caseDir, v);
            const std::string own = (caseDir / v.output()).string();
            if (out != own && (v.sequence || !out.starts_with(caseDir.string()))) {
                fs::create_symlink(out, own);
                out = own;
            }
            const Child run = start(v.args(caseDir, out), dir / "err.txt",
                                    {c.asAnotherUser ? std::optional<uid_t>(nobody) : std::nullopt,
                                     c.standardOutput ? caseDir / c.standardOutput : fs::path(),
                                     {}});
            const int status = run.wait();
            ASSERT_TRUE(WIFEXITED(status)) << run.err();
            if (c.asAnotherUser && WEXITSTATUS(status) == 126) {
                std::printf("skipped \"%s\": root cannot become another user here\n", c.what);
                removeCase(caseDir);
                continue;
            }
            EXPECT_EQ(WEXITSTATUS(status), c.status) << run.err();
            if (*c.message) {
                EXPECT_NE(run.err().find(c.message), std::string::npos) << run.err();
            }
            c.check(caseDir, v);
            EXPECT_TRUE(temporaryFiles(caseDir).empty()) << "a temporary file was left";
            removeCase(caseDir);
        }
    }
}

// Devices named as they are, which gives BMP: written straight through, the standard output
// appending to the file it goes to.
TEST_F(OutputTest, DevicesByTheirOwnNames) {
    const struct {
        const char* path;
        int status;
        const char* message;
    } cases[] = {{"/dev/stdout", 0, ""},
                 {"/dev/null", 0, ""},
                 {"/dev/full", 1, "cannot write '/dev/full': No space left on device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        write(dir / "log", "log:");
        const Child run = start({"--seed", "1", "--frames", "1", "--out", c.path}, dir / "err.txt",
                                {std::nullopt, dir / "log", {}});
        const int status = run.wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << run.err();
        EXPECT_NE(run.err().find(c.message), std::string::npos) << run.err();
        const bool toLog = std::string(c.path) == "/dev/stdout";
        EXPECT_EQ(holdsFrame(dir / "log", Format::bmp, 4), toLog) << "the frame follows what the log held";
        EXPECT_EQ(contents(dir / "log").substr(0, 4), "log:");
        EXPECT_TRUE(temporaryFiles("/dev").empty());
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("/dev/stdout")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A replacement made by root keeps the old file's owner and group.
TEST_F(OutputTest, AReplacementKeepsTheOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        const fs::path caseDir = caseFolder(dir);
        const fs::path out = caseDir / v.output();
        write(out, "old");
        ASSERT_EQ(chown(out.c_str(), nobody, nogroup), 0) << std::strerror(errno);
        const Child run = start(v.args(caseDir, out), dir / "err.txt");
        const int status = run.wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << run.err();
        EXPECT_TRUE(holdsFrame(out, v.format));
        struct stat st {};
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, nogroup);
        removeCase(caseDir);
    }
}

// A small file system of its own, mounted for one test and unmounted after it: a tmpfs, or an ext2
// image on a loop device, whose files cannot have room reserved ahead.
class SmallFileSystem {
public:
    enum Kind { tmpfs, ext2 };
    SmallFileSystem(const fs::path& at, Kind kind) : at_(at), image_(at.string() + ".img") {
        fs::create_directories(at);
        if (kind == tmpfs) {
            mounted_ = mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0777") == 0;
            if (!mounted_) why_ = std::strerror(errno);
            return;
        }
        { std::ofstream create(image_); }
        fs::resize_file(image_, 2 << 20);
        const std::string quiet = " >/dev/null 2>&1";
        mounted_ = std::system(("mkfs.ext2 -q -F " + image_.string() + quiet).c_str()) == 0 &&
                   std::system(("mount -o loop " + image_.string() + " " + at.string() + quiet).c_str()) == 0;
        if (!mounted_) why_ = "mkfs.ext2 or mount -o loop failed";
    }
    ~SmallFileSystem() {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove(image_, ec);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Fills what is left of it with one file.
    void fill() const {
        const int fd = open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const char one = 'f';
        while (::write(fd, &one, 1) > 0) {
        }
        close(fd);
    }

private:
    fs::path at_;
    fs::path image_;
    bool mounted_ = false;
    std::string why_;
};

// On a disk with no room, a failed write leaves the old file; in place too, where the new bytes
// are reserved before the old change, and where they fit in the room the old ones take.
TEST_F(OutputTest, AFullDiskLeavesTheOldFile) {
    const SmallFileSystem disk(dir / "disk", SmallFileSystem::tmpfs);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (it needs root): " << disk.why();
    // Whole pages, which a write without reserved room would overwrite before it ran out of it.
    const std::string pages(8192, 'o');
    const std::string large(bmpSize + 4096, 'o');  // larger than any frame
    const struct {
        const char* what;
        std::string old;
        bool inPlace;  // the folder locked, and the run as another user, who may write the file only
        int status;
    } cases[] = {
        {"replaced", pages, false, 1},
        {"written in place", pages, true, 1},
        {"written in place where the old bytes were", large, true, 0},
    };
    for (const Variant& v : variants) {
        for (const auto& c : cases) {
            if (c.inPlace && v.sequence) continue;  // a sequence makes new files: its folder must be writable
            SCOPED_TRACE(std::string(v.what) + ": " + c.what);
            const fs::path caseDir = caseFolder(dir / "disk");
            const fs::path out = caseDir / v.output();
            write(out, c.old);
            fs::permissions(out, writableByAll);
            disk.fill();
            if (c.inPlace) fs::permissions(caseDir, readOnlyFolder);
            const Child run = start(v.args(caseDir, out), dir / "err.txt",
                                    {c.inPlace ? std::optional<uid_t>(nobody) : std::nullopt, {}, {}});
            const int status = run.wait();
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 126) {
                std::printf("skipped \"%s\": root cannot become another user here\n", c.what);
            } else {
                EXPECT_EQ(WEXITSTATUS(status), c.status) << run.err();
                if (c.status == 0) {
                    EXPECT_TRUE(holdsFrame(out, v.format));
                } else {
                    EXPECT_NE(run.err().find("No space left on device"), std::string::npos) << run.err();
                    EXPECT_EQ(run.err().find("damaged"), std::string::npos) << run.err();
                    EXPECT_EQ(contents(out), c.old) << "the old file is whole";
                }
                EXPECT_TRUE(temporaryFiles(caseDir).empty());
            }
            removeCase(caseDir);
            fs::remove(dir / "disk" / "filler");
        }
    }
}

// Where room cannot be reserved ahead, an in-place write that a full disk stops midway says that
// the file is damaged (the promise the README does not give there).
TEST_F(OutputTest, WithoutRoomReservedAFailedInPlaceWriteSaysTheFileIsDamaged) {
    const SmallFileSystem disk(dir / "disk", SmallFileSystem::ext2);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount an ext2 image here (it needs root): " << disk.why();
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        const fs::path caseDir = caseFolder(dir / "disk");
        const fs::path out = caseDir / v.output();
        const std::string old(8192, 'o');  // whole pages: the write changes them before it needs room
        write(out, old);
        fs::create_hard_link(out, caseDir / v.file("twin"));  // so it is written in place
        disk.fill();
        const Child run = start(v.args(caseDir, out), dir / "err.txt");
        const int status = run.wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(run.err().find("No space left on device; the file is damaged"), std::string::npos)
            << run.err();
        EXPECT_NE(contents(out), old) << "the message says what happened";
        removeCase(caseDir);
        fs::remove(dir / "disk" / "filler");
    }
}

// Past a file size limit (ulimit -f) the write fails with a message, and the old file stays,
// replaced or written in place (a file with a second name).
TEST_F(OutputTest, AFileSizeLimitLeavesTheOldFile) {
    for (const Variant& v : variants) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(v.what) + (inPlace ? ": written in place" : ": replaced"));
            const fs::path caseDir = caseFolder(dir);
            const fs::path out = caseDir / v.output();
            write(out, "old");
            if (inPlace) fs::create_hard_link(out, caseDir / v.file("twin"));
            const Child run = start(v.args(caseDir, out), dir / "err.txt", {{}, {}, 65536});
            const int status = run.wait();
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_NE(run.err().find("File too large"), std::string::npos) << run.err();
            EXPECT_EQ(run.err().find("damaged"), std::string::npos) << run.err();
            EXPECT_EQ(contents(out), "old");
            EXPECT_TRUE(temporaryFiles(caseDir).empty());
            removeCase(caseDir);
        }
    }
}

// Stops the run the moment it creates its temporary file for the frame (the check before the run
// makes and removes one first), then ends it by SIGTERM. Whether it was stopped inside the write or
// just after it, what stands is the old file or the whole new one, and no temporary file.
TEST_F(OutputTest, AnInterruptedWriteLeavesTheOldFileOrTheWholeNewOne) {
    for (const Variant& v : variants) {
        if (v.sequence) continue;  // the next test interrupts sequences
        SCOPED_TRACE(v.what);
        int caughtWriting = 0;
        for (int attempt = 0; attempt < 10; ++attempt) {
            const fs::path caseDir = caseFolder(dir);
            const fs::path out = caseDir / v.output();
            write(out, "old");
            const int watch = inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, caseDir.c_str(), IN_CREATE), 0);
            const Child run = start(v.args(caseDir, out.string()), dir / "err.txt");
            int created = 0;
            alignas(inotify_event) char events[4096];
            pollfd ready{watch, POLLIN, 0};
            while (created < 2 && poll(&ready, 1, 60000) == 1) {
                const ssize_t n = read(watch, events, sizeof events);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len > 0 && std::string(event->name).starts_with(".zephyrine-")) ++created;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            close(watch);
            ASSERT_EQ(created, 2) << run.err();
            kill(run.pid, SIGSTOP);
            int status = 0;
            waitpid(run.pid, &status, WUNTRACED);
            const bool writing = WIFSTOPPED(status) && !temporaryFiles(caseDir).empty();
            kill(run.pid, SIGTERM);
            kill(run.pid, SIGCONT);
            if (WIFSTOPPED(status)) status = run.wait();
            if (writing) {
                ++caughtWriting;
                ASSERT_TRUE(WIFSIGNALED(status)) << run.err();
                EXPECT_EQ(WTERMSIG(status), SIGTERM);
                EXPECT_EQ(contents(out), "old");
            } else {
                EXPECT_TRUE(holdsFrame(out, v.format));
            }
            EXPECT_TRUE(temporaryFiles(caseDir).empty());
            removeCase(caseDir);
        }
        std::printf("%s: stopped inside the write in %d of 10 runs\n", v.what, caughtWriting);
    }
}

// A pipe is opened once, after the run, and written straight through: its reader gets the
// whole file and nothing is written beside it.
TEST_F(OutputTest, APipeIsWrittenStraightThrough) {
    const fs::path fifo = dir / "frame.bmp";
    const fs::path received = dir / "received";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader is a process of its own, so that a program that never opens the pipe cannot
    // leave the test waiting: it is killed below.
    const pid_t reader = fork();
    if (reader == 0) {
        const int in = open(fifo.c_str(), O_RDONLY);
        const int out = open(received.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char buffer[65536];
        ssize_t n = 0;
        while (in >= 0 && out >= 0 && (n = read(in, buffer, sizeof buffer)) > 0) {
            if (::write(out, buffer, static_cast<std::size_t>(n)) != n) _exit(1);
        }
        _exit(in >= 0 && out >= 0 && n == 0 ? 0 : 1);
    }
    const Child run = start({"--seed", "1", "--frames", "20", "--out", fifo.string()}, dir / "err.txt");
    const int status = run.wait();
    int readerStatus = -1;
    for (int i = 0; i < 500 && waitpid(reader, &readerStatus, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    if (readerStatus == -1) {
        kill(reader, SIGKILL);
        waitpid(reader, &readerStatus, 0);
        ADD_FAILURE() << "the pipe's reader never got to the end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.err();
    EXPECT_TRUE(holdsFrame(received, Format::bmp));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(temporaryFiles(dir).empty());
}

// A run ended by a signal during a sequence takes its temporary file with it and ends as the
// signal ends programs.
TEST_F(OutputTest, AnInterruptedSequenceLeavesNoTemporaryFile) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path seq = dir / "seq";
        fs::remove_all(seq);
        const Child run =
            start({"--seed", "1", "--frames", "1000000", "--out-dir", seq.string()}, dir / "err.txt");
        // Frames are written back to back, so a signal mostly arrives while one is being written.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        std::error_code ec;
        while (std::chrono::steady_clock::now() < deadline &&
               std::distance(fs::directory_iterator(seq, ec), fs::directory_iterator()) < 4) {
            std::this_thread::sleep_for(5ms);
        }
        kill(run.pid, signal);
        const int status = run.wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << run.err();
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(temporaryFiles(seq).empty()) << temporaryFiles(seq).front();
    }
}

}  // namespace
