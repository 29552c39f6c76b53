#pragma once
// zephyrine-render's run: the saver's start-up order (seed, maxInsects, Scene::load), then
// frames composed back to back with no pause, written as images.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/render/render_options.h"

// Messages go to `err`; progress is shown there too when `progress` is set. Stdio streams rather
// than iostreams: those would set up the locale's facets, about 400 KiB of the program's 8 MiB.
int runRenderer(const RenderOptions& options, std::FILE* err, bool progress);

// The whole program: parses `args` (without the program name) and runs.
int rendererMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, bool progress);

// File name of frame `frame` (counted from 1) in a sequence: frame-000010.png.
std::string sequenceFileName(int frame);
