#pragma once
// The failure of anything in the cipher layer: the file's shape, its name,
// the key derivation or OpenSSL itself (see openssl_error.h). Its text is the
// part of a file's "Error" box that says what went wrong.

#include <stdexcept>

namespace quillfen {

class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quillfen
