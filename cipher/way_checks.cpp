#include "cipher/way_checks.h"

namespace quillfen {

WayChecks& process_way_checks()
{
    static WayChecks checks;
    return checks;
}

KeyWay key_way_taken(std::size_t pending)
{
    return process_way_checks().keys.taken(pending);
}

CbcInterleave cbc_way_taken(std::size_t streams)
{
    return process_way_checks().cbc.taken(streams);
}

}  // namespace quillfen
