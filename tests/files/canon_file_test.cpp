#include "files/canon_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/failure.hpp"
#include "support/canon_dir.hpp"
#include "support/faulty_file_system.hpp"
#include "support/program_runner.hpp"

namespace vantaris {
namespace {

namespace fs = std::filesystem;

// Pieces of any size reach the file whole and in order: those smaller than
// what the buffer has left, those that fill it, and those larger than it.
TEST(CanonFile, PiecesOfEverySizeReachTheFileInOrder) {
  const test::scratch_dir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  std::string expected;
  {
    canon_file file(host::native_file_system(), "canon.txt");
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.create());
    for (const std::size_t size : {std::size_t{80}, std::size_t{65536}, std::size_t{100},
                                   std::size_t{200000}, std::size_t{3}}) {
      const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      file.write(piece.data(), piece.size());
      expected += piece;
    }
    ASSERT_TRUE(file.flush(false));
    ASSERT_TRUE(file.name_hidden());
    ASSERT_TRUE(file.seal());
    host::leftovers left;
    ASSERT_TRUE(file.place(left));
    file.commit(left);
    EXPECT_TRUE(left.empty());
  }
  fs::current_path(before);
  EXPECT_TRUE(test::read_file(dir.path() / "canon.txt") == expected);
}

// A file opened but never made (its pair could not be) leaves nothing and,
// discarded and gone, makes no call but the one that closes its directory.
TEST(CanonFile, OpenedButNeverMadeOnlyClosesWhatItOpened) {
  const test::scratch_dir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  test::faulty_file_system files(host::native_file_system());
  {
    canon_file file(files, "canon.txt");
    ASSERT_TRUE(file.open());
    host::leftovers left;
    file.discard(left);
    EXPECT_TRUE(left.empty());
  }
  fs::current_path(before);
  std::vector<std::string> calls;
  for (const test::recorded_call& call : files.calls()) {
    calls.push_back(std::string(test::name_of(call.what)) + " " + call.about);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"open_target canon.txt", "close directory"}));
  EXPECT_EQ(files.open_handles(), 0U);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace vantaris
