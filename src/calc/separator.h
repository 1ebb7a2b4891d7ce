// The decimal separator of the user's locale, one rule for the window and the
// batch command: the C library's numeric convention (LC_NUMERIC, set from
// LC_ALL, LC_NUMERIC or LANG by setlocale(LC_ALL, "") at start-up).
#pragma once

namespace menutrave {

// The convention's one ASCII character; a full stop when it is longer, is no
// ASCII character or cannot be read, and where the locale the environment
// names is not installed (the C library then stays in the "C" locale).
char separatorFromDecimalPoint(const char* decimalPoint);

// The separator of the process's numeric locale as it stands now.
char localeDecimalSeparator();

// Whether a separator the user names is accepted: ASCII punctuation that no
// number holds (so no sign), other than ';', which parts the table's fields
// when the separator is a comma, and other than the quotes and the backslash,
// which a CSV field or a shell would take for their own.
bool acceptedSeparator(char c);

}  // namespace menutrave
