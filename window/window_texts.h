#pragma once
// Every text the window itself shows, in one place. The texts of the boxes
// and folder choosers belong to the cipher and the folder operations.

#include <QStringView>

#include <string_view>

namespace quillfen::texts {

inline constexpr QStringView window_title = u"Quillfen";
inline constexpr QStringView heading = u"Quillfen";
inline constexpr QStringView password_label = u"Password:";
inline constexpr QStringView password_hint = u"Enter password";
inline constexpr QStringView password_accessible_name = u"Password";
// Names that screen readers give the rows that show no text of their own.
inline constexpr QStringView progress_accessible_name = u"Progress";
inline constexpr QStringView badge_accessible_name = u"Quillfen logo: a folder with a padlock";
inline constexpr QStringView encrypt_button = u"Encrypt Folder";
inline constexpr QStringView decrypt_button = u"Decrypt Folder";
inline constexpr QStringView image_not_found = u"Image not found";

// The one line on standard output when the badge picture cannot be loaded is
// this prefix followed by the image library's description of the failure.
inline constexpr std::string_view image_error_prefix = "Error loading image: ";
inline constexpr QStringView image_resize_failed = u"the picture could not be resized";
inline constexpr QStringView image_mask_failed = u"the circular mask could not be made";

}  // namespace quillfen::texts
