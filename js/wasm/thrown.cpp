// The two calls a C++ throw compiles to, for a build whose runtime cannot
// unwind (WASI's libc++abi has no exceptions). A throw keeps what() and
// traps: the loader then reads the message, discards the instance, whose
// stack was left where the trap stopped it, and throws in JavaScript.
//
// The library throws std::invalid_argument for a refused span and nothing
// else it means to be caught; anything else is kept as a bare trap.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

#include "wasm/export.hpp"

namespace {

char refusal[256];

}  // namespace

// The message of the last refused call, empty when none was refused.
VANTARIS_EXPORT(vantaris_refusal) const char* last_refusal() { return refusal; }

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the C++ ABI's name
extern "C" void* __cxa_allocate_exception(std::size_t size) noexcept {
  void* exception = std::malloc(size);
  if (exception == nullptr) {
    __builtin_trap();
  }
  return exception;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the C++ ABI's name
extern "C" [[noreturn]] void __cxa_throw(void* exception, std::type_info* type,
                                         void (* /*destroy*/)(void*)) {
  if (*type == typeid(std::invalid_argument)) {
    const char* what = static_cast<const std::invalid_argument*>(exception)->what();
    std::strncpy(refusal, what, sizeof refusal - 1);
  }
  __builtin_trap();
}
