/*
 * Turns the oldest queued OpenSSL error into the exception's text, then empties the queue so a
 * later failure cannot report leftovers from this one.
 */
#include "cipher/openssl_error.h"

#include <openssl/err.h>

namespace quillfen {

void throw_openssl_error(const std::string& operation)
{
    std::string message = operation;
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        message += ": ";
        message += text;
    }
    ERR_clear_error();
    throw CipherError(message);
}

}  // namespace quillfen
