#pragma once
// The size of the chunks in which a file's content is streamed through the
// cipher, read, enciphered and written, so that a file's size is bounded by
// the disk, not by memory. One constant for the batch that streams and for
// the tests and benchmarks that reason about its chunks.

#include <cstddef>

namespace quillfen {

// A whole number of 16-byte blocks.
inline constexpr std::size_t stream_chunk_size = std::size_t{1} << 20;

}  // namespace quillfen
