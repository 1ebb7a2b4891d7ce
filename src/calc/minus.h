// The minus sign of one output. Programs read the batch command's text and
// CSV, and want the ASCII hyphen-minus that RealText writes; people read the
// report, the page and the window, which write the true minus sign U+2212.
// Each output makes the choice once and hands it to every function that
// turns its values into text.
#pragma once

#include <string>

namespace menutrave {

enum class Minus { hyphen, sign };

// What a negative value, and a formula's minus, start with.
inline const char* minusText(Minus minus) { return minus == Minus::sign ? "\u2212" : "-"; }

// A number text as the text forms write it ("-37,31") in the output's sign.
inline std::string withMinus(std::string number, Minus minus) {
    if (minus == Minus::sign && !number.empty() && number.front() == '-') number.replace(0, 1, "\u2212");
    return number;
}

}  // namespace menutrave
