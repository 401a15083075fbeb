#pragma once
// Names for the cases of parameterised tests, so that ctest lists a short
// readable name instead of the bytes of the case.
#include <cctype>
#include <string>

namespace testsupport {

// Words run together, each begun with a capital: "data/store.cpp" ->
// "DataStoreCpp".
inline std::string Words(const std::string& text) {
    std::string id;
    bool upper = true;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c)) {
            id += upper ? static_cast<char>(std::toupper(c)) : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return id;
}

// A typed text as it stands, where blanks and signs matter: letters and
// digits kept as they are, " " "-" "+" spelt out, an empty text "Empty".
inline std::string Spelt(const std::string& text) {
    if (text.empty()) return "Empty";
    std::string id;
    for (char ch : text) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            id += ch;
        else if (ch == ' ')
            id += "Blank";
        else if (ch == '-')
            id += "Minus";
        else if (ch == '+')
            id += "Plus";
        else
            id += "Sign";
    }
    return id;
}

} // namespace testsupport
