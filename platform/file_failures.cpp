#include "platform/file_failures.h"

#include "platform/display_path.h"

#include <string>

namespace quillfen::platform {
namespace {

constexpr std::string_view refused_name = "the drive does not accept this file name";
constexpr std::string_view not_regular_file = "not a regular file";
constexpr std::string_view refused_by_windows = "Windows does not accept this file name";
// strerror(ENAMETOOLONG), so that both platforms read alike.
constexpr std::string_view too_long = "File name too long";

// One condition each, so that the reason comes through what() like the
// system's own.
class OwnReasonCategory final : public std::error_category {
public:
    // Both arguments are kept as views, not copied, so they must outlive the category; string
    // literals do.
    constexpr OwnReasonCategory(const char* name, std::string_view reason)
        : name_(name), reason_(reason)
    {
    }
    const char* name() const noexcept override { return name_; }
    // The code is ignored because a category has one reason.
    std::string message(int /*code*/) const override { return std::string(reason_); }

private:
    const char* name_;
    std::string_view reason_;
};

std::system_error own_reason_error(const OwnReasonCategory& category, std::string_view doing,
                                   const std::filesystem::path& path)
{
    // The value 1 only has to be nonzero, since an error_code of 0 tests as no error.
    return std::system_error(1, category, std::string(doing) + " " + display_path(path));
}

// Inputs and outputs alike: the name is the reason, whatever was being done.
const OwnReasonCategory& refused_by_windows_category()
{
    // Static because an error_code keeps a pointer to its category, and categories compare equal
    // by address.
    static const OwnReasonCategory category("Windows file name", refused_by_windows);
    return category;
}

}  // namespace

std::system_error refused_name_error(const std::filesystem::path& path)
{
    static const OwnReasonCategory category("file name", refused_name);
    return own_reason_error(category, failure_text::cannot_create, path);
}

std::system_error temporary_left_error(const std::filesystem::path& temporary,
                                       std::error_code reason)
{
    // The path sits mid-sentence here, so own_reason_error's "doing path" order does not fit.
    return std::system_error(reason, std::string(failure_text::temporary_file) + " " +
                                         display_path(temporary) + " " +
                                         std::string(failure_text::could_not_be_removed));
}

std::system_error windows_refused_output_error(const std::filesystem::path& path)
{
    return own_reason_error(refused_by_windows_category(), failure_text::cannot_create, path);
}

std::system_error windows_too_long_error(const std::filesystem::path& path)
{
    static const OwnReasonCategory category("file name length", too_long);
    return own_reason_error(category, failure_text::cannot_create, path);
}

std::system_error windows_refused_input_error(const std::filesystem::path& path)
{
    return own_reason_error(refused_by_windows_category(), failure_text::cannot_open, path);
}

std::system_error not_regular_file_error(const std::filesystem::path& path)
{
    static const OwnReasonCategory category("file type", not_regular_file);
    return own_reason_error(category, failure_text::cannot_open, path);
}

}  // namespace quillfen::platform
