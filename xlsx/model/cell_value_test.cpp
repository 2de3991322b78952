/*
 * Tests that CellValue, a hand-managed tagged union, keeps kind, payload and shared ownership
 * right through copies, moves, assignments, comparisons and typed access. The samples supply every
 * kind with its expected number, and the tests run them singly or in pairs, so each transition
 * between kinds is covered. The last two tests look at Cell, which stores its column in bytes the
 * value leaves unused.
 */
#include "xlsx/model/cell_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "xlsx/model/worksheet.h"

namespace xlsx {
namespace {

// One value of every kind; texts long enough to live in a shared heap block, so that a wrong
// reference count shows as a leak or a double free under the address sanitizer.
struct Sample {
  const char* name;
  CellValue value;
  // Expected index(), written as a plain number so that reordering value_kind::All makes the tests
  // fail.
  std::size_t index;
};

std::vector<Sample> samples() {
  return {
      {"no value", CellValue(), 0},
      {"short text", CellValue("abc"), 1},
      {"long text", CellValue(std::string(40, 't')), 1},
      {"integer", CellValue(std::int64_t{-7}), 2},
      {"real", CellValue(2.5), 3},
      {"truth value", CellValue(true), 4},
      {"date-time", CellValue(DateTime{2024, 2, 29, 23, 59, 58, 123456}), 5},
      {"date", CellValue(Date{1999, 12, 31}), 6},
      {"time", CellValue(Time{13, 14, 15, 16}), 7},
      {"duration", CellValue(Duration{-90'000'000}), 8},
      {"error", CellValue(ErrorCode{Text(std::string(20, '#'))}), 9},
      {"formula", CellValue(Formula(std::string(30, '='), FormulaResult{std::string(25, 'r')})),
       10},
  };
}

// A visit that names the kind it was called with, to check that each kind reaches its handler.
std::size_t visited_kind(const CellValue& v) {
  // The numbers are literals rather than v.index(), so a case in dispatch that passes the wrong
  // type returns a number that disagrees with the sample's.
  return visit(
      overloaded{[](std::monostate) -> std::size_t { return 0; },
                 [](const Text&) -> std::size_t { return 1; },
                 [](std::int64_t) -> std::size_t { return 2; },
                 [](double) -> std::size_t { return 3; }, [](bool) -> std::size_t { return 4; },
                 [](const DateTime&) -> std::size_t { return 5; },
                 [](const Date&) -> std::size_t { return 6; },
                 [](const Time&) -> std::size_t { return 7; },
                 [](const Duration&) -> std::size_t { return 8; },
                 [](const ErrorCode&) -> std::size_t { return 9; },
                 [](const Formula&) -> std::size_t { return 10; }},
      v);
}

TEST(CellValue, EachKindCopiesMovesAndVisits) {
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.value.index(), s.index);
    EXPECT_EQ(visited_kind(s.value), s.index);
    CellValue copy = s.value;
    EXPECT_EQ(copy, s.value);
    CellValue moved = std::move(copy);
    EXPECT_EQ(moved, s.value);
    // move_from leaves the source's kind alone: a moved-from formula still reports 10, though its
    // pointer is now null.
    EXPECT_EQ(copy.index(), s.index) << "a moved-from value keeps its kind";
    CellValue assigned;
    assigned = moved;
    EXPECT_EQ(assigned, s.value);
    // Without the self check in operator=, destroy() would reset the kind to no value before
    // copy_from read it, and the value would be lost.
    const CellValue& same = assigned;
    assigned = same;  // self-assignment keeps the value
    EXPECT_EQ(assigned, s.value);
    EXPECT_EQ(has_value(s.value), s.index != 0);
  }
}

// The old payload must be destroyed as its own kind before the new one is built. With 12 samples
// this makes 144 pairs, including formula over long text, where one block is released and another
// taken up.
TEST(CellValue, AssignsAcrossEveryPairOfKinds) {
  const std::vector<Sample> all = samples();
  for (const Sample& from : all) {
    for (const Sample& to : all) {
      SCOPED_TRACE(std::string(from.name) + " <- " + to.name);
      CellValue x = from.value;
      x = to.value;
      EXPECT_EQ(x, to.value);
      CellValue y = from.value;
      CellValue source = to.value;
      y = std::move(source);
      EXPECT_EQ(y, to.value);
    }
  }
}

TEST(CellValue, CopiesShareOneTextBlock) {
  const CellValue original(std::string(100, 'x'));
  const void* block = get<Text>(original).storage();
  ASSERT_NE(block, nullptr);
  std::vector<CellValue> copies(50, original);
  copies.resize(500);  // moves the copies into a larger buffer
  // Only the first 50 elements are read: resize(500) filled the other 450 with no value, on which
  // get<Text> would throw.
  for (const CellValue& c : std::vector<CellValue>(copies.begin(), copies.begin() + 50)) {
    EXPECT_EQ(get<Text>(c).storage(), block);
  }
  // An ErrorCode wraps a Text, so the block stays shared even when the text moves into a value of
  // another kind.
  CellValue error = ErrorCode{get<Text>(original)};
  EXPECT_EQ(get<ErrorCode>(error).code.storage(), block);
}

TEST(CellValue, ConvertsAsTheVariantDid) {
  // A char takes the integer constructor: 'a' is the integer 97, not a text of one letter.
  const struct {
    const char* name;
    CellValue value;
    std::size_t index;
  } cases[] = {
      {"int", CellValue(1), 2},
      {"long", CellValue(1L), 2},
      {"unsigned", CellValue(1u), 2},
      {"char", CellValue('a'), 2},
      {"double", CellValue(1.0), 3},
      {"float", CellValue(1.5f), 3},
      {"bool", CellValue(false), 4},
      {"string literal", CellValue("x"), 1},
      {"std::string", CellValue(std::string("x")), 1},
      {"string_view", CellValue(std::string_view("x")), 1},
      {"monostate", CellValue(std::monostate{}), 0},
      {"empty braces", CellValue{}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.index(), c.index) << c.name;
  EXPECT_EQ(get<std::int64_t>(CellValue(-3)), -3);
  EXPECT_EQ(get<Text>(CellValue("")).view(), "") << "an empty text is a value";
}

TEST(CellValue, EqualityComparesKindThenValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Kinds are compared first, so 1 and 1.0 differ (kinds 2 and 3), while 0.0 and -0.0 are equal as
  // doubles. The two 30-letter texts are built separately, so their contents must decide.
  const struct {
    CellValue a, b;
    bool equal;
  } cases[] = {
      {CellValue(), CellValue(), true},
      {CellValue(1), CellValue(1.0), false},
      {CellValue(1), CellValue(true), false},
      {CellValue(""), CellValue(), false},
      {CellValue(std::string(30, 'a')), CellValue(std::string(30, 'a')), true},
      {CellValue("#N/A"), CellValue(ErrorCode{"#N/A"}), false},
      {CellValue(nan), CellValue(nan), false},
      {CellValue(0.0), CellValue(-0.0), true},
      {CellValue(Date{2024, 1, 2}), CellValue(Date{2024, 1, 3}), false},
      {CellValue(Formula("=A1", 1.0)), CellValue(Formula("=A1", 1.0)), true},
      {CellValue(Formula("=A1", 1.0)), CellValue(Formula("=A1")), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(c.b == c.a, c.equal) << c.b << " vs " << c.a;
  }
}

TEST(CellValue, AccessOfTheWrongKind) {
  CellValue v = 4.0;
  EXPECT_TRUE(holds_alternative<double>(v));
  EXPECT_FALSE(holds_alternative<std::int64_t>(v));
  EXPECT_EQ(get_if<std::int64_t>(&v), nullptr);
  // The cast selects the const overload of get_if, which answers a null pointer with nullptr
  // instead of reading through it.
  EXPECT_EQ(get_if<double>(static_cast<const CellValue*>(nullptr)), nullptr);
  // ASSERT stops the test here on failure, since the next statement dereferences the pointer.
  ASSERT_NE(get_if<double>(&v), nullptr);
  *get_if<double>(&v) = 5.0;
  EXPECT_EQ(get<double>(v), 5.0);
  EXPECT_THROW((void)get<Text>(v), std::bad_variant_access);
}

// The column sits in the value's tail padding: no assignment to the value may write there.
TEST(Cell, ValueAssignmentsLeaveColumnAndStyle) {
  static_assert(sizeof(Cell) == 16);
  const std::vector<Sample> all = samples();
  for (const Sample& from : all) {
    for (const Sample& to : all) {
      SCOPED_TRACE(std::string(from.name) + " <- " + to.name);
      std::vector<Cell> cells;
      // Columns and styles with many set bits make a stray write visible: an assignment that
      // copied all 16 bytes of a CellValue, or zeroed its padding, would change them.
      cells.emplace_back(from.value, 16384, 0xFFFFFFFFu);
      cells.emplace_back(from.value, 0xFFFF, 0x12345678u);
      Cell& cell = cells[0];
      cell.value = to.value;
      EXPECT_EQ(cell.col, 16384);
      EXPECT_EQ(cell.style, 0xFFFFFFFFu);
      CellValue source = to.value;
      cells[1].value = std::move(source);
      EXPECT_EQ(cells[1].col, 0xFFFF);
      EXPECT_EQ(cells[1].style, 0x12345678u);
      // std::swap goes through a temporary and two move assignments, so the values change places
      // while each column stays with its cell.
      std::swap(cells[0].value, cells[1].value);
      EXPECT_EQ(cells[0].col, 16384);
      EXPECT_EQ(cells[1].col, 0xFFFF);
      EXPECT_EQ(cells[0].value, to.value);
    }
  }
}

// Columns from 65536 up, and -1, are held as 65535, which is still past XFD (16384). Plain
// truncation to 16 bits would turn 70000 into 4464, a valid column, and 65536 into 0.
TEST(Cell, ColumnsItCannotHoldStayBeyondXfd) {
  const struct {
    int col;
    int kept;
  } cases[] = {{1, 1},         {16384, 16384}, {16385, 16385}, {65535, 65535},
               {65536, 65535}, {70000, 65535}, {0, 0},         {-1, 65535}};
  for (const auto& c : cases) EXPECT_EQ(Cell(CellValue(), c.col).col, c.kept) << c.col;
}

}  // namespace
}  // namespace xlsx
