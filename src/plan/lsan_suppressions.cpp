// What LeakSanitizer is not to report when the command runs in a sanitizer
// build (the end-to-end tests): cairo resolves a toy font face through
// fontconfig once and keeps it for the life of the process (cairo 1.16,
// fontconfig 2.14). Without a sanitizer these functions are never called.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks for.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:cairo_select_font_face\n"
         "leak:libfontconfig.so\n";
}

// The table of suppressions used is not printed: a refusal after the figure's
// text was measured stays the one line on standard error it is.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks for.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
