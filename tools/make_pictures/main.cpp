// make_pictures <folder>: paints the saver's 48 pictures and writes them as <number>.bmp.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/make_pictures/pictures.h"

// Exits with 2 for a wrong argument count, 1 when the writing fails and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: make_pictures <folder>\n  writes the 48 pictures as <folder>/<number>.bmp\n");
        return 2;
    }
    try {
        std::string error;
        // Failure arrives either as a false return with its text in `error` or as an exception;
        // both print a message and end in status 1.
        if (!art::writePictures(argv[1], error)) {
            std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
