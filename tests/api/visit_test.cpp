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
  bool solar(const vantaris::solar_canon_entry& entry) override {
    ++solar_count;
    see(entry.lunation, 0.0);
    return solar_count != solar_limit;
  }
  bool lunar(const vantaris::lunar_canon_entry& entry) override {
    ++lunar_count;
    see(entry.lunation, 0.5);
    return lunar_count != lunar_limit;
  }

  std::size_t solar_limit = 0;  // the count at which solar() says stop; 0: never
  std::size_t lunar_limit = 0;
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

// false from the visitor, or from a callable, ends the visit at once, after
// that eclipse and before the next of either kind.
TEST(LibraryVisit, FalseEndsTheVisit) {
  const vantaris::eclipse_canon canon = vantaris::canon(2000, 2010);
  counting_visitor at_third_solar;
  at_third_solar.solar_limit = 3;
  vantaris::visit_canon(2000, 2010, at_third_solar);
  EXPECT_EQ(at_third_solar.solar_count, 3U);
  std::size_t lunar_before = 0;  // the lunar eclipses before the third solar one
  while (canon.lunar[lunar_before].lunation < canon.solar[2].lunation) {
    ++lunar_before;
  }
  EXPECT_EQ(at_third_solar.lunar_count, lunar_before);

  counting_visitor at_first_lunar;
  at_first_lunar.lunar_limit = 1;
  vantaris::visit_canon(2000, 2010, at_first_lunar);
  EXPECT_EQ(at_first_lunar.lunar_count, 1U);
  std::size_t solar_up_to = 0;  // the solar eclipses up to the first lunar one
  while (canon.solar[solar_up_to].lunation < canon.lunar[0].lunation) {
    ++solar_up_to;
  }
  EXPECT_EQ(at_first_lunar.solar_count, solar_up_to);

  // Callables: one that returns bool stops the visit; void ones never do.
  std::size_t solar_seen = 0;
  std::size_t lunar_seen = 0;
  vantaris::visit_canon(
      2000, 2010,
      [&](const vantaris::solar_canon_entry& entry) {
        ++solar_seen;
        return entry.type != vantaris::solar_eclipse_type::total;
      },
      [&](const vantaris::lunar_canon_entry&) { ++lunar_seen; });
  std::size_t first_total = 0;
  while (canon.solar[first_total].type != vantaris::solar_eclipse_type::total) {
    ++first_total;
  }
  EXPECT_EQ(solar_seen, first_total + 1);
  EXPECT_LT(lunar_seen, canon.lunar.size());
  solar_seen = 0;
  vantaris::visit_canon(
      2000, 2010, [&](const vantaris::solar_canon_entry&) { ++solar_seen; },
      [](const vantaris::lunar_canon_entry&) { return true; });
  EXPECT_EQ(solar_seen, canon.solar.size());
}

}  // namespace
