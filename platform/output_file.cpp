// What OutputFile does the same way on every platform: finding a free
// temporary name and removing the temporary unless it was published. The
// calls themselves are in output_file_native.h.

#include "platform/files.h"

#include "platform/output_file_native.h"

namespace quillfen::platform {

namespace fs = std::filesystem;

OutputFile::OutputFile(const fs::path& final_path) : final_path_(final_path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_path_ =
            final_path.parent_path() / temporary_name_for(final_path.filename(), random_tag());
        if (native::create_exclusive(temporary_path_, final_path, handle_)) {
            open_ = true;
            return;
        }
    }
    native::throw_no_free_name(final_path.parent_path());
}

OutputFile::~OutputFile()
{
    if (!published_) {
        discard();
    }
}

void OutputFile::discard() noexcept
{
    if (open_) {
        native::close(handle_);
        open_ = false;
    }
    native::remove(temporary_path_);
}

}  // namespace quillfen::platform
