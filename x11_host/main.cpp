/*
 * Calls openStandardDescriptors before anything else, then passes hostMain the arguments without
 * the program name and returns its status.
 */
#include "cli/start_up.h"
#include "x11_host/x11_host.h"

int main(int argc, char** argv) {
    openStandardDescriptors();
    return hostMain(std::vector<std::string>(argv + 1, argv + argc));
}
