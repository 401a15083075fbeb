#pragma once
// Texts are kept as the bytes the data file holds. To show one, it is read as
// UTF-8 when it is valid UTF-8 and otherwise as Windows-1252, the code page of
// files written by 8-bit Windows programs.
#include <string>
#include <string_view>

namespace zorvan {

bool IsValidUtf8(std::string_view bytes);
// The text as UTF-8: unchanged when it already is valid UTF-8, else each byte
// taken as Windows-1252 (its unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// stand for the code points of the same number).
std::string DecodeToUtf8(std::string_view bytes);

} // namespace zorvan
