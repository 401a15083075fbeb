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

// The text decoded as above with its capital letters made small, so that two
// names that differ only in letter case give the same text: the Latin
// letters with their accented forms (Latin-1 and Latin Extended-A), Greek and
// Cyrillic. Other letters are compared as they are.
std::string FoldCase(std::string_view bytes);

} // namespace zorvan
