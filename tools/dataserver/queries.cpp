// Elaboration queries: the server dialect rewritten into SQLite, results packed into blocks.
#include "tools/dataserver/queries.h"

#include <cctype>
#include <algorithm>
#include <cmath>

#include "platform/data/decimal.h"
#include "platform/data/sqlite_connection.h"
#include "platform/text/cp1252.h"

namespace kyx::dataserver {

namespace {

bool IsName(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '#' || c == '$' || c == '@';
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) { return std::string(text::trim_blanks(s)); }

// Whether `word` (upper case) starts at `at`, in any case, not as the tail of a longer name.
bool WordAt(const std::string& s, std::size_t at, const char* word) {
  const std::size_t n = std::char_traits<char>::length(word);
  // The word must already be upper case, because only the text side is folded. The check on the
  // previous character keeps "MYSUM(" from matching "SUM(" at its fourth letter. Because each word
  // carries its "(" or a trailing blank, "SUM (" with a space does not match.
  if (at + n > s.size() || (at > 0 && IsName(s[at - 1]))) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
  return true;
}

// The end (index after) of the quoted literal that starts at `at`; npos when it never closes.
std::size_t LiteralEnd(const std::string& s, std::size_t at) {
  // A doubled quote stands for one quote inside the literal. For 'it''s' starting at 0, the pair
  // at 3 and 4 is stepped over and the quote at 6 closes the literal, giving 7.
  for (std::size_t i = at + 1; i < s.size(); ++i) {
    if (s[i] != '\'') continue;
    if (i + 1 < s.size() && s[i + 1] == '\'') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return std::string::npos;
}

// The arguments of the call whose "(" is at `open`, split at the commas of its own level; the
// index after its ")" in *end. False when it never closes.
bool CallArguments(const std::string& s, std::size_t open, std::vector<std::string>* args, std::size_t* end) {
  // depth starts at 0, so the "(" at open raises it to 1, and only commas at depth 1 belong to
  // this call. Literals are skipped whole, so a comma or parenthesis inside quotes never splits.
  // For "decimal(sum(a+b), 17, 3)" the arguments are "sum(a+b)", " 17" and " 3", untrimmed.
  int depth = 0;
  std::size_t from = open + 1;
  for (std::size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') {
      const std::size_t e = LiteralEnd(s, i);
      if (e == std::string::npos) return false;
      i = e - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        args->push_back(s.substr(from, i - from));
        *end = i + 1;
        return true;
      }
    } else if (c == ',' && depth == 1) {
      args->push_back(s.substr(from, i - from));
      from = i + 1;
    }
  }
  return false;
}

// The text between the quotes of a literal, its doubled quotes made single.
bool LiteralText(const std::string& item, std::string* out) {
  const std::string t = Trim(item);
  // The whole trimmed item must be one literal: "'a' || 'b'" fails because its first literal ends
  // before the item does.
  if (t.size() < 2 || t.front() != '\'' || LiteralEnd(t, 0) != t.size()) return false;
  out->clear();
  // Walks only the inside of the quotes; after copying a quote it skips the next character, the
  // second of the doubled pair.
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    out->push_back(t[i]);
    if (t[i] == '\'') ++i;
  }
  return true;
}

// Does the reverse of LiteralText by doubling each quote, so it's becomes 'it''s'.
std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    q += c;
    if (c == '\'') q += '\'';
  }
  return q + "'";
}

// Accepts one to four decimal digits after trimming, so 0 to 9999; anything else, including a sign
// or an inner blank, gives -1.
int Digits(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 4) return -1;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Rewrites in one pass. error keeps the last problem found, and libraries keeps each library in
// order of appearance, duplicates included; PrepareQuery reads both after Run returns.
struct Rewriter {
  std::vector<std::string> libraries;  // every library the text names
  std::string error;

  // Rewrites s (recursively for the arguments of the calls it changes).
  std::string Run(const std::string& s) {
    std::string out;
    // Each turn consumes one token: a literal, a rewritten call, a whole name or one other
    // character. A word is therefore never tested from the middle of a name.
    for (std::size_t i = 0; i < s.size();) {
      const char c = s[i];
      if (c == '\'') {
        const std::size_t e = LiteralEnd(s, i);
        if (e == std::string::npos) {
          error = "a text literal never closes";
          return out;
        }
        out += s.substr(i, e - i);
        i = e;
      } else if (WordAt(s, i, "SUM(")) {
        // A sum as the program's local copy of a data set sums: exact, whatever way its running
        // total goes on the way (sqlite_connection.h); its arguments follow as they stand.
        out += data::kExactSumFunction;
        // Only the three letters are replaced. The "(" and the arguments go through the following
        // turns, so a DECIMAL or CHAR nested in the sum is still rewritten.
        i += 3;
      } else if (WordAt(s, i, "DECIMAL(") || WordAt(s, i, "CHAR(")) {
        const bool decimal = WordAt(s, i, "DECIMAL(");
        const std::size_t open = s.find('(', i);
        std::vector<std::string> args;
        std::size_t end = 0;
        // The whole call is consumed here; Decimal or Char rewrite its arguments by calling Run
        // again.
        if (!CallArguments(s, open, &args, &end)) {
          error = "a call never closes";
          return out;
        }
        out += decimal ? Decimal(args) : Char(args);
        i = end;
      } else if (IsName(c) && (i == 0 || !IsName(s[i - 1]))) {
        std::size_t e = i;
        while (e < s.size() && IsName(s[e])) ++e;
        // A name followed by "/" and a table of the form KYX_D, one digit from 0 to 4, then _00F,
        // in any case, is replaced. For example, "LIBVEN/kyx_d2_00f" becomes
        // "\"LIBVEN/KYX_D0_00F\"" and LIBVEN is recorded as written.
        if (e < s.size() && s[e] == '/') {
          std::size_t t = e + 1;
          while (t < s.size() && IsName(s[t])) ++t;
          const std::string table = Upper(s.substr(e + 1, t - e - 1));
          if (table.size() == 10 && table.compare(0, 5, "KYX_D") == 0 && table.compare(6, 4, "_00F") == 0 &&
              table[5] >= '0' && table[5] <= '4') {
            const std::string library = s.substr(i, e - i);
            libraries.push_back(library);
            out += "\"" + DataSetTable(library) + "\"";
            i = t;
            continue;
          }
        }
        // Any other name is copied whole, as is a library whose table does not match; the "/" and
        // the table name then follow as ordinary text.
        out += s.substr(i, e - i);
        i = e;
      } else {
        out += c;
        ++i;
      }
    }
    return out;
  }

  // decimal(x, 17, 3): x as it stands. The data-set columns are numeric(17,3), kept as exact
  // thousandths, and so are their sums, which the packing sends digit for digit.
  std::string Decimal(const std::vector<std::string>& args) { return Run(args[0]); }

  // CHAR('text', n): the text blank-padded or cut to n characters.
  std::string Char(const std::vector<std::string>& args) {
    // Without a second argument, or with one that is not plain digits, n is -1. The error is set
    // but text is still returned, and PrepareQuery rejects the query once Run ends.
    const int n = args.size() >= 2 ? Digits(args[1]) : -1;
    std::string literal;
    if (n < 0 || !LiteralText(args[0], &literal)) {
      if (n < 0) error = "CHAR without a length";
      // An argument that is not a single literal is handed to SQLite substr, cut to n characters;
      // max keeps the length at 0 in the error case.
      return "substr(" + Run(args[0]) + ", 1, " + std::to_string(std::max(n, 0)) + ")";
    }
    // Pads with blanks or cuts the text: CHAR('ii', 4) gives 'ii  ' and CHAR('abc', 2) gives 'ab'.
    literal.resize(static_cast<std::size_t>(n), ' ');
    return Quoted(literal);
  }
};

// The select list of a query: from after its seven-character head to its first FROM.
std::vector<std::string> SelectItems(const std::string& text) {
  std::vector<std::string> items;
  std::size_t end = text.size();
  // The first pass finds the first FROM outside literals, which needs a blank after it. With no
  // FROM, or with an unclosed literal, the list runs to the end of the text.
  for (std::size_t i = 7; i < text.size(); ++i) {
    if (text[i] == '\'') {
      const std::size_t e = LiteralEnd(text, i);
      if (e == std::string::npos) break;
      i = e - 1;
    } else if (WordAt(text, i, "FROM ")) {
      end = i;
      break;
    }
  }
  int depth = 0;
  std::size_t from = std::min<std::size_t>(7, text.size());
  // The second pass splits at commas outside parentheses and literals. The header's example gives
  // "k_007", "CHAR('ii', 2)" and the decimal call, each trimmed.
  for (std::size_t i = from; i < end; ++i) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t e = LiteralEnd(text, i);
      if (e == std::string::npos || e > end) break;
      i = e - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      items.push_back(Trim(text.substr(from, i - from)));
      from = i + 1;
    }
  }
  items.push_back(Trim(text.substr(from, end - from)));
  return items;
}

}  // namespace

// Trims the library, so " LIBVEN" and "LIBVEN" name the same table; Run quotes the whole result,
// "/" included, as one identifier.
std::string DataSetTable(const std::string& library) { return Trim(library) + "/KYX_D0_00F"; }

namespace {

// magnitude counts thousandths and is already reduced below 10^17 by each caller. For 12345
// (12.345), byte 8 is 0x5F (digit 5, sign F), byte 7 is 0x34, byte 6 is 0x12 and the rest are
// zero.
void AppendPacked(bool negative, uint64_t magnitude, std::string* out) {
  // Seventeen digits and the sign, two half-bytes a byte, from the last byte back.
  char packed[9];
  // The sign is D only for a negative nonzero magnitude, so a negative value that rounds to zero
  // goes out as positive zero.
  packed[8] = static_cast<char>(((magnitude % 10) << 4) | (negative && magnitude > 0 ? 0xD : 0xF));
  magnitude /= 10;
  for (int k = 7; k >= 0; --k) {
    const auto low = magnitude % 10;
    magnitude /= 10;
    packed[k] = static_cast<char>(((magnitude % 10) << 4) | low);
    magnitude /= 10;
  }
  out->append(packed, sizeof packed);
}

}  // namespace

void AppendPackedNumber(double value, std::string* out) {
  // NaN and infinities are packed as zero.
  if (!std::isfinite(value)) value = 0;
  // Rounds the magnitude and applies the sign afterwards, so -0.0004 rounds to 0 thousandths and
  // is sent with sign F.
  double thousandths = std::round(std::fabs(value) * 1000.0);
  // fmod keeps the low 17 digits of a larger magnitude.
  thousandths = std::fmod(thousandths, 1e17);
  AppendPacked(value < 0 && thousandths > 0, static_cast<uint64_t>(thousandths), out);
}

void AppendPackedThousandths(int64_t thousandths, std::string* out) {
  // Negates in unsigned arithmetic, so the most negative int64 value still yields its magnitude.
  const uint64_t magnitude = thousandths < 0 ? 0 - static_cast<uint64_t>(thousandths) : static_cast<uint64_t>(thousandths);
  AppendPacked(thousandths < 0, magnitude % 100000000000000000ull, out);
}

std::string PackedNumber(double value) {
  std::string packed;
  AppendPackedNumber(value, &packed);
  return packed;
}

// A width of 0 or below means packed. A Decimal value packs its exact thousandths after the range
// check. Any other kind goes through a double, with null as 0, and is refused once rounding
// reaches 10^17 thousandths, as 1e14 does. A non-finite double passes the check and is packed as
// zero.
bool AppendWireField(const CodeTable& table, const data::Value& v, int width, std::string* out) {
  if (width <= 0) {
    if (v.kind() == data::Value::Kind::Decimal) {
      if (!data::InDecimalRange(v.thousandths())) return false;
      AppendPackedThousandths(v.thousandths(), out);
      return true;
    }
    const double d = v.is_null() ? 0.0 : v.AsDouble();
    if (std::isfinite(d) && std::round(std::fabs(d) * 1000.0) >= 1e17) return false;
    AppendPackedNumber(d, out);
    return true;
  }
  std::string number;
  std::string_view t;
  // Text values are used as they are, other non-null values as their AsText form, and null as
  // empty, which fills the field with blanks.
  if (v.kind() == data::Value::Kind::Text) {
    t = v.text();
  } else if (!v.is_null()) {
    number = v.AsText();
    t = number;
  }
  const auto w = static_cast<std::size_t>(width);
  const std::size_t n = std::min(t.size(), w);
  const std::size_t at = out->size();
  // Always appends exactly width bytes: the first n characters encoded through the table, then the
  // table's code for a blank.
  out->resize(at + w);
  char* d = out->data() + at;
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<char>(table.Encode(t[i]));
  std::fill(d + n, d + w, static_cast<char>(table.Encode(' ')));
  return true;
}

// The steps run in order. The text is rewritten, the first library found chooses the system, and
// that system's keys give the key widths. The layout then comes from the select list of the text
// as written, not the rewritten SQL.
bool PrepareQuery(Store& store, const std::string& text, PreparedQuery* out, std::string* error) {
  Rewriter r;
  out->sql = r.Run(text);
  if (!r.error.empty()) {
    *error = r.error;
    return false;
  }
  if (r.libraries.empty()) {
    *error = "the query names no data table";
    return false;
  }
  SystemDef sys;
  bool found = false;
  Status s = store.FindSystemByLibrary(r.libraries.front(), &sys, &found);
  if (!s || !found) {
    *error = "no system has the library " + r.libraries.front();
    return false;
  }
  std::vector<KeyDef> keys;
  if (!(s = store.Keys(Trim(sys.code), &keys))) {
    *error = s.ToString();
    return false;
  }
  out->items.clear();
  out->record_length = 0;
  for (const std::string& item : SelectItems(text)) {
    // Blanks are dropped only to classify the item; a literal's width is taken from the item as
    // written, with the blanks inside its quotes counted.
    std::string bare;
    for (char c : item)
      if (c != ' ') bare += c;
    // Nothing between two commas, or between the head and FROM: no column to lay out.
    if (bare.empty()) {
      *error = "an empty item in the select list";
      return false;
    }
    const std::string upper = Upper(bare);
    RecordItem it;
    std::string literal;
    // K_ followed by three digits names a key: "k_007" asks for key 7, whose declared length
    // becomes the field width. A key the system lacks, or one of length below 1, fails.
    if (upper.size() == 5 && upper.compare(0, 2, "K_") == 0 && Digits(upper.substr(2)) >= 0) {
      const int key = Digits(upper.substr(2));
      const KeyDef* def = nullptr;
      for (const auto& k : keys)
        if (k.idx == key) def = &k;
      if (!def || def->length < 1) {
        *error = "the system has no key " + upper;
        return false;
      }
      it.width = def->length;
    } else if (LiteralText(item, &literal)) {
      it.width = static_cast<int>(literal.size());
    } else if (upper.compare(0, 5, "CHAR(") == 0) {
      std::vector<std::string> args;
      std::size_t end = 0;
      it.width = CallArguments(bare, 4, &args, &end) && args.size() >= 2 ? std::max(Digits(args[1]), 0) : 0;
    }
    // A zero-width CHAR, an empty literal '' or an item that starts with a quote but is not one
    // literal is refused. Any other item of width 0, a DECIMAL call for instance, becomes a packed
    // number.
    if (it.width < 0 || (it.width == 0 && (upper.compare(0, 5, "CHAR(") == 0 || upper.front() == '\''))) {
      *error = "a text item of no width: " + item;
      return false;
    }
    // Each packed item takes 9 bytes. For the header's query with key 7 of length 3, a record is 3
    // + 2 + 9 = 14 bytes.
    out->record_length += it.width > 0 ? static_cast<std::size_t>(it.width) : 9;
    out->items.push_back(it);
  }
  return true;
}

bool QueryCursor::Start(Store& store, const std::string& text, std::string* error, int repeat) {
  // Close drops any earlier result first, so a failed Start leaves the cursor inactive; a repeat
  // below 1 counts as 1.
  Close();
  repeat_ = std::max(repeat, 1);
  sent_ = 0;
  if (!PrepareQuery(store, text, &query_, error)) return false;
  std::unique_ptr<data::Statement> st;
  Status s = store.connection().Prepare(query_.sql, &st);
  // The statement must yield exactly one column per laid-out item, because NextBlock reads column
  // j for item j.
  if (s && st->ColumnCount() != static_cast<int>(query_.items.size())) {
    s = Status::Error(1, "the select list has " + std::to_string(st->ColumnCount()) + " columns");
  }
  // Steps to the first row now, so has_row_ tells NextBlock whether the result is empty.
  // statement_ is kept only when every step so far succeeded.
  if (s) s = st->Step(&has_row_);
  if (!s) {
    *error = s.ToString();
    return false;
  }
  statement_ = std::move(st);
  return true;
}

bool QueryCursor::NextBlock(const CodeTable& table, std::size_t max_payload, std::string* payload, bool* last) {
  payload->clear();
  *last = true;
  if (!statement_) return true;
  const std::size_t width = query_.record_length;
  // A record longer than the block fails without closing the cursor.
  if (width == 0 || width > max_payload) return false;
  data::Value v;
  // A block holds whole records only: with 14-byte records and 8192 bytes that is 585 records, or
  // 8190 bytes.
  for (std::size_t n = max_payload / width; has_row_ && n > 0; --n) {
    for (std::size_t j = 0; j < query_.items.size(); ++j) {
      statement_->Read(static_cast<int>(j), &v);
      if (!AppendWireField(table, v, query_.items[j].width, payload)) {
        Close();
        return false;
      }
    }
    // A row goes out repeat_ times before the statement steps. sent_ survives the end of a block,
    // so a repetition cut off by a full block resumes in the next one.
    if (++sent_ < repeat_) continue;
    sent_ = 0;
    if (!statement_->Step(&has_row_)) {
      Close();
      return false;
    }
  }
  *last = !has_row_;
  // After the last row the cursor closes itself, so a further call returns an empty block marked
  // last.
  if (*last) Close();
  return true;
}

void QueryCursor::Close() {
  // Clearing has_row_ keeps any later NextBlock from reading.
  if (statement_) statement_->Reset();
  statement_.reset();
  has_row_ = false;
}

}  // namespace kyx::dataserver
