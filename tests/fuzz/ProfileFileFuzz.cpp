// Any bytes must parse; writing the result and parsing it again must give a
// file that reads the same, and a value set must read back.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tapwell::ProfileFile file = tapwell::ProfileFile::FromBytes(bytes);
    std::string written = file.ToBytes();
    tapwell::ProfileFile again = tapwell::ProfileFile::FromBytes(written);
    if (again.ToBytes() != written) std::abort();

    // Use the first line's words as names, so the fuzzer reaches real keys.
    std::string_view head = bytes.substr(0, bytes.find_first_of("\r\n"));
    std::string section(head.substr(0, head.size() / 2));
    std::string key(head.substr(head.size() / 2));
    try {
        file.Set(section, key, "value");
        if (file.Read(section, key) != "value") std::abort();
    } catch (const std::invalid_argument&) {
        // names that cannot be stored as one line are refused, not stored
    }
    return 0;
}
