// Fuzz target: any bytes as a device-independent bitmap, as the Windows resources and the built-in
// pictures hand them to the decoder.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodeAndConvert(PictureBytes{data, size});
    return 0;
}
