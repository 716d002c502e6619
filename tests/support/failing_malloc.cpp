// Preloaded into the built program: every malloc of exactly 64 KiB, the
// canon files' large write buffers, fails as when memory runs short; all else
// is the C library's. Each refusal is noted in the file that
// VANTARIS_REFUSED_MALLOCS names, so that a test knows it happened.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

// NOLINTBEGIN: the C library's own entry points, under their own names
extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
  if (size != std::size_t{64} * 1024) {
    return __libc_malloc(size);
  }
  if (const char* note = std::getenv("VANTARIS_REFUSED_MALLOCS")) {
    const int fd = ::open(note, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      static_cast<void>(::write(fd, "64 KiB\n", 7));
      ::close(fd);
    }
  }
  errno = ENOMEM;
  return nullptr;
}
// NOLINTEND
