#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vantaris::test {

// The rows of a table test that cannot run here (they need root, a block
// device, ...), each with why: the other rows run, and the test then skips,
// naming them, so that a row not run is never taken for a row passed.
class skipped_rows {
 public:
  void add(const std::string& row, const std::string& why) {
    text_ += "; " + row + " (" + why + ")";
  }

  // Last in the test: skips it where a row was not run.
  void report() const {
    if (!text_.empty()) {
      GTEST_SKIP() << "the other rows ran; not run" << text_;
    }
  }

 private:
  std::string text_;
};

}  // namespace vantaris::test
