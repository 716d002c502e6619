// Preloaded into the built program, as when memory runs short. By default
// every malloc of exactly 64 KiB, the canon files' large write buffers,
// fails; all else is the C library's. With VANTARIS_FAIL_ALLOCATIONS_FROM=N,
// the Nth allocation after main starts and every one after it fails instead,
// and so does, before main, the C++ runtime's reserve for exceptions (every
// allocation of 64 KiB or more), so that even an exception finds no memory.
// Each refusal of the first kind, and the first of the second, is noted in
// the file that VANTARIS_REFUSED_MALLOCS names, so that a test knows it
// happened.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// NOLINTBEGIN: the C library's own entry points, under their own names
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* old, std::size_t size);

namespace {

constexpr std::size_t large = std::size_t{64} * 1024;

bool in_main = false;
long counted = 0;  // allocations since main started
bool noted = false;

// VANTARIS_FAIL_ALLOCATIONS_FROM; 0: the large buffers only.
long failing_from() {
  static const long value = [] {
    const char* text = std::getenv("VANTARIS_FAIL_ALLOCATIONS_FROM");
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
  }();
  return value;
}

void note(const char* line) {
  if (const char* name = std::getenv("VANTARIS_REFUSED_MALLOCS")) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      static_cast<void>(::write(fd, line, std::strlen(line)));
      ::close(fd);
    }
  }
}

// Whether this allocation fails.
bool refused(std::size_t size) {
  const long from = failing_from();
  if (from == 0) {
    if (size == large) {
      note("64 KiB\n");
      return true;
    }
    return false;
  }
  if (!in_main) {
    if (size >= large) {
      note("reserve\n");
      return true;
    }
    return false;
  }
  if (++counted < from) {
    return false;
  }
  if (!noted) {
    noted = true;
    note("from then on\n");
  }
  return true;
}

using main_function = int (*)(int, char**, char**);
main_function real_main = nullptr;

int counted_main(int argc, char** argv, char** environment) {
  in_main = true;
  return real_main(argc, argv, environment);
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (refused(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  if (failing_from() != 0 && refused(count * size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* old, std::size_t size) {
  if (failing_from() != 0 && refused(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(old, size);
}

// main, wrapped so that the count starts there.
extern "C" int __libc_start_main(main_function main, int argc, char** argv, void (*init)(),
                                 void (*fini)(), void (*rtld_fini)(), void* stack_end) {
  using start_function =
      int (*)(main_function, int, char**, void (*)(), void (*)(), void (*)(), void*);
  const auto start = reinterpret_cast<start_function>(dlsym(RTLD_NEXT, "__libc_start_main"));
  real_main = main;
  return start(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}
// NOLINTEND
