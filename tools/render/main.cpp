/*
 * Hands the arguments after the program name to rendererMain and returns its status.
 */
#include <unistd.h>

#include "cli/start_up.h"
#include "tools/render/renderer.h"

int main(int argc, char** argv) {
    openStandardDescriptors();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return rendererMain(args, stdout, stderr, isatty(STDERR_FILENO) == 1);
}
