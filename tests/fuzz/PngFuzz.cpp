// Any bytes must decode as a picture or be refused with a reason, without a
// crash or a hang; a picture decoded must survive writing and reading back.
// The bytes are also unpacked as a zlib stream of their own under a small limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/Deflate.h"
#include "common/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tapwell::PngRead read = tapwell::DecodePng(bytes);
    if (read.image) {
        if (!read.problem.empty()) std::abort();
        const tapwell::PngRead again = tapwell::DecodePng(tapwell::EncodePng(*read.image));
        if (!again.image || !(*again.image == *read.image)) std::abort();
    } else if (read.problem.empty()) {
        std::abort();
    }
    const tapwell::InflateResult inflated = tapwell::ZlibInflate(bytes, 4096);
    if (inflated.bytes ? inflated.bytes->size() > 4096 : inflated.problem.empty()) std::abort();
    return 0;
}
