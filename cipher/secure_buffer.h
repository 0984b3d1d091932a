#pragma once
// A byte buffer for secrets (keys, password bytes, plaintext) in the locked,
// undumpable memory of secret_memory.h, wiped with OPENSSL_cleanse before its
// memory goes back.

#include "cipher/secret_memory.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillfen {

class SecureBuffer {
public:
    SecureBuffer() = default;
    // Zeroed. Chunks of file contents say so, so that the lock limit goes to
    // the small secrets first.
    explicit SecureBuffer(std::size_t size, SecretKind kind = SecretKind::small);
    explicit SecureBuffer(std::string_view bytes);
    ~SecureBuffer();

    SecureBuffer(SecureBuffer&& other) noexcept;
    SecureBuffer& operator=(SecureBuffer&& other) noexcept;
    SecureBuffer(const SecureBuffer&) = delete;
    SecureBuffer& operator=(const SecureBuffer&) = delete;

    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    std::span<std::uint8_t> span() noexcept { return {data_, size_}; }
    std::span<const std::uint8_t> span() const noexcept { return {data_, size_}; }
    std::string_view view() const noexcept { return {reinterpret_cast<const char*>(data_), size_}; }

private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace quillfen
