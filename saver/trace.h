#pragma once
// A log for the tests: with ZEPHYRINE_TRACE=<file> in the environment the saver appends one
// line per event (mode, window, DirectDraw outcome, presents, shutdown steps) to that file.
// Unset, every call is one test of a null pointer.

void traceOpen();
void traceClose();
[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...);
