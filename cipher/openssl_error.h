#pragma once
// Failures of OpenSSL's calls as CipherError, carrying OpenSSL's own error text.

#include "cipher/cipher_error.h"

#include <string>

namespace quillfen {

// Throws CipherError: the operation that failed, then OpenSSL's queued error
// text when there is one. Clears OpenSSL's error queue.
[[noreturn]] void throw_openssl_error(const std::string& operation);

}  // namespace quillfen
