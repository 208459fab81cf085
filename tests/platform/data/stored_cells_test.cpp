// Cells rewritten as the work database keeps them, checked against the database itself: each
// cell written into a table of its column's type and read back.
#include "platform/data/stored_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/data/catalog.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/static_recordset.h"
#include "tests/support/temp_dir.h"

namespace kyx::data {
namespace {

std::string Shown(const Value& v) {
  if (v.kind() == Value::Kind::Double && std::signbit(v.real())) return "2:-" + Value(-v.real()).AsText();
  return std::to_string(static_cast<int>(v.kind())) + ":" + v.AsText();
}

TEST(StoredCells, EveryCellComesBackAsTheTableGivesItOrTheRewriteSaysItCannotTell) {
  test::TempDir dir;
  SqliteConnection cn;
  ASSERT_TRUE(cn.Open(dir.file("KYX_3.MDB"), OpenMode::kCreate).ok());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    FieldInfo field;
    Value value;
    bool told;  // the rewrite foresees what the table gives back
  };
  // -9007199254740993 is one past 2^53 in magnitude, an integer a double cannot hold exactly. A
  // text into a double, a Decimal into a double or Any, a double into Int32 or Numeric, and an
  // integer into text are the cases the rewrite is expected to decline.
  const std::vector<Case> cases = {
      {DoubleField("c"), Value(int64_t{7}), true},
      {DoubleField("c"), Value(int64_t{-9007199254740993}), true},
      {DoubleField("c"), Value(2.5), true},
      {DoubleField("c"), Value(1e300), true},
      {DoubleField("c"), Value(-0.0), true},
      {DoubleField("c"), Value(nan), true},
      {DoubleField("c"), Value(), true},
      {DoubleField("c"), Value("12"), false},
      {DoubleField("c"), Value::Decimal(12500), false},
      {TextField("c", 20), Value("NORD "), true},
      {TextField("c", 20), Value("citt\xe0 \x80"), true},  // Windows-1252 bytes beyond ASCII
      {TextField("c", 20), Value(""), true},
      {TextField("c", 20), Value(int64_t{5}), false},
      {LongTextField("c", 200), Value("  totale"), true},
      {Int32Field("c"), Value(int64_t{-2147483648}), true},
      {Int16Field("c"), Value(int64_t{12}), true},
      {Int32Field("c"), Value(3.0), false},
      {NumericField("c"), Value::Decimal(-1234567), true},
      {NumericField("c"), Value(int64_t{3}), true},
      {NumericField("c"), Value(int64_t{0}), true},
      {NumericField("c"), Value(0.5), false},
      {FieldInfo{"c", FieldType::Any, 0}, Value(int64_t{4}), true},
      {FieldInfo{"c", FieldType::Any, 0}, Value(nan), true},
      {FieldInfo{"c", FieldType::Any, 0}, Value::Decimal(4000), false},
  };
  // n numbers the tables so each case gets a fresh one: T0, T1 and so on.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(n) + ": " + DeclaredType(c.field) + " " + Shown(c.value));
    const std::string table = "T" + std::to_string(n++);
    // A column without a type is not one the catalogue makes: an expression's, as a query gives it.
    if (c.field.type == FieldType::Any) {
      // Plain SQL with no declared type, so the column keeps whatever kind is inserted.
      ASSERT_TRUE(cn.Execute("CREATE TABLE " + table + " (c)").ok());
    } else {
      ASSERT_TRUE(Catalog(cn).CreateTable(table, {c.field}).ok());
    }
    std::unique_ptr<Statement> st;
    ASSERT_TRUE(cn.Prepare("INSERT INTO " + table + " VALUES (?)", &st).ok());
    // The value is bound with its own kind, so any change in what comes back is the table's doing.
    ASSERT_TRUE(st->Bind(1, c.value).ok());
    ASSERT_TRUE(st->Run().ok());
    StaticRecordset rs;
    ASSERT_TRUE(rs.Open(cn, "SELECT * FROM " + table).ok());
    ASSERT_TRUE(rs.MoveFirst().ok());
    // A one-column store with a single row holding the original value, as the rewrite receives it.
    CellStore cells;
    cells.Reset(1);
    cells.Append({c.value});
    // AsStoredInTable rewrites the cells in place and returns whether it can foresee the table's
    // result; that return must equal told for every case.
    ASSERT_EQ(AsStoredInTable({c.field}, &cells), c.told);
    // When the rewrite says it cannot tell, there is nothing to compare.
    if (!c.told) continue;
    Value back;
    // Kind and text must both match what the table returned through the recordset.
    cells.Read(0, 0, &back);
    EXPECT_EQ(Shown(back), Shown(rs.Field(0)));
  }
}

}  // namespace
}  // namespace kyx::data
