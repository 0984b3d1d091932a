// SecureBuffer (secure_buffer.h): one secret's bytes, owned, in memory from
// allocate_secret.

#include "cipher/secure_buffer.h"

#include <cstring>
#include <utility>

namespace quillfen {

SecureBuffer::SecureBuffer(std::size_t size, SecretKind kind)
    : data_(size == 0 ? nullptr : static_cast<std::uint8_t*>(allocate_secret(size, kind))),
      size_(size)
{
}

// The source bytes are copied, not wiped; they stay the caller's concern.
SecureBuffer::SecureBuffer(std::string_view bytes) : SecureBuffer(bytes.size())
{
    if (!bytes.empty()) {
        std::memcpy(data_, bytes.data(), bytes.size());
    }
}

SecureBuffer::~SecureBuffer()
{
    release();
}

SecureBuffer::SecureBuffer(SecureBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

SecureBuffer& SecureBuffer::operator=(SecureBuffer&& other) noexcept
{
    // Without this test, self-assignment would release the buffer's own bytes and leave it empty.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecureBuffer::release() noexcept
{
    release_secret(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace quillfen
