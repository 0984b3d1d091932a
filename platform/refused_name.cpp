#include "platform/refused_name.h"

#include "platform/display_path.h"

#include <string>

namespace quillfen::platform {
namespace {

constexpr std::string_view cannot_create = "cannot create";
constexpr std::string_view refused_name = "the drive does not accept this file name";

// One condition, so that the text comes through what() like the system's own.
class RefusedNameCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file name"; }
    std::string message(int /*code*/) const override { return std::string(refused_name); }
};

}  // namespace

std::system_error refused_name_error(const std::filesystem::path& path)
{
    static const RefusedNameCategory category;
    return std::system_error(1, category, std::string(cannot_create) + " " + display_path(path));
}

}  // namespace quillfen::platform
