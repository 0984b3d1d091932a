#pragma once
// Paths as text for a person to read, in UTF-8. A Linux file name need not be
// valid UTF-8: invalid bytes are shown as U+FFFD, the path itself is never
// rebuilt from this text.

#include <filesystem>
#include <string>

namespace quillfen {

std::string display_path(const std::filesystem::path& path);

}  // namespace quillfen
