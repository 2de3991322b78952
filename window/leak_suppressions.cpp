// Leak checking in the window's test programs: fontconfig keeps its font cache for the life of the
// process and never frees it, which LeakSanitizer reports at exit. Nothing of velmora's own is
// suppressed. Read only by sanitizer builds; a plain build ignores the function.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
