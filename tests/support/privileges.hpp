#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// Who the tests run as, and runs as another user, for the cases that only
// root can set up, or that only an unprivileged user sees.
namespace vantaris::test {

// The user the tests give files to, and become, to be someone else.
inline constexpr uid_t nobody = 65534;
inline constexpr gid_t nogroup = 65534;

// Whether the tests run under fakeroot (FAKEROOTKEY in the environment).
bool under_fakeroot();

// Whether the tests run as root for real: user 0, and not under fakeroot,
// which fakes the ids and grants nothing.
bool real_root();

// Why real_root() is false, for a skip message.
std::string why_not_real_root();

// Makes this process user and group nobody, with no other groups. False,
// with errno set, where it cannot (not root).
bool become_nobody();

// A child setup: the run as a user whom permission bits keep out. As root it
// becomes nobody; anyone else stays as they are. Fails, saying why, where the
// run would still make a new name in dir and open eclsolar.txt there (if it
// is there) for writing: root whose setuid fakeroot fakes, or fakeroot's own
// chmod, which leaves its user a way in.
bool as_unprivileged_user(const std::filesystem::path& dir);

// Gives dir, eclsolar.txt and ecllunar.txt there (where they are) to the user
// as_unprivileged_user becomes; nothing where the tests are not root.
void hand_over(const std::filesystem::path& dir);

}  // namespace vantaris::test
