// Linked into every program of a sanitizer build: the leak check reads the repository's
// suppressions (known leaks of system libraries), wherever the program runs from.
// The statistics of suppressions used stay off stderr, which tests of the tools look at.
extern "C" const char* __lsan_default_options() { return "suppressions=" SV_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
