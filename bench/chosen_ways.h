#pragma once
// The ways the program takes on this processor, as the figures were taken
// with them: what each key way was measured to cost, the key derivation for
// each number of pending keys of a batch,
// and the CBC encryption of a batch's files.

#include <ostream>

namespace quillfen::bench {

void print_chosen_ways(std::ostream& out);

}  // namespace quillfen::bench
