// Fontconfig keeps its configuration until the process ends and frees
// nothing at exit, so LeakSanitizer would fail every program that wrote a
// report. Only that library's blocks are excused, silently (the programs'
// own error output is compared by the tests); ours are still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
