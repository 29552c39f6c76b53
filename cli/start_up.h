#pragma once
// What every Linux program does before anything else, whoever started it and however.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null. Otherwise the next file or
// connection the program opens would take the lowest free number, and messages meant for standard
// error would be written into it.
void openStandardDescriptors();

// A seed for a run without -seed: the time in seconds mixed with the process id, a nanosecond
// clock and the system's random source, so that programs started in the same second (one for each
// monitor) fly differently. It is printed, so that any run can be repeated.
std::uint32_t freshSeed();

// The mixing itself, exposed so that a test can see each input change the result.
std::uint32_t mixSeed(std::uint64_t seconds, std::uint64_t process, std::uint64_t nanoseconds,
                      std::uint64_t random);

// A window host's start once its descriptors are open: the command line read by `parse` (help, the
// version or a bad option end the program there, as finishParse says), then the Host built from the
// options, initialised and run. A host that cannot start prints "<program>: <why>" on standard error
// and ends with status 1. A lost connection must come back to the host as an error it reports, not
// end the program on SIGPIPE, so that signal is ignored before the host connects.
template <class Host, class Options>
int runHost(const std::vector<std::string>& args, const char* program, const char* usage,
            ParseResult (*parse)(const std::vector<std::string>&, Options&, std::string&)) {
    Options options;
    std::string error;
    if (const auto status = finishParse(parse(args, options, error), program, usage, error, stdout, stderr)) {
        return *status;
    }
    std::signal(SIGPIPE, SIG_IGN);
    Host host(options);
    if (!host.init(error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return exitFailure;
    }
    return host.run();
}
