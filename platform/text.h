#pragma once
// Between the diary's byte texts and the texts the windows show and edit.
#include <QString>
#include <string>

#include "data/encoding.h"

namespace platform {

// A stored text as the user sees it (UTF-8 when it is, else Windows-1252).
inline QString Decode(const std::string& bytes) {
    return QString::fromStdString(zorvan::DecodeToUtf8(bytes));
}

// What the user typed, to be stored; a text the user left as it was keeps its
// original bytes, so that an 8-bit text is never rewritten by looking at it.
inline std::string Encode(const QString& text, const std::string& original = std::string()) {
    if (!original.empty() && Decode(original) == text) return original;
    return text.toStdString();
}

} // namespace platform
