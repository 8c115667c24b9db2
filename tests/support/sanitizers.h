// Which sanitizer the tests were built with, for the few tests whose
// conditions a sanitizer's runtime cannot run under: a limit on the address
// space (both reserve far more than any limit allows) and an ignored SIGXFSZ
// (ThreadSanitizer's signal handling ends the process at the first write
// past the file size limit all the same).
#pragma once

namespace deruvive::support {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DERUVIVE_TESTS_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define DERUVIVE_TESTS_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DERUVIVE_TESTS_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define DERUVIVE_TESTS_TSAN 1
#endif

#ifdef DERUVIVE_TESTS_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#ifdef DERUVIVE_TESTS_TSAN
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

}  // namespace deruvive::support
