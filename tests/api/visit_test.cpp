// visit_canon: both kinds in one sequence, in the canon's order, allocating
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "vantaris/canon.hpp"

namespace {

// Allocations made by this thread, counted by the operator new below.
thread_local std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }

namespace {

// What a visit saw: how many of each kind, and whether the lunation values
// rose from each eclipse to the next.
class counting_visitor final : public vantaris::canon_visitor {
 public:
  void solar(const vantaris::solar_canon_entry& entry) override {
    ++solar_count;
    see(entry.lunation, 0.0);
  }
  void lunar(const vantaris::lunar_canon_entry& entry) override {
    ++lunar_count;
    see(entry.lunation, 0.5);
  }

  std::size_t solar_count = 0;
  std::size_t lunar_count = 0;
  bool in_order = true;    // each lunation value above the one before
  bool right_kind = true;  // new moons solar, full moons lunar

 private:
  void see(double lunation, double fraction) {
    in_order = in_order && (count_ == 0 || lunation > last_);
    right_kind = right_kind && lunation - std::floor(lunation) == fraction;
    last_ = lunation;
    ++count_;
  }
  std::size_t count_ = 0;
  double last_ = 0.0;
};

TEST(LibraryVisit, FullSpanInOrderWithoutAllocating) {
  counting_visitor visitor;
  const std::size_t before = allocations;
  vantaris::visit_canon(-2000, 4000, visitor);
  EXPECT_EQ(allocations - before, 0U);
  EXPECT_EQ(visitor.solar_count, 14274U);
  EXPECT_EQ(visitor.lunar_count, 14427U);
  EXPECT_TRUE(visitor.in_order);
  EXPECT_TRUE(visitor.right_kind);
}

// An exception from the visitor ends the visit, and the next visit is whole.
TEST(LibraryVisit, AnExceptionEndsTheVisit) {
  struct stop {};
  std::size_t seen = 0;
  EXPECT_THROW(vantaris::visit_canon(
                   2000, 2010,
                   [&](const vantaris::solar_canon_entry&) {
                     if (++seen == 3) {
                       throw stop{};
                     }
                   },
                   [](const vantaris::lunar_canon_entry&) {}),
               stop);
  EXPECT_EQ(seen, 3U);
  counting_visitor visitor;
  vantaris::visit_canon(2000, 2010, visitor);
  EXPECT_EQ(visitor.solar_count, vantaris::solar_canon(2000, 2010).size());
}

}  // namespace
