#pragma once
// The program's pictures: numbers, bank order and sizes. All are 8-bit palette pictures.
#include <array>

struct PictureEntry {
    int number;
    int width;
    int height;
};

constexpr int backgroundPicture = 129;

constexpr std::array<PictureEntry, 37> wingPictures{{
    {163, 64, 36}, {220, 48, 30}, {217, 92, 32}, {218, 64, 62}, {219, 84, 47}, {174, 48, 37},
    {216, 89, 87}, {176, 64, 40}, {172, 48, 46}, {209, 78, 54}, {238, 67, 42}, {231, 104, 57},
    {232, 54, 34}, {233, 82, 64}, {234, 65, 40}, {235, 101, 48}, {236, 55, 36}, {237, 70, 46},
    {230, 46, 32}, {249, 69, 53}, {250, 53, 37}, {251, 64, 58}, {252, 77, 34}, {253, 59, 38},
    {254, 80, 71}, {255, 48, 45}, {256, 67, 49}, {257, 47, 50}, {239, 32, 44}, {267, 48, 43},
    {268, 48, 31}, {269, 67, 41}, {270, 68, 42}, {271, 68, 36}, {272, 64, 41}, {273, 52, 35},
    {259, 70, 45},
}};

constexpr std::array<PictureEntry, 10> bodyPictures{{
    {284, 42, 9}, {277, 104, 16}, {278, 71, 12}, {279, 35, 8}, {280, 67, 16},
    {281, 47, 8}, {282, 41, 8}, {283, 52, 8}, {275, 35, 8}, {276, 60, 8},
}};

// Picture 233 declares a palette of 241 entries; every other picture has 256.
constexpr int shortPalettePicture = 233;
constexpr int shortPaletteEntries = 241;
