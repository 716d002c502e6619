// An entry of a list found by its lunation, for the library's tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

namespace vantaris::test {

// The entry with this lunation value.
template <typename Entry>
Entry entry_at(const std::vector<Entry>& entries, double lunation) {
  for (const Entry& entry : entries) {
    if (entry.lunation == lunation) {
      return entry;
    }
  }
  ADD_FAILURE() << "no eclipse at lunation " << lunation;
  return {};
}

}  // namespace vantaris::test
