// The quad kernels 4 pixels at a time in 128-bit lanes: SSSE3 on x86, where quad_fill.cpp calls
// them once the processor has reported it, and WebAssembly's SIMD built with -msimd128 -mssse3.
// Without SSSE3 this file builds no kernels.
#if defined(__SSSE3__)
#include "render/quad_kernels.h"
#include "render/quad_lanes_128.h"

QuadKernels ssse3QuadKernels() {
    return quadKernels<Lanes128>();
}
#else
#include "render/quad_job.h"

QuadKernels ssse3QuadKernels() {
    return {};
}
#endif
