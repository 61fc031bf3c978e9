#pragma once
// The process's live heap in bytes, as the allocator counts it. Under ASan
// and TSan that is the sanitizer's own count: the sanitizer brings its own
// allocator, and under ASan freed blocks sit in its quarantine, so resident
// memory would never shrink there.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_BYTES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_BYTES_ASAN 1
#endif
#endif

#if defined(HEAP_BYTES_ASAN) || defined(__SANITIZE_THREAD__)
#define HEAP_BYTES_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HEAP_BYTES_FROM_SANITIZER 1
#endif
#endif

#ifdef HEAP_BYTES_FROM_SANITIZER
// From the sanitizer's runtime (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
inline std::size_t liveHeapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
inline std::size_t liveHeapBytes() { return mallinfo2().uordblks; }
#endif
