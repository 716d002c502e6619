# 64-bit IBM Z Linux with Debian's cross compiler (g++-s390x-linux-gnu): the
# big-endian host, which would show any dependence on byte order. Linked
# statically so that qemu-s390x (Debian's qemu-user) runs it without an s390x
# sysroot:
#
#   cmake -S . -B build/s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake \
#         -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
#   qemu-s390x build/s390x/vantaris
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)

set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
