#pragma once
// The folder a chooser opens in, as the text Qt's chooser takes.

#include <QString>

#include <filesystem>

namespace quillfen {

// `start_folder` as Qt names it, every character kept; the home folder when
// `start_folder` is empty.
QString chooser_start_text(const std::filesystem::path& start_folder);

}  // namespace quillfen
