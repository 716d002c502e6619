/*
 * Lets a test run the program as a user whom permission bits really stop. hand_over is for the
 * parent, while it is still root, and gives the files away; as_unprivileged_user then changes the
 * user in the child and probes the directory to see that the bits hold.
 */
#include "support/privileges.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/canon_dir.hpp"

namespace vantaris::test {

namespace fs = std::filesystem;

bool under_fakeroot() { return std::getenv("FAKEROOTKEY") != nullptr; }

bool real_root() { return ::geteuid() == 0 && !under_fakeroot(); }

std::string why_not_real_root() {
  if (::geteuid() != 0) {
    return "needs root; the tests run as user " + std::to_string(::geteuid());
  }
  return "needs root; fakeroot fakes it";
}

bool become_nobody() {
  // The user id goes last: once it is given up, the process may no longer change its groups.
  return ::setgroups(0, nullptr) == 0 && ::setgid(nogroup) == 0 && ::setuid(nobody) == 0;
}

bool as_unprivileged_user(const fs::path& dir) {
  if (::geteuid() == 0 && !become_nobody()) {
    std::fprintf(stderr, "cannot become user %u: %s\n", nobody, std::strerror(errno));
    return false;
  }
  if (::access(VANTARIS_EXECUTABLE, X_OK) != 0) {
    std::fprintf(stderr, "user %u cannot run %s: %s\n", ::geteuid(), VANTARIS_EXECUTABLE,
                 std::strerror(errno));
    return false;
  }
  const fs::path probe = dir / ".probe";
  const bool new_name = ::mkdir(probe.c_str(), 0700) == 0;
  if (new_name) {
    ::rmdir(probe.c_str());
  }
  // Without O_CREAT or O_TRUNC the probe leaves the earlier canon as it was.
  const int earlier = ::open((dir / solar).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  // A missing file counts as opened, so the new name alone then decides.
  const bool opened = earlier >= 0 || errno == ENOENT;
  if (earlier >= 0) {
    ::close(earlier);
  }
  if (new_name && opened) {
    std::fprintf(stderr, "user %u writes through the permission bits here%s\n", ::geteuid(),
                 under_fakeroot() ? " (fakeroot)" : "");
    return false;
  }
  return true;
}

void hand_over(const fs::path& dir) {
  if (::geteuid() != 0) {
    return;
  }
  for (const fs::path& name : {dir, dir / solar, dir / lunar}) {
    // Acts on a link itself, not on its target.
    if (::lchown(name.c_str(), nobody, nogroup) != 0 && errno != ENOENT) {
      ADD_FAILURE() << "cannot give " << name << " to user " << nobody << ": "
                    << std::strerror(errno);
    }
  }
}

}  // namespace vantaris::test
