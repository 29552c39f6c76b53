#pragma once
// The committed pictures, built into the native programs.
#include "pictures/picture_source.h"

const PictureSource& builtinPictures();
