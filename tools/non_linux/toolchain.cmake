# A POSIX host that is not Linux, as near as a Linux machine can show one
# (tools/check_non_linux_build.sh): this machine's own g++ and C library, with
# CMAKE_SYSTEM_NAME FreeBSD, so that no part of the build that asks for Linux
# is built, __linux__ and its like undefined, so that the code for other
# hosts is compiled, and the interfaces only Linux has taken away
# (hide_linux.hpp). Not a cross build: the programs run here.
set(CMAKE_SYSTEM_NAME FreeBSD)
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_HOST_SYSTEM_PROCESSOR})
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CXX_FLAGS_INIT
    "-U__linux__ -U__linux -Ulinux -U__gnu_linux__ -include ${CMAKE_CURRENT_LIST_DIR}/hide_linux.hpp")
# Found where this machine has them (GoogleTest, Google Benchmark).
set(CMAKE_LIBRARY_ARCHITECTURE ${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu)
