// The renderer's output paths, run as a user would run the program: links, pipes, devices and
// folders it cannot write, and runs ended by a signal.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// Starts zephyrine-render with `args`, its standard error going to `log`; as `user` when given;
// its standard output appending to `output` when given.
Child start(const std::vector<std::string>& args, const fs::path& log, std::optional<uid_t> user = {},
            const fs::path& output = {}) {
    std::vector<std::string> words{ZEPHYRINE_RENDER};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int out =
        output.empty() ? -1 : open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    Child run{fork(), log};
    if (run.pid == 0) {
        dup2(err, STDERR_FILENO);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0)) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err);
    if (out >= 0) close(out);
    return run;
}

std::vector<std::string> partFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".part-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

bool isBmpFrame(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    std::error_code ec;
    return magic[0] == 'B' && magic[1] == 'M' && fs::file_size(path, ec) == bmpSize;
}

class OutputTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::permissions(dir, fs::perms::all);  // another user runs the program in one case
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
            if (entry.is_directory(ec))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        ScratchFolderTest::TearDown();
    }
};

TEST_F(OutputTest, EachKindOfPathIsWrittenWhereItLeads) {
    struct Case {
        const char* what;
        std::function<std::string(const fs::path& dir)> prepare;  // gives the --out argument
        int status;
        const char* message;                             // in standard error when the run fails
        std::function<void(const fs::path& dir)> check;  // what was written and what was left
        bool asAnotherUser = false;
        const char* standardOutput = nullptr;  // a file in the case's folder it appends to
    };
    auto write = [](const fs::path& path, const char* text) { std::ofstream(path) << text; };
    auto expectLink = [](const fs::path& link, const fs::path& to) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link << " is no longer a link";
        std::error_code ec;
        EXPECT_EQ(fs::read_symlink(link, ec), to);
    };
    const bool root = geteuid() == 0;
    const Case cases[] = {
        {"absent file", [](const fs::path& d) { return (d / "new.bmp").string(); }, 0, "",
         [](const fs::path& d) { EXPECT_TRUE(isBmpFrame(d / "new.bmp")); }},
        {"regular file",
         [&](const fs::path& d) {
             write(d / "old.bmp", "old");
             fs::permissions(d / "old.bmp",
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
             return (d / "old.bmp").string();
         },
         0, "",
         [](const fs::path& d) {
             EXPECT_TRUE(isBmpFrame(d / "old.bmp"));
             EXPECT_EQ(fs::status(d / "old.bmp").permissions(),
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                 << "the replaced file keeps its permissions";
         }},
        {"link to a file",
         [&](const fs::path& d) {
             write(d / "target.bmp", "old");
             fs::create_symlink("target.bmp", d / "link.bmp");
             return (d / "link.bmp").string();
         },
         0, "",
         [&](const fs::path& d) {
             EXPECT_TRUE(isBmpFrame(d / "target.bmp"));
             expectLink(d / "link.bmp", "target.bmp");
         }},
        {"link to a link",
         [&](const fs::path& d) {
             fs::create_directories(d / "sub");
             write(d / "sub" / "target.bmp", "old");
             fs::create_symlink("target.bmp", d / "sub" / "first.bmp");
             fs::create_symlink(d / "sub" / "first.bmp", d / "second.bmp");
             return (d / "second.bmp").string();
         },
         0, "",
         [&](const fs::path& d) {
             EXPECT_TRUE(isBmpFrame(d / "sub" / "target.bmp"));
             expectLink(d / "second.bmp", d / "sub" / "first.bmp");
             expectLink(d / "sub" / "first.bmp", "target.bmp");
             EXPECT_TRUE(partFiles(d / "sub").empty());
         }},
        {"dangling link",
         [](const fs::path& d) {
             fs::create_symlink("made.bmp", d / "link.bmp");
             return (d / "link.bmp").string();
         },
         0, "",
         [&](const fs::path& d) {
             EXPECT_TRUE(isBmpFrame(d / "made.bmp")) << "the link's target is created";
             expectLink(d / "link.bmp", "made.bmp");
         }},
        {"dangling link into a missing folder",
         [](const fs::path& d) {
             fs::create_symlink("nowhere/made.bmp", d / "link.bmp");
             return (d / "link.bmp").string();
         },
         1, "No such file or directory",
         [&](const fs::path& d) { expectLink(d / "link.bmp", "nowhere/made.bmp"); }},
        {"link loop",
         [](const fs::path& d) {
             fs::create_symlink("b.bmp", d / "a.bmp");
             fs::create_symlink("a.bmp", d / "b.bmp");
             return (d / "a.bmp").string();
         },
         1, "Too many levels of symbolic links",
         [&](const fs::path& d) { expectLink(d / "a.bmp", "b.bmp"); }},
        {"directory",
         [](const fs::path& d) {
             fs::create_directories(d / "folder.bmp");
             return (d / "folder.bmp").string();
         },
         1, "it is a directory", [](const fs::path& d) { EXPECT_TRUE(fs::is_empty(d / "folder.bmp")); }},
        {"the standard output, appending to a file",
         [&](const fs::path& d) {
             write(d / "log", "log:");
             return std::string("/dev/stdout");
         },
         0, "",
         [](const fs::path& d) {
             std::ifstream in(d / "log", std::ios::binary);
             char head[6] = {};
             in.read(head, 6);
             EXPECT_EQ(std::string(head, 6), "log:BM") << "the frame follows what the file held";
             EXPECT_EQ(fs::file_size(d / "log"), 4 + bmpSize);
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status("/dev/stdout")));
         },
         false, "log"},
        {"character device", [](const fs::path&) { return std::string("/dev/null"); }, 0, "",
         [](const fs::path&) {
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
             EXPECT_TRUE(partFiles("/dev").empty());
         }},
        {"full device", [](const fs::path&) { return std::string("/dev/full"); }, 1,
         "cannot write '/dev/full': No space left on device",
         [](const fs::path&) {
             EXPECT_TRUE(fs::is_character_file("/dev/full"));
             EXPECT_TRUE(partFiles("/dev").empty());
         }},
        // Root may write any file and folder, so in these two the program runs as another user.
        {"read-only file in a writable folder",
         [&](const fs::path& d) {
             write(d / "kept.bmp", "old");
             fs::permissions(d / "kept.bmp",
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return (d / "kept.bmp").string();
         },
         1, "Permission denied",
         [](const fs::path& d) {
             EXPECT_EQ(fs::file_size(d / "kept.bmp"), 3u) << "not replaced behind its back";
         },
         root},
        {"writable file in a read-only folder",
         [&](const fs::path& d) {
             fs::create_directories(d / "locked");
             write(d / "locked" / "frame.bmp", "old");
             fs::permissions(d / "locked" / "frame.bmp", fs::perms::all & ~fs::perms::others_exec &
                                                             ~fs::perms::group_exec & ~fs::perms::owner_exec);
             fs::permissions(d / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
             return (d / "locked" / "frame.bmp").string();
         },
         0, "",
         [](const fs::path& d) { EXPECT_TRUE(isBmpFrame(d / "locked" / "frame.bmp")) << "written in place"; },
         root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path caseDir = dir / "case";
        fs::create_directories(caseDir);
        fs::permissions(caseDir, fs::perms::all);
        const std::string out = c.prepare(caseDir);
        const Child run = start({"--seed", "1", "--frames", "1", "--out", out}, dir / "err.txt",
                                c.asAnotherUser ? std::optional<uid_t>(nobody) : std::nullopt,
                                c.standardOutput ? caseDir / c.standardOutput : fs::path());
        const int status = run.wait();
        ASSERT_TRUE(WIFEXITED(status)) << run.err();
        if (c.asAnotherUser && WEXITSTATUS(status) == 126) {
            std::printf("skipped \"%s\": root cannot become another user here\n", c.what);
            fs::remove_all(caseDir);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), c.status) << run.err();
        if (*c.message) {
            EXPECT_NE(run.err().find(c.message), std::string::npos) << run.err();
        }
        c.check(caseDir);
        EXPECT_TRUE(partFiles(caseDir).empty()) << "a temporary file was left";
        std::error_code ec;
        fs::permissions(caseDir / "locked", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(caseDir);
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
        while (in >= 0 && out >= 0 && (n = read(in, buffer, sizeof buffer)) > 0)
            if (write(out, buffer, static_cast<std::size_t>(n)) != n) _exit(1);
        _exit(in >= 0 && out >= 0 && n == 0 ? 0 : 1);
    }
    const Child run = start({"--seed", "1", "--frames", "20", "--out", fifo.string()}, dir / "err.txt");
    const int status = run.wait();
    int readerStatus = -1;
    for (int i = 0; i < 500 && waitpid(reader, &readerStatus, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(10ms);
    if (readerStatus == -1) {
        kill(reader, SIGKILL);
        waitpid(reader, &readerStatus, 0);
        ADD_FAILURE() << "the pipe's reader never got to the end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.err();
    EXPECT_TRUE(isBmpFrame(received));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(partFiles(dir).empty());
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
               std::distance(fs::directory_iterator(seq, ec), fs::directory_iterator()) < 4)
            std::this_thread::sleep_for(5ms);
        kill(run.pid, signal);
        const int status = run.wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << run.err();
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(partFiles(seq).empty()) << partFiles(seq).front();
    }
}

}  // namespace
