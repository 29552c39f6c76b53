#pragma once
// A stdio stream whose text a test reads back: what a program's messages go to in place of
// standard output or standard error.
#include <cstdio>
#include <cstdlib>
#include <string>

class CapturedFile {
public:
    CapturedFile() : file_(open_memstream(&buffer_, &size_)) {}
    ~CapturedFile() {
        if (file_ != nullptr) std::fclose(file_);
        std::free(buffer_);
    }
    CapturedFile(const CapturedFile&) = delete;
    CapturedFile& operator=(const CapturedFile&) = delete;

    std::FILE* file() const { return file_; }
    // Everything written so far.
    std::string text() {
        std::fflush(file_);
        return {buffer_, size_};
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};
