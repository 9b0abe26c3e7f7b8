// Linked into every program of a sanitizer build: the leak check reads the repository's
// suppressions (known leaks of system libraries), wherever the program runs from.
extern "C" const char* __lsan_default_options() { return "suppressions=" SV_LSAN_SUPPRESSIONS; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
