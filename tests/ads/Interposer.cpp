// Counts every call that opens a file or a socket, made by anything in the
// process (libraries loaded later included), while counting is on. The test
// program exports these names, so they come before the C library's.
#include "tests/ads/Interposer.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>
#include <cstdio>

namespace pictaro::test {

// Both are atomic because files may be opened on any thread. They are initialised at compile time,
// so the wrappers can read them even while other static objects are still being constructed.
std::atomic<bool> CountingOpens{false};
std::atomic<int> OpensCounted{0};

}  // namespace pictaro::test

namespace {

// RTLD_NEXT searches the objects after this one, which leads to the C library's function. A search
// from the start would find the wrapper itself and make it call itself without end.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Called before the real function, so an attempt that fails is counted as well.
void Count() {
  if (pictaro::test::CountingOpens.load()) pictaro::test::OpensCounted.fetch_add(1);
}

// open and its kin take a mode only when they may create a file.
bool NeedsMode(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

// The mode is read only when NeedsMode says that the caller passed one, since reading an absent
// variadic argument is undefined. Otherwise 0 is handed on, which the real function ignores. The
// real function is looked up once, on the first call, and the static keeps it.
#define PICTARO_OPEN_LIKE(name)                                           \
  extern "C" int name(const char* path, int flags, ...) {                 \
    Count();                                                              \
    unsigned mode = 0;                                                    \
    if (NeedsMode(flags)) {                                               \
      va_list arguments;                                                  \
      va_start(arguments, flags);                                         \
      mode = va_arg(arguments, unsigned);                                 \
      va_end(arguments);                                                  \
    }                                                                     \
    static const auto next = Next<int (*)(const char*, int, ...)>(#name); \
    return next(path, flags, mode);                                       \
  }

PICTARO_OPEN_LIKE(open)
PICTARO_OPEN_LIKE(open64)

#define PICTARO_OPENAT_LIKE(name)                                              \
  extern "C" int name(int folder, const char* path, int flags, ...) {          \
    Count();                                                                   \
    unsigned mode = 0;                                                         \
    if (NeedsMode(flags)) {                                                    \
      va_list arguments;                                                       \
      va_start(arguments, flags);                                              \
      mode = va_arg(arguments, unsigned);                                      \
      va_end(arguments);                                                       \
    }                                                                          \
    static const auto next = Next<int (*)(int, const char*, int, ...)>(#name); \
    return next(folder, path, flags, mode);                                    \
  }

PICTARO_OPENAT_LIKE(openat)
PICTARO_OPENAT_LIKE(openat64)

extern "C" FILE* fopen(const char* path, const char* mode) {
  // Counted here because the C library opens the file internally, without passing through the
  // exported open.
  Count();
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
  return next(path, mode);
}

// Callers built for 64-bit file offsets use this name, so it needs a wrapper of its own.
extern "C" FILE* fopen64(const char* path, const char* mode) {
  Count();
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
  return next(path, mode);
}

extern "C" int creat(const char* path, mode_t mode) {
  Count();
  static const auto next = Next<int (*)(const char*, mode_t)>("creat");
  return next(path, mode);
}

extern "C" int socket(int domain, int type, int protocol) {
  Count();
  static const auto next = Next<int (*)(int, int, int)>("socket");
  return next(domain, type, protocol);
}

// Counts as one call although it yields two descriptors.
extern "C" int socketpair(int domain, int type, int protocol, int* pair) {
  Count();
  static const auto next = Next<int (*)(int, int, int, int*)>("socketpair");
  return next(domain, type, protocol, pair);
}
