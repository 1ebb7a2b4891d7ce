/*
 * Sets the C library's numeric locale from the environment, then passes its current decimal point
 * to separatorFromDecimalPoint.
 */
#include <clocale>

#include "calc/separator.h"
#include "io/locale_separator.h"

namespace menutrave {

void useUserNumericLocale() { std::setlocale(LC_NUMERIC, ""); }

char userDecimalSeparator() {
    const std::lconv* conventions = std::localeconv();
    return separatorFromDecimalPoint(conventions != nullptr ? conventions->decimal_point : nullptr);
}

}  // namespace menutrave
