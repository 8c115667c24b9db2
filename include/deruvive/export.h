// The mark of a function or class that the shared libderuvive exports. The
// library is built with hidden visibility, so that only what is marked here
// (the public interface of include/deruvive) is seen by its users; a static
// link sees everything and ignores the mark.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define DERUVIVE_API __attribute__((visibility("default")))
#else
#define DERUVIVE_API
#endif
