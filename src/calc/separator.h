// The decimal separator: which characters can be one, for the window and the
// batch command alike. Where the user's comes from is io/locale_separator.h.
#pragma once

namespace menutrave {

// The separator a C library numeric convention (its decimal point) gives:
// its one ASCII character; a full stop when it is longer, is no ASCII
// character or cannot be read, and where the locale the environment names is
// not installed (the C library then stays in the "C" locale).
char separatorFromDecimalPoint(const char* decimalPoint);

// Whether a separator the user names is accepted: ASCII punctuation that no
// number holds (so no sign), other than ';', which parts the table's fields
// when the separator is a comma, and other than the quotes and the backslash,
// which a CSV field or a shell would take for their own.
bool acceptedSeparator(char c);

}  // namespace menutrave
