// How the program starts, whoever starts it: with its standard descriptors closed, and several
// copies at once without a seed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/render/tests/scratch_folder.h"

namespace {

// Runs zephyrine-render with `args`, standard error to `log` (or closed, like the other
// descriptors named in `closed`); the exit status, or -1 when it did not exit.
int run(const std::vector<std::string>& args, const std::string& log,
        std::initializer_list<int> closed = {}) {
    std::vector<std::string> words{ZEPHYRINE_RENDER};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        close(err);
        for (const int fd : closed) close(fd);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using ProgramStart = ScratchFolderTest;

// With standard output or error closed, a file opened later takes descriptor 1 or 2, and what is
// written to them (the seed line, a message) would land in it.
TEST_F(ProgramStart, ClosedStandardDescriptorsKeepMessagesOutOfTheOutputFile) {
    ASSERT_EQ(run({"--seed", "5", "--frames", "3", "--out", at("plain.bmp")}, at("log")), 0);
    ASSERT_EQ(run({"--seed", "5", "--frames", "3", "--out", at("closed.bmp")}, at("log"), {0, 1, 2}), 0);
    EXPECT_EQ(contents(at("closed.bmp")), contents(at("plain.bmp")));
    ASSERT_EQ(run({"--frames", "3", "--out", at("closed.png")}, at("log"), {1, 2}), 0);
    EXPECT_EQ(contents(at("closed.png")).substr(1, 3), "PNG");
    EXPECT_EQ(contents(at("closed.png")).find("seed"), std::string::npos);
}

// A daemon starts one program for each monitor, all in the same second.
TEST_F(ProgramStart, ProgramsStartedInTheSameSecondPrintDifferentSeeds) {
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(run({"--frames", "1", "--out", at("f.bmp")}, at("log" + std::to_string(i))), 0);
    }
    const std::string first = contents(at("log0")), second = contents(at("log1"));
    ASSERT_EQ(first.rfind("zephyrine-render: seed ", 0), 0u) << first;
    EXPECT_NE(first, second);
}

}  // namespace
