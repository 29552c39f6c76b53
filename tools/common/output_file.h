#pragma once
// Writing a file the user named, safely, whatever its format. The path is resolved first:
//  - absent, or a regular file (also through symbolic links, also a chain of them): the bytes go
//    to a temporary file beside the final target, which is renamed over it once complete, so a
//    failed or interrupted write never leaves a half file and a link stays a link. The
//    replacement keeps the old file's permissions, and its owner and group when this program may
//    give them;
//  - a dangling link: its target is created, when the target's folder exists;
//  - an existing regular file that cannot be replaced that way (its folder cannot be written, it
//    has several names, or its owner or group cannot be kept): written in place. The new bytes
//    are made in memory, checked against the file size limit, and the space they need is
//    reserved before the first old byte changes, so a full disk leaves the old file as it was;
//    where the file system cannot reserve space ahead, a failed write says the file is damaged;
//  - a pipe, a character device or anything else that is not a directory, or the file standard
//    output or error already writes to: written straight through (appending to `>> log`).
// The temporary file has a short name of its own (".zephyrine-" and six characters), so any name
// the file system accepts can be written. It is removed when SIGINT, SIGTERM or SIGHUP ends the
// program, which then ends by that signal's default action; those signals wait while a file is
// written in place. Past a file size limit (ulimit -f) writes fail with "File too large" rather
// than SIGXFSZ ending the program. Failures give "cannot write '<path>': <reason>".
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
