// What LeakSanitizer is not to report when the command runs in a sanitizer
// build (the end-to-end tests): cairo resolves a toy font face through
// fontconfig once and keeps it for the life of the process (cairo 1.16,
// fontconfig 2.14). Without a sanitizer this function is never called.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks for.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:cairo_select_font_face\n"
         "leak:libfontconfig.so\n";
}
