/*
 * Readies the standard descriptors, then hands waylandMain the arguments after the program's name.
 */
#include "cli/start_up.h"
#include "wayland_host/wayland_host.h"

int main(int argc, char** argv) {
    openStandardDescriptors();
    return waylandMain(std::vector<std::string>(argv + 1, argv + argc));
}
