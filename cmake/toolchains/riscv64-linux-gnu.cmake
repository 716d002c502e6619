# 64-bit RISC-V Linux with Debian's cross compiler (g++-riscv64-linux-gnu): a
# third architecture, with its own fused multiply-add instructions that
# -ffp-contract=off keeps out. Linked statically so that qemu-riscv64
# (Debian's qemu-user) runs it without a RISC-V sysroot:
#
#   cmake -S . -B build/riscv64 --toolchain cmake/toolchains/riscv64-linux-gnu.cmake \
#         -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
#   qemu-riscv64 build/riscv64/vantaris
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64)

set(CMAKE_FIND_ROOT_PATH /usr/riscv64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
