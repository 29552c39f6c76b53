// The quad kernels 8 pixels at a time in 256-bit AVX2 lanes, called only once the processor has
// reported AVX2. Without AVX2 (WebAssembly has no 256-bit lanes) this file builds no kernels.
#if defined(__AVX2__)
#include "render/quad_kernels.h"
#include "render/quad_lanes_256.h"

QuadKernels avx2QuadKernels() {
    return quadKernels<Lanes256>();
}
#else
#include "render/quad_job.h"

QuadKernels avx2QuadKernels() {
    return {};
}
#endif
