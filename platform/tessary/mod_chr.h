// Module CHR: checks on the host's multibyte text.
#pragma once

#include "platform/tessary/qx_types.h"

// *safe is 1 when byte-wise operations cannot split a character in this host's encoding. The
// host's texts are UTF-8, where no byte of a multibyte character is an ASCII byte, so it answers 1.
QX_API QXErr CHR_IsDBCSafeMode(uint8_t* safe);
// *valid is 1 when the text is well-formed UTF-8.
QX_API QXErr CHR_IsValidText(const char* text, uint8_t* valid);
