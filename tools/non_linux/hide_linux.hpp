// Included before every file of the build by toolchain.cmake: the interfaces
// that Linux has and the BSDs and macOS do not are declared (their headers
// included first), then taken away. A call to one fails to compile; a test
// such as #ifdef O_TMPFILE finds it missing, as it would there.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

// Mount namespaces and bind mounts, prctl (seccomp, no_new_privs), the
// renameat2 flags, unnamed files, pipe sizes, O_PATH.
#pragma GCC poison unshare setns mount umount umount2 prctl renameat2 memfd_create
#undef RENAME_EXCHANGE
#undef RENAME_NOREPLACE
#undef O_TMPFILE
#undef O_PATH
#undef F_SETPIPE_SZ
#undef F_GETPIPE_SZ
