#pragma once

#include <string>
#include <string_view>

namespace vantaris::test {

// sha256_hex: the SHA-256 digest of bytes (FIPS 180-4) in lowercase hex, as
// sha256sum prints it; for checking canons made in memory against the frozen
// digests.
std::string sha256_hex(std::string_view bytes);

}  // namespace vantaris::test
