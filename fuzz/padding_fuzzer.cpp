// The padding check against a reference that reads the rule differently: the
// trailing run of equal bytes must be at least as long as its value, and the
// value between 1 and 16. Also: whatever write_padding adds, unpadded_length
// removes exactly.

#include "cipher/padding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

std::optional<std::size_t> reference_unpadded_length(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        return std::nullopt;
    }
    const std::uint8_t value = bytes.back();
    std::size_t run = 0;
    while (run < bytes.size() && bytes[bytes.size() - 1 - run] == value) {
        ++run;
    }
    if (value < 1 || value > 16 || run < value) {
        return std::nullopt;
    }
    return bytes.size() - value;
}

[[noreturn]] void fail(const char* what, std::size_t size)
{
    std::fprintf(stderr, "padding check disagrees (%s) on %zu bytes\n", what, size);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (quillfen::unpadded_length(bytes) != reference_unpadded_length(bytes)) {
        fail("against the reference", size);
    }

    std::vector<std::uint8_t> padded(bytes.begin(), bytes.end());
    padded.resize(size + 16);
    const std::size_t added = quillfen::write_padding(size, std::span(padded).subspan(size));
    padded.resize(size + added);
    if (added < 1 || added > 16 || padded.size() % 16 != 0) {
        fail("padding of the wrong length", size);
    }
    if (quillfen::unpadded_length(padded) != size) {
        fail("round trip", size);
    }
    return 0;
}
