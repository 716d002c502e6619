# 32-bit x86 Linux with Debian's cross compiler (g++-i686-linux-gnu): i686 code
# with the default x87 arithmetic (no -msse2 -mfpmath=sse), whose registers hold
# 80 bits. Linked statically, so that an x86-64 kernel runs it without 32-bit
# libraries. (Debian's g++-multilib, the other way to -m32, cannot be installed
# beside any cross compiler: gcc-multilib conflicts with them.)
#
#   cmake -S . -B build/i686 --toolchain cmake/toolchains/i686-linux-gnu.cmake \
#         -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
