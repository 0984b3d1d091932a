#include "dialogs/dialogs.h"

namespace quillfen {

void Dialogs::breathe_if_due()
{
    if (std::chrono::steady_clock::now() - last_breath_ >= interval_) {
        breathe_now();
    }
}

void Dialogs::breathe_now()
{
    breathe();
    // Taken after the call, so the time the window spends breathing does not
    // count towards the next interval.
    last_breath_ = std::chrono::steady_clock::now();
}

}  // namespace quillfen
