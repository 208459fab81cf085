/*
 * Parses a filter text of clauses (field, operator, literal) joined by AND, OR and parentheses
 * into a tree of nodes, evaluates that tree against rows, and parses sort key lists. A Scanner
 * moves forward through the text, skipping blanks before each token. ParseOr reads runs of
 * ParseAnd, which reads runs of ParsePrimary, so AND binds tighter than OR; a parenthesis goes
 * back into ParseOr one level deeper. Field names are turned into indexes through the lookup once,
 * at parse time, so that matching a row only indexes it.
 */
#include "platform/data/criteria.h"

#include <algorithm>
#include <cctype>

#include "platform/data/collation.h"
#include "platform/data/exact_number.h"
#include "platform/data/field.h"

namespace kyx::data {

namespace {

// Each error quotes the whole text given, not just the part left unread, followed by the reason.
Status Bad(std::string_view text, const std::string& why) {
  return Status::Error(kBadCriteria, "Cannot understand \"" + std::string(text) + "\": " + why);
}

// Bytes from 0x80 count as name characters, so accented Windows-1252 letters can be part of a
// name. The cast keeps isalnum away from negative arguments.
bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Only spaces and tabs count as blanks, and i_ never moves back.
class Scanner {
 public:
  explicit Scanner(std::string_view t) : t_(t) {}
  void Blanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  bool AtEnd() {
    Blanks();
    return i_ >= t_.size();
  }
  char Peek() {
    Blanks();
    return i_ < t_.size() ? t_[i_] : '\0';
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  // A keyword (AND, OR, ASC, DESC, LIKE, NULL) followed by a non-name character.
  bool Keyword(std::string_view kw) {
    Blanks();
    if (i_ + kw.size() > t_.size() || !SameName(t_.substr(i_, kw.size()), kw)) return false;
    // The keyword must end at a non-name character: Keyword("OR") fails on "ORDER" because 'D'
    // continues the name.
    if (i_ + kw.size() < t_.size() && IsNameChar(t_[i_ + kw.size()])) return false;
    i_ += kw.size();
    return true;
  }
  // A field name, plain or in brackets.
  bool Name(std::string* out) {
    Blanks();
    // A bracketed name runs to the first ']', so it may hold blanks. A plain name must have at
    // least one character.
    if (i_ < t_.size() && t_[i_] == '[') {
      size_t close = t_.find(']', i_ + 1);
      if (close == std::string_view::npos) return false;
      *out = std::string(t_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
      return true;
    }
    size_t start = i_;
    while (i_ < t_.size() && IsNameChar(t_[i_])) ++i_;
    *out = std::string(t_.substr(start, i_ - start));
    return !out->empty();
  }
  bool Operator(std::string* op) {
    Blanks();
    // Two-character operators are tried first, so that "<=" is not read as "<" followed by a
    // literal starting with "=".
    static const char* ops[] = {"<=", ">=", "<>", "=", "<", ">"};
    for (const char* o : ops) {
      std::string_view ov(o);
      if (t_.substr(i_, ov.size()) == ov) {
        *op = o;
        i_ += ov.size();
        return true;
      }
    }
    if (Keyword("LIKE")) {
      *op = "LIKE";
      return true;
    }
    return false;
  }
  // A literal: 'text', #date#, a number or NULL. `number` gets a number's own text.
  bool Literal(Value* out, std::string_view* number) {
    Blanks();
    if (i_ >= t_.size()) return false;
    char q = t_[i_];
    // Quoted text keeps everything up to the closing quote. In '...' a doubled quote stands for
    // one, so 'O''Brien' gives O'Brien. #...# is kept as text with no doubling. A missing closing
    // quote fails.
    if (q == '\'' || q == '#') {
      std::string s;
      ++i_;
      while (i_ < t_.size()) {
        if (t_[i_] == q) {
          if (q == '\'' && i_ + 1 < t_.size() && t_[i_ + 1] == '\'') {
            s += '\'';
            i_ += 2;
            continue;
          }
          ++i_;
          *out = Value(std::move(s));
          return true;
        }
        s += t_[i_++];
      }
      return false;
    }
    if (Keyword("NULL")) {
      *out = Value();
      return true;
    }
    // Takes the longest run of digits, points, signs and e/E, so "1-2" is one run. ParseNumber
    // alone decides whether that run is a number.
    size_t start = i_;
    while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.' || t_[i_] == '-' ||
                              t_[i_] == '+' || t_[i_] == 'e' || t_[i_] == 'E'))
      ++i_;
    *number = t_.substr(start, i_ - start);
    return ParseNumber(*number, out);
  }

 private:
  std::string_view t_;
  size_t i_ = 0;
};

// Compares a field value with a literal; false when they cannot be compared.
// A number's value, read here rather than through AsDouble: a filter compares every row.
double NumberOf(const Value& v) {
  return v.kind() == Value::Kind::Double ? v.real()
         : v.kind() == Value::Kind::Integer ? static_cast<double>(v.integer())
                                            : v.AsDouble();
}

// Order of the cases: two decimals compare exactly in thousandths, and two numbers compare as
// doubles. A number against a text that parses compares numerically, so "10" is greater than 9.
// Anything else compares as text. A null on either side gives false, so a clause on a null field
// never holds.
bool CompareValues(const Value& a, const Value& b, int* result) {
  if (a.is_null() || b.is_null()) return false;
  if (a.kind() == Value::Kind::Decimal && b.kind() == Value::Kind::Decimal) {
    *result = a.thousandths() < b.thousandths() ? -1 : a.thousandths() > b.thousandths() ? 1 : 0;
    return true;
  }
  if (a.is_number() && b.is_number()) {
    const double x = NumberOf(a), y = NumberOf(b);
    *result = x < y ? -1 : x > y ? 1 : 0;
    return true;
  }
  if (a.is_number() || b.is_number()) {
    Value n;
    const Value& text = a.is_number() ? b : a;
    if (ParseNumber(text.text(), &n)) {
      double x = a.is_number() ? a.AsDouble() : n.AsDouble();
      double y = b.is_number() ? b.AsDouble() : n.AsDouble();
      *result = x < y ? -1 : x > y ? 1 : 0;
      return true;
    }
  }
  if (a.kind() == Value::Kind::Text && b.kind() == Value::Kind::Text) {
    *result = JetCompare(a.text(), b.text());  // no copy of either text
    return true;
  }
  *result = JetCompare(a.AsText(), b.AsText());
  return true;
}

}  // namespace

// A node is a clause, or the clauses and groups joined by one operator, left to right: a run of
// ANDs or ORs is one node with a child per operand, not a chain of nodes one deeper per clause,
// so that evaluating, listing and freeing go as deep as the parentheses only (at most 64), however
// many clauses a text holds.
struct Criteria::Node {
  // A clause uses field, op, code, value and the exact pair; an AND or OR node uses operands only.
  enum Kind { kAnd, kOr, kClause } kind = kClause;
  enum Op { kEq, kNe, kLt, kGt, kLe, kGe, kLike } code = kEq;
  std::vector<std::unique_ptr<Node>> operands;  // kAnd, kOr: two or more
  int field = -1;
  std::string op;
  Value value;
  // A number as written, for an exact decimal cell: compared with every digit of the criteria,
  // where the value above is only the nearest double.
  bool exact = false;
  ExactNumber number;

  // AND stops at the first operand that fails, OR at the first that holds.
  template <typename Cell>
  bool Eval(const Cell& cell) const {
    // For OR, stop is true: the first operand that holds returns true, and if none does the loop
    // ends with false. AND mirrors this with false.
    if (kind == kClause) return Clause(cell);
    const bool stop = kind == kOr;
    for (const std::unique_ptr<Node>& o : operands)
      if (o->Eval(cell) == stop) return stop;
    return !stop;
  }

  template <typename Cell>
  bool Clause(const Cell& cell) const {
    const Value& v = cell(field);
    // A NULL literal was only accepted with = or <>, so any code other than kEq here means <> and
    // tests for a non-null cell.
    if (value.is_null()) return code == kEq ? v.is_null() : !v.is_null();
    if (code == kLike) {
      if (v.is_null()) return false;
      return v.kind() == Value::Kind::Text ? JetLike(v.text(), value.text()) : JetLike(v.AsText(), value.AsText());
    }
    int c = 0;
    // A decimal cell against a literal read exactly compares in thousandths, without going through
    // doubles.
    if (exact && v.kind() == Value::Kind::Decimal) c = CompareThousandths(v.thousandths(), number);
    else if (!CompareValues(v, value, &c)) return false;
    switch (code) {
      case kEq: return c == 0;
      case kNe: return c != 0;
      case kLt: return c < 0;
      case kGt: return c > 0;
      case kLe: return c <= 0;
      default: return c >= 0;
    }
  }

  // Each field index is listed once, in the order it first appears in the tree.
  void Fields(std::vector<int>* out) const {
    if (kind != kClause) {
      for (const std::unique_ptr<Node>& o : operands) o->Fields(out);
    } else if (std::find(out->begin(), out->end(), field) == out->end()) {
      out->push_back(field);
    }
  }
};

namespace {

using NodePtr = std::unique_ptr<Criteria::Node>;

// This is declared ahead because a parenthesis in ParsePrimary recurses back into ParseOr.
Status ParseOr(Scanner& s, std::string_view text, const FieldLookup& lookup, int depth, NodePtr* out);

Status ParsePrimary(Scanner& s, std::string_view text, const FieldLookup& lookup, int depth, NodePtr* out) {
  // Depth grows only at an opening parenthesis, which bounds the recursion of parsing and of Eval,
  // Fields and the destructor to 65 levels.
  if (depth > 64) return Bad(text, "too many parentheses");
  if (s.Take('(')) {
    Status st = ParseOr(s, text, lookup, depth + 1, out);
    if (!st.ok()) return st;
    if (!s.Take(')')) return Bad(text, "a closing parenthesis is missing");
    return Status::Ok();
  }
  auto node = std::make_unique<Criteria::Node>();
  std::string name;
  if (!s.Name(&name)) return Bad(text, "a field name is expected");
  node->field = lookup(name);
  if (node->field < 0) return Bad(text, "there is no field " + name);
  if (!s.Operator(&node->op)) return Bad(text, "an operator is expected after " + name);
  std::string_view number;
  if (!s.Literal(&node->value, &number)) return Bad(text, "a value is expected after " + name + " " + node->op);
  // exact is set only when the literal is a number and its written text is also accepted by
  // ParseExactNumber.
  node->exact = node->value.is_number() && ParseExactNumber(number, &node->number);
  // The order of kOps must match the Op enum, because the index found here is cast to Op.
  static const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">=", "LIKE"};
  for (int i = 0; i < 7; ++i)
    if (node->op == kOps[i]) node->code = static_cast<Criteria::Node::Op>(i);
  if (node->value.is_null() && node->op != "=" && node->op != "<>")
    return Bad(text, "NULL can only be compared with = or <>");
  *out = std::move(node);
  return Status::Ok();
}

// Operands joined by `keyword`, each read by `operand`, as one node of `kind` (the operand
// itself when there is only one).
template <typename Operand>
Status ParseRun(Scanner& s, std::string_view keyword, Criteria::Node::Kind kind, NodePtr* out, Operand operand) {
  // A lone operand is returned as it is, without a wrapping node. A failed operand's status passes
  // straight up.
  NodePtr first;
  Status st = operand(&first);
  if (!st.ok() || !s.Keyword(keyword)) {
    *out = std::move(first);
    return st;
  }
  auto node = std::make_unique<Criteria::Node>();
  node->kind = kind;
  node->operands.push_back(std::move(first));
  // Each keyword must be followed by an operand. For example, "a=1 AND b=2 AND c=3" gives one kAnd
  // node with three clause operands.
  do {
    node->operands.emplace_back();
    st = operand(&node->operands.back());
  } while (st.ok() && s.Keyword(keyword));
  *out = std::move(node);
  return st;
}

Status ParseAnd(Scanner& s, std::string_view text, const FieldLookup& lookup, int depth, NodePtr* out) {
  return ParseRun(s, "AND", Criteria::Node::kAnd, out,
                  [&](NodePtr* o) { return ParsePrimary(s, text, lookup, depth, o); });
}

Status ParseOr(Scanner& s, std::string_view text, const FieldLookup& lookup, int depth, NodePtr* out) {
  return ParseRun(s, "OR", Criteria::Node::kOr, out, [&](NodePtr* o) { return ParseAnd(s, text, lookup, depth, o); });
}

}  // namespace

Criteria::Criteria() = default;
Criteria::~Criteria() = default;
Criteria::Criteria(Criteria&&) noexcept = default;
Criteria& Criteria::operator=(Criteria&&) noexcept = default;

Status Criteria::Parse(std::string_view text, const FieldLookup& lookup, Criteria* out) {
  Scanner s(text);
  Criteria c;
  // A blank or empty text leaves root_ null, and Matches then accepts every row. *out is assigned
  // only on success.
  if (!s.AtEnd()) {
    Status st = ParseOr(s, text, lookup, 0, &c.root_);
    if (!st.ok()) return st;
    // This catches leftovers that no rule consumed, such as "a=1 b=2" or an unmatched ")".
    if (!s.AtEnd()) return Bad(text, "unexpected text after the criteria");
  }
  *out = std::move(c);
  return Status::Ok();
}

bool Criteria::Matches(const std::vector<Value>& row) const {
  // The row must hold a value at every index the lookup can return.
  return !root_ || root_->Eval([&row](int f) -> const Value& { return row[static_cast<size_t>(f)]; });
}

// The same evaluation, with each cell read through the caller's function instead of from a vector.
bool Criteria::Matches(CellReader read, const void* row) const {
  return !root_ || root_->Eval([read, row](int f) -> const Value& { return read(row, f); });
}

std::vector<int> Criteria::FieldsRead() const {
  std::vector<int> out;
  if (root_) root_->Fields(&out);
  return out;
}

// keys is cleared first and only filled on success, so an error leaves it empty. ASC is optional.
// A trailing comma is accepted, because the loop ends at the end of the text.
Status ParseSort(std::string_view text, const FieldLookup& lookup, std::vector<SortKey>* keys) {
  keys->clear();
  Scanner s(text);
  std::vector<SortKey> out;
  while (!s.AtEnd()) {
    std::string name;
    if (!s.Name(&name)) return Bad(text, "a field name is expected");
    SortKey k;
    k.field = lookup(name);
    if (k.field < 0) return Bad(text, "there is no field " + name);
    if (s.Keyword("DESC")) k.descending = true;
    else s.Keyword("ASC");
    out.push_back(k);
    // After a key, either a comma or the end must follow: "a b" fails here.
    if (!s.Take(',') && !s.AtEnd()) return Bad(text, "a comma is expected after " + name);
  }
  *keys = std::move(out);
  return Status::Ok();
}

int CompareForSort(const Value& a, const Value& b) {
  // Nulls sort first, then numbers as doubles, then text by JetCompare.
  auto rank = [](const Value& v) { return v.is_null() ? 0 : v.is_number() ? 1 : 2; };
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) return 0;
  if (ra == 1) {
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return JetCompare(a.text(), b.text());
}

}  // namespace kyx::data
