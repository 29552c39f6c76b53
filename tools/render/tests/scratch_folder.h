/*
 * Base fixture that gives a test its own directory: SetUp fills in dir, and at() turns a file name
 * into a path below it. A derived fixture that overrides SetUp or TearDown has to call these
 * versions too.
 */
#pragma once
// A fresh folder for each test, named after the process and the test, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolderTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("zephyrine-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        // A process id can be reused, so leftovers from an interrupted run may already be here.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, so a failed clean-up does not fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    std::string at(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};
