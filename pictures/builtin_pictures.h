#pragma once
// The committed pictures, built into the native programs.
#include "scene/picture_source.h"

const PictureSource& builtinPictures();
