#pragma once
// Failures of the cipher layer, carrying OpenSSL's own error text.

#include <stdexcept>
#include <string>

namespace quillfen {

class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws CipherError: the operation that failed, then OpenSSL's queued error
// text when there is one. Clears OpenSSL's error queue.
[[noreturn]] void throw_openssl_error(const std::string& operation);

}  // namespace quillfen
