#pragma once
// Writing a file the user named, safely. The path is resolved first:
//  - absent, or a regular file (also through symbolic links, also a chain of them): the bytes go
//    to a temporary file beside the final target, which is renamed over it once complete, so a
//    failed or interrupted write never leaves a half file and a link stays a link;
//  - a dangling link: its target is created, when the target's folder exists;
//  - an existing regular file in a folder that cannot be written: written in place;
//  - a pipe, a character device or anything else that is not a directory: opened once and
//    written straight through.
// A temporary file is removed when SIGINT, SIGTERM or SIGHUP ends the program; the program then
// ends by that signal's default action. Failures give "cannot write '<path>': <reason>".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Writes the whole file to `file`; false on failure, with `why` set when errno does not say it.
using FileWriter = std::function<bool(std::FILE* file, std::string& why)>;

bool writeOutputFile(const std::string& path, const FileWriter& write, std::string& error);
bool writeOutputFile(const std::string& path, const std::uint8_t* data, std::size_t size, std::string& error);

// Checks, before a long run, that `path` can be written as above. Opens no pipe or device and
// leaves nothing behind.
bool checkOutputFile(const std::string& path, std::string& error);
