// Joining the texts of two broker strings into a new one.
#pragma once

#include "engines/core/miv_string.h"

// A new string of a's text followed by b's (an empty string counts as ""). The joined text is
// built in broker memory, which is freed again on every path; std::bad_alloc when the broker
// refuses the memory or the atom.
MIVString MIVConcatStrings(const MIVString& a, const MIVString& b);
