/*
 * Log lines go to one append-mode stream that lives from traceOpen to traceClose; outside that
 * span trace returns at once.
 */
#include "saver/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
std::FILE* traceFile = nullptr;
}

void traceOpen() {
    const char* path = std::getenv("ZEPHYRINE_TRACE");
    if (path && *path && !traceFile) traceFile = std::fopen(path, "ab");
}

void traceClose() {
    if (traceFile) std::fclose(traceFile);
    traceFile = nullptr;
}

void trace(const char* format, ...) {
    if (!traceFile) return;
    std::va_list arguments;
    va_start(arguments, format);
    // One write per line: the two threads' lines never interleave within a line.
    char line[256];
    int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    // vsnprintf returns the full length even when it cuts: for 300 characters it stored 254, so
    // the newline goes to line[254].
    if (length > static_cast<int>(sizeof line) - 2) length = static_cast<int>(sizeof line) - 2;
    line[length] = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(length) + 1, traceFile);
    std::fflush(traceFile);
}
