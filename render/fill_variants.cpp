// The sets of fills, one a variant, and the choice of the widest the processor runs.
#include "render/fill_variants.h"

#include "render/quad.h"
#include "render/quad_fill.h"
#include "render/quad_job.h"

namespace {

template <FillVariant variant>
QuadKernels kernelsOf() {
    switch (variant) {
        case FillVariant::scalar:
            return scalarQuadKernels();
        case FillVariant::ssse3:
            return ssse3QuadKernels();
        case FillVariant::avx2:
            return avx2QuadKernels();
    }
    return {};
}

template <FillVariant variant>
void variantFlat(const Quad& quad, std::uint8_t* frame) {
    static const QuadKernels kernels = kernelsOf<variant>();
    fillFlat(quad, frame, kernels.flat);
}

template <FillVariant variant>
void variantTextured(const Quad& quad, std::uint8_t* frame, const QuadTexture& face) {
    static const QuadKernels kernels = kernelsOf<variant>();
    fillTextured(quad, frame, face, kernels.textured);
}

constexpr QuadFills variantFills[] = {
    {"scalar", variantFlat<FillVariant::scalar>, variantTextured<FillVariant::scalar>},
    {"ssse3", variantFlat<FillVariant::ssse3>, variantTextured<FillVariant::ssse3>},
    {"avx2", variantFlat<FillVariant::avx2>, variantTextured<FillVariant::avx2>},
};

}  // namespace

bool variantBuilt(FillVariant variant) {
    switch (variant) {
        case FillVariant::scalar:
            return true;
        case FillVariant::ssse3:
            return ssse3QuadKernels().textured != nullptr;
        case FillVariant::avx2:
            return avx2QuadKernels().textured != nullptr;
    }
    return false;
}

// On x86 every variant is built, each file for its own instruction set, and the processor says
// which it runs. Elsewhere a variant is built only when the whole program is built for its
// instruction set (as WebAssembly's SIMD is), and then runs wherever the program does.
bool processorRuns(FillVariant variant) {
    if (!variantBuilt(variant)) {
        return false;
    }
#if defined(__x86_64__) || defined(__i386__)
    switch (variant) {
        case FillVariant::scalar:
            return true;
        case FillVariant::ssse3:
            return __builtin_cpu_supports("ssse3");
        case FillVariant::avx2:
            return __builtin_cpu_supports("avx2");
    }
    return false;
#else
    return true;
#endif
}

const QuadFills& fillsOf(FillVariant variant) {
    return variantFills[static_cast<int>(variant)];
}

const QuadFills& widestFills() {
    const QuadFills* widest = &fillsOf(FillVariant::scalar);
    for (const FillVariant v : fillVariants) {
        if (processorRuns(v)) {
            widest = &fillsOf(v);
        }
    }
    return *widest;
}
