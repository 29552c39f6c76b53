#pragma once
// The sets of fills: the same bytes from scalar code, 4 lanes (SSSE3, or WebAssembly's SIMD) or 8
// lanes (AVX2). A run draws with the widest set the processor runs; tests and benchmarks may
// give it another.
#include "render/quad.h"

enum class FillVariant { scalar, ssse3, avx2 };

constexpr FillVariant fillVariants[] = {FillVariant::scalar, FillVariant::ssse3, FillVariant::avx2};

// Whether this build holds the variant's kernels, and whether it and the processor run them.
bool variantBuilt(FillVariant variant);
bool processorRuns(FillVariant variant);
const QuadFills& fillsOf(FillVariant variant);

// The widest set the processor runs.
const QuadFills& widestFills();
