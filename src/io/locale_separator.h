// The user's decimal separator, as the system holds it; one reading for the
// window and the batch command alike. Which separators a user may name is
// the calculation's own rule (calc/separator.h).
#pragma once

namespace menutrave {

// Takes the user's numeric convention from the environment (LC_ALL,
// LC_NUMERIC, LANG) where the C library holds it; called once, before the
// separator is first read, by a program whose toolkit does not (Qt does it
// for the window). Only the numeric category: loading the others would cost
// every run for nothing.
void useUserNumericLocale();

// One ASCII character, else a full stop. Elsewhere than on Windows, the C
// library's numeric convention as it stands now; on Windows, the user's
// regional settings, which the C runtime's locale does not follow when the
// user changed them.
char userDecimalSeparator();

}  // namespace menutrave
