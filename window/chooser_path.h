#pragma once
// The folder chooser gives its answer as text; the core works on native paths.

#include <QString>

#include <filesystem>

namespace quillfen {

// The native path named by the chooser's text, every character kept, with
// the system's own separators; on Windows absolute, with names ending in
// dots or spaces kept as they are (platform::literal_absolute_path).
std::filesystem::path path_from_chooser_text(const QString& text);

}  // namespace quillfen
