// Global allocation functions that count their calls, for the tests that
// show a computation allocates nothing on the heap. Linking
// deruvive::counting_allocator replaces operator new and delete in the whole
// executable, so such a test is an executable of its own, and is not built
// with a sanitizer, whose runtime provides them itself.
#pragma once

namespace deruvive::support {

// The number of calls of operator new (of every form) so far.
long AllocationCount();

}  // namespace deruvive::support
