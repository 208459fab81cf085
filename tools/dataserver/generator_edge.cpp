// The sample of every legal value ("edge"): the small sample, its sales system with one key more,
// and around it every value the files of the definitions may carry, so that a login shows what the
// program stores for each.
// The sales system stays the system to log in to (as the sample's first user), to download data
// sets of and to elaborate on; what is added to it never narrows its elaborations: the user's new
// filter rows are on the year, whose real codes they keep, or carry "*" (no condition).
//
// Where each value sits, found by a text of its own (a key's title, a layout's or a drill row's
// description, an element's heading) so that a reader needs no record numbers:
//   - systems list (seen from the sales system): LIMITI with the key map 1 -> 1, 2 -> 128,
//     3 -> 255, 128 -> 7 and 4 -> 0; a system marked in byte 384 ("SEGNATO"), one without code and
//     one with an all-zero key map (VUOTO), none of them stored; DOPPIO twice, the first kept;
//   - LIMITI's keys: one key per value of each one-letter field (title "<field> <value>": TOT_1 to
//     TOT_4 together, VIS, KINDB, ATTR), the numbers at their ends (LUN, KEY_D), data keys of
//     codes of 71 and 255 characters, letters in ORDINA, odd areas, a blank title, a TAB in a
//     title, several keys of kind "I" (the last one wins), a key twice (the first wins) and key
//     255; its values with 0, 1 and 12 elements, one twice;
//   - the sales system's key 15 ("Codice lungo"), of codes of 71 characters, in its data set;
//   - the sales system's areas: letters in ORDINA, a code twice, blank and NUL texts;
//   - the sales system's layouts "Limiti 1" to "Limiti 7": every value of COL_OT, XLSSTD, MODEST,
//     the Byte fields at 0 and 255, letters in ORDINA, parameter keys 0, 1, 99 (missing) and 255;
//     then one more layout record whose number repeats the one before, so that the layout count
//     stops short of it and its per-layout files are never downloaded ("Senza file");
//   - "Limiti 1"'s elements: one per value of VIS, TOT, SNINT and SNTOT (heading "<field>
//     <value>"), the numbers at their ends, systems of the list, missing and blank, and the
//     filter parts: every operator, block flag and relation, lists with separators and repeats,
//     ranges with and without separator, keys 0 to 255, a part twice, all blank, all NUL;
//   - "Limiti 1"'s drill rows: every value of ANNULL, a missing target layout, numbers at 0 and
//     at their ends, a row twice;
//   - the first user's filter: every operator letter of the download ("=", "N", "R", "i", "r",
//     "n", "A", "B", "C", and "D", "X", blank, NUL that give no row), lists and ranges, "*" with
//     its block flag kept, keys 0, 255 and a missing one; the user's structure: layouts 1 and 3
//     from one flag byte, layouts 65 (flag byte 9) and 256 (flag byte 32), a missing area and key,
//     records that are not sent (no flag, area or key 0) and a repeated one.
// A NUL in a text goes out as the wire byte 0, which the program reads as "Ø".
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/dataserver/data_sets.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/generator_detail.h"

namespace kyx::dataserver {

namespace {

using detail::Digits;

const std::string kNul(1, '\0');

// The sales system's key after the small sample's 14: codes of 71 characters, more than the 30 a
// description's code holds, in its data set.
constexpr int kSalesLongKey = 15;

// How a one-letter value is named in the texts that find it.
std::string Label(const std::string& value) {
  if (value == " ") return "blank";
  if (value == kNul) return "NUL";
  // The program compares texts without regard to case: a lower-case letter is named apart.
  if (value.size() == 1 && value[0] >= 'a' && value[0] <= 'z') return "min " + value;
  return value;
}

// ---- LIMITI: keys and values ---------------------------------------------------------------------

const char kLimiti[] = "LIMITI";

KeyDef Key(int idx, const std::string& title) {
  KeyDef k;
  k.idx = idx;
  k.length = 2;
  k.title = title;
  k.totals = {"S", "S", " ", " "};
  for (int t = 0; t < 12; ++t) k.titles[t] = "Titolo " + Digits(t + 1, 2);
  k.areas = {"TEM", "", "", "", ""};
  k.order = Digits(idx * 10, 5);
  k.description_key = 0;
  k.visible = "N";
  // A kind that makes no data-set column: only the keys of kind K, A or D below make one.
  k.kind = "G";
  k.attribute = "1";
  k.format = "";
  return k;
}

std::vector<KeyDef> LimitiKeys() {
  std::vector<KeyDef> keys;
  int n = 0;
  auto add = [&](const std::string& title) -> KeyDef& { return keys.emplace_back(Key(++n, title)); };
  for (const char* v : {"S", "N", " ", "", "X"}) {
    const std::string value = *v ? v : kNul;
    KeyDef& k = add("TOT " + Label(value));
    k.totals = {value, value, value, value};
  }
  for (const char* v : {"V", "S", "N", "P", " ", "", "X"}) {
    const std::string value = *v ? v : kNul;
    add("VIS " + Label(value)).visible = value;
  }
  for (const char* v : {"K", "A", "D", "I", "G", "a", "k", " ", "", "Z"}) {
    const std::string value = *v ? v : kNul;
    KeyDef& k = add("KINDB " + Label(value));
    k.kind = value;
    if (value == "I") k.length = 3;
  }
  for (const char* v : {"1", "2", "3", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "Z", "x", " ", ""}) {
    const std::string value = *v ? v : kNul;
    add("ATTR " + Label(value)).attribute = value;
  }
  // The numbers at their ends: a key of kind K, A or D is 1 to 255 long; any other may be 0 too.
  add("LUN 0").length = 0;
  add("LUN 255").length = 255;
  KeyDef& k30 = add("LUN 30");
  k30.kind = "K";
  k30.length = 30;
  KeyDef& k1 = add("LUN 1");
  k1.kind = "D";
  k1.length = 1;
  add("KEY_D 128").description_key = 128;
  add("KEY_D 255").description_key = 255;
  add("ORDINA lettere").order = "ABCDE";
  add("ORDINA miste").order = "z 9 y";
  add("AREE varie").areas = {"TEM", "ZZZ", "", std::string(3, '\0'), "A"};
  KeyDef& blank = add("");
  blank.order = "VUOTA";
  blank.titles = {};
  // Codes longer than the 30 characters a description's code holds: a data key's length is a
  // byte, its column as wide.
  KeyDef& k71 = add("LUN 71");
  k71.kind = "K";
  k71.length = 71;
  KeyDef& k255 = add("LUN 255 A");
  k255.kind = "A";
  k255.length = 255;
  // A TAB is text in a title, as in a description.
  add("TAB\tnel titolo").titles[0] = "Colonna\tTAB";
  // Several keys of kind "I": the last one numbers the data-set slots; a key that comes again is
  // skipped whole, its kind "I" with it.
  KeyDef last = Key(120, "I ultima");
  last.kind = "I";
  last.length = 4;
  keys.push_back(last);
  KeyDef again = Key(120, "I doppia");
  again.kind = "I";
  again.length = 7;
  keys.push_back(again);
  keys.push_back(Key(128, "Chiave 128"));
  // The highest number a key of a listed system may have: the key map's byte 255 names it.
  keys.push_back(Key(255, "Chiave 255"));
  return keys;
}

Status WriteLimiti(Store& store) {
  Status s = Status::Ok();
  for (const KeyDef& k : LimitiKeys()) s = s ? store.AddKey(kLimiti, k) : s;
  for (const ValueDef& v : {ValueDef{1, 0}, ValueDef{2, 1}, ValueDef{2, 5}, ValueDef{256, 12}}) {
    s = s ? store.AddValue(kLimiti, v) : s;
  }
  return s;
}

// ---- The systems list -----------------------------------------------------------------------------

Status WriteSystems(Store& store) {
  const std::string sales = sample::kSales;
  Status s = store.AddSystem(SystemDef{3, kLimiti, "LIBLIM", "KYXLIM", " "});
  SystemDef marked{4, "SEGNATO", "LIBSEG", "KYXSEG", " "};
  marked.mark = "X";
  s = s ? store.AddSystem(marked) : s;
  s = s ? store.AddSystem(SystemDef{5, "", "LIBNUL", "KYXNUL", " "}) : s;
  s = s ? store.AddSystem(SystemDef{6, edge::kEmpty, "LIBVUO", "KYXVUO", " "}) : s;
  s = s ? store.AddSystem(SystemDef{7, "DOPPIO", "LIBDO1", "KYXDO1", " "}) : s;
  s = s ? store.AddSystem(SystemDef{8, "DOPPIO", "LIBDO2", "KYXDO2", " "}) : s;
  // The key map of the sales system towards the others: every byte from 0 to 255.
  for (const auto& [i, e] : {std::pair{1, 1}, {2, 128}, {3, 255}, {4, 0}, {128, 7}}) {
    s = s ? store.AddKeyMap(sales, KeyMapEntry{kLimiti, i, e}) : s;
  }
  for (const char* listed : {"SEGNATO", "", "DOPPIO"}) s = s ? store.AddKeyMap(sales, KeyMapEntry{listed, 1, 1}) : s;
  // The sales system's own key of codes longer than a description's code (see WriteSalesLongKey)
  // keeps the identity map of the sample's other keys.
  s = s ? store.AddKeyMap(sales, KeyMapEntry{sales, kSalesLongKey, kSalesLongKey}) : s;
  // DOPPIO has a key and a value, so that its data-set table has columns.
  KeyDef year = Key(1, "Anno");
  year.kind = "K";
  year.length = 4;
  s = s ? store.AddKey("DOPPIO", year) : s;
  s = s ? store.AddValue("DOPPIO", ValueDef{1, 1}) : s;
  return s;
}

// ---- The sales system: a key of long codes, areas, layouts, elements, drill rows ---------------

// The sales system's key of 71-character codes (data_sets.cpp draws them from the customer and
// the product of each row), offered like the sample's keys; its data set is drawn again once it
// is there (GenerateEdgeSample).
Status WriteSalesLongKey(Store& store) {
  KeyDef k = Key(kSalesLongKey, "Codice lungo");
  k.kind = "K";
  k.length = 71;
  k.titles[0] = "Codice lungo";
  k.areas = {"COM", "", "", "", ""};
  k.description_key = kSalesLongKey;
  k.visible = "V";
  return store.AddKey(sample::kSales, k);
}

Status WriteAreas(Store& store) {
  const std::string sales = sample::kSales;
  // The small sample has areas 1 to 4.
  Status s = store.AddArea(sales, AreaDef{5, "LIM", "Area ORDINA lettere", "ABCDE"});
  s = s ? store.AddArea(sales, AreaDef{6, "TEM", "Area codice doppio", "00060"}) : s;
  s = s ? store.AddArea(sales, AreaDef{7, "", "", "zz 9 "}) : s;
  s = s ? store.AddArea(sales, AreaDef{8, std::string(3, '\0'), "Area NUL", std::string(5, '\0')}) : s;
  return s;
}

LayoutDef EdgeLayout(int idx, int n) {
  LayoutDef l;
  l.idx = idx;
  l.dim_f = 8;
  l.col_b = 1;
  l.description = "Limiti " + std::to_string(n);
  l.font = "Arial";
  l.order = Digits(idx, 5);
  l.col_o = 1;
  l.col_ot = "A";
  l.xls_std = " ";
  l.modest = " ";
  return l;
}

ElementDef EdgeElement(int idx, const std::string& heading) {
  ElementDef e;
  e.idx = idx;
  e.row = 1;
  e.column = idx;
  e.print_width = 1200;
  e.visible = "V";
  e.total = " ";
  e.heading = heading;
  e.format = "";
  e.calc = "#+V001#";
  e.sn_int = " ";
  e.sn_tot = " ";
  return e;
}

ElementFilter Part(int position, int key, const std::string& op, const std::string& value,
                   const std::string& block = " ", const std::string& relation = " ") {
  return ElementFilter{position, key, block, op, value, relation};
}

std::vector<ElementDef> EdgeElements() {
  std::vector<ElementDef> out;
  auto add = [&](const std::string& heading) -> ElementDef& {
    return out.emplace_back(EdgeElement(static_cast<int>(out.size()) + 1, heading));
  };
  for (const char* v : {"V", "P", "N", " ", "", "X"}) {
    const std::string value = *v ? v : kNul;
    add("VIS " + Label(value)).visible = value;
  }
  for (const char* v : {"T", "S", "U", " ", "", "X"}) {
    const std::string value = *v ? v : kNul;
    add("TOT " + Label(value)).total = value;
  }
  for (const char* v : {"S", "N", " ", "", "X"}) {
    const std::string value = *v ? v : kNul;
    add("SNINT " + Label(value)).sn_int = value;
    add("SNTOT " + Label(value)).sn_tot = value;
  }
  ElementDef& high = add("Numeri alti");
  high.row = 255;
  high.column = 255;
  high.print_width = 32767;
  ElementDef& zero = add("Numeri zero");
  zero.row = 0;
  zero.column = 0;
  zero.print_width = 0;
  add("SINF VENDITE").system = sample::kSales;
  add("SINF LIMITI").system = kLimiti;
  add("SINF NESSUNO").system = "NESSUNO";

  // Filter parts, each on a key of its own within its element (the key tells the rows apart).
  ElementDef& ops = add("Filtri OPER");
  int p = 0;
  for (const char* op : {"=", "N", "R", "D", "X", " ", "", "r"}) {
    ++p;
    ops.filters.push_back(Part(p, p, *op ? op : kNul, "1;9"));
  }
  ElementDef& blocks = add("Filtri BLOCCO");
  p = 0;
  for (const char* b : {" ", "B", "N", "D", "K", "", "X"}) {
    ++p;
    blocks.filters.push_back(Part(p, p, "=", "V", *b ? b : kNul));
  }
  ElementDef& relations = add("Filtri RELAZ");
  p = 0;
  for (const char* r : {" ", "E", "O", "X", ""}) {
    ++p;
    relations.filters.push_back(Part(p, p, "=", "V", " ", *r ? r : kNul));
  }
  ElementDef& lists = add("Filtri liste");
  p = 0;
  for (const auto& [op, value] : std::vector<std::pair<std::string, std::string>>{
           {"=", "A;B;A"}, {"=", "A;"}, {"=", ";;"}, {"=", ""}, {"N", "X;Y"}, {"=", " A ; B"},
           {"R", "1;9"}, {"R", "19"}, {"R", "1;9;10"}}) {
    ++p;
    lists.filters.push_back(Part(p, p, op, value));
  }
  ElementDef& keys = add("Filtri chiavi");
  p = 0;
  for (int key : {0, 1, 99, 255}) {
    ++p;
    keys.filters.push_back(Part(p, key, "=", "K"));
  }
  // The same key, operator and piece twice: the first part's flags stay.
  ElementDef& twice = add("Filtri doppi");
  twice.filters = {Part(1, 1, "=", "A", "B", "E"), Part(2, 1, "=", "A;C", "N", "O")};
  add("Filtri vuoti");  // all 25 parts blank
  ElementDef& nul = add("Filtri NUL");
  for (int f = 1; f <= 25; ++f) nul.filters.push_back(Part(f, 0, kNul, std::string(60, '\0'), kNul, kNul));
  return out;
}

DrillDef EdgeDrill(int key, int index, int layout, const std::string& description, const std::string& cancelled = " ") {
  DrillDef d;
  d.key = key;
  d.index = index;
  d.layout = layout;
  d.key_values[0] = 9;
  d.description = description;
  d.parameters[8] = "P9";
  d.cancelled = cancelled;
  return d;
}

std::vector<DrillDef> EdgeDrills() {
  std::vector<DrillDef> out;
  int i = 0;
  for (const char* v : {"D", " ", "", "X", "N"}) {
    const std::string value = *v ? v : kNul;
    out.push_back(EdgeDrill(7, ++i, 4, "Drill ANNULL " + Label(value), value));
  }
  out.push_back(EdgeDrill(8, 1, 200, "Drill layout mancante"));
  out.push_back(EdgeDrill(8, 2, 0, "Drill layout 0"));
  // K_IDX travels in two bytes but its column is a 16-bit signed integer: 32767 at most.
  DrillDef high = EdgeDrill(255, 32767, 255, "Drill numeri alti");
  high.key_values.fill(255);
  high.key_orders.fill(255);
  out.push_back(high);
  DrillDef zero = EdgeDrill(0, 0, 1, "Drill zero");
  zero.key_values.fill(0);
  out.push_back(zero);
  out.push_back(EdgeDrill(7, 1, 3, "Drill doppio"));
  return out;
}

Status WriteLayouts(Store& store) {
  const std::string sales = sample::kSales;
  // The small sample has layouts 1 to 9.
  const int first = 10;
  const char* col_ot[] = {"D", "A", " ", "", "X", "D", "A"};
  const char* xls_std[] = {"S", "N", " ", "", "X", "S", "S"};
  const char* modest[] = {"1", "2", "3", "4", "X", " ", ""};
  Status s = Status::Ok();
  for (int n = 1; n <= 7 && s; ++n) {
    LayoutDef l = EdgeLayout(first + n - 1, n);
    l.col_ot = *col_ot[n - 1] ? col_ot[n - 1] : kNul;
    l.xls_std = *xls_std[n - 1] ? xls_std[n - 1] : kNul;
    l.modest = *modest[n - 1] ? modest[n - 1] : kNul;
    if (n == 1) {
      l.dim_f = l.col_b = l.col_o = 0;
      l.order = "ABCDE";
      l.font = "";
      l.xls_run = "LIBRO.XLS!Macro";
      l.parameters[0] = "";
      l.parameters[1] = "Anno";
      l.parameter_keys = {0, 1, 99, 255, 0, 0, 0, 0, 0};
    } else if (n == 2) {
      l.dim_f = l.col_b = l.col_o = 255;
      l.order = "z 9 y";
    }
    s = store.AddLayout(sales, l);
  }
  // The last record repeats the number before it: the layout count ends there, and this layout's
  // own files are never asked for.
  LayoutDef without = EdgeLayout(first + 6, 8);
  without.description = "Senza file";
  s = s ? store.AddLayout(sales, without) : s;
  for (const ElementDef& e : EdgeElements()) s = s ? store.AddElement(sales, first, e) : s;
  int position = 0;
  for (const DrillDef& d : EdgeDrills()) s = s ? store.AddDrill(sales, first, ++position, d) : s;
  return s;
}

// ---- The first user's filter and structure in the sales system ---------------------------------

Status WriteUser(Store& store) {
  const std::string sales = sample::kSales, user = sample::kUser;
  // The small sample gives this user 15 filter records in the sales system. The new ones are on
  // the year (key 1), whose rows keep "2024" in the list and add only codes the data do not hold,
  // or carry "*", which is no condition. The year's locked rows are the server's restriction and
  // its defaults ("A", "B", "C") the user's own choice within it, which must hold "2024" as well:
  // the last record gives it, as a range of that year alone (a default "2024" in a list would be
  // the locked row's values again, which the login stores once).
  const UserFilterDef filters[] = {
      {1, "=", "A;B;C", " "}, {1, "=", "E;E", " "},   {1, "=", "F;", " "},      {1, "N", "", " "},
      {1, "R", "100;200", " "}, {1, "R", "100;200;300", " "}, {1, "R", "400", " "},
      {1, "i", "G", " "},     {1, "r", "H;J", " "},   {1, "n", "K", " "},       {1, "A", "L", " "},
      {1, "B", "M;P", " "},   {1, "C", "Q", " "},     {1, "D", "S", " "},       {1, "X", "T", " "},
      {1, "", "U", " "},      {1, " ", "W", " "},     {1, "=", "*", "K"},       {1, "A", "A", " "},
      {1, "B", "*", " "},     {99, "i", "*", "K"},    {0, "=", "*", " "},       {255, "=", "*", ""},
      {1, "B", "2024;2024", " "},
  };
  int position = 15;
  Status s = Status::Ok();
  for (UserFilterDef f : filters) {
    if (f.op.empty()) f.op = kNul;
    if (f.block.empty()) f.block = kNul;
    s = s ? store.AddUserFilter(sales, user, ++position, f) : s;
  }
  const UserStructureDef structures[] = {
      {4, 1, {1, 3}}, {4, 2, {65, 256}}, {200, 1, {1}}, {4, 99, {1}}, {4, 3, {}}, {4, 0, {1}}, {0, 3, {1}},
      {4, 1, {3, 5}},
  };
  for (const auto& st : structures) s = s ? store.AddUserStructure(sales, user, st) : s;
  return s;
}

}  // namespace

Status GenerateEdgeSample(const std::string& path, uint64_t seed) {
  const GeneratorOptions options = SizeOptions(SampleSize::kSmall, seed);
  Status s = GenerateSample(path, options);
  if (!s) return s;
  Store store;
  s = store.Open(path);
  s = s ? store.Begin() : s;
  s = s ? WriteSystems(store) : s;
  s = s ? WriteLimiti(store) : s;
  s = s ? WriteSalesLongKey(store) : s;
  s = s ? WriteAreas(store) : s;
  s = s ? WriteLayouts(store) : s;
  s = s ? WriteUser(store) : s;
  s = s ? store.Commit() : s;
  // The sales data set again, with the column of the long key: its codes draw nothing from the
  // rows' random source, so every other column holds what the small sample's holds.
  return s ? GenerateDataSet(store, sample::kSales, options, options.seed, options.data_set_rows) : s;
}

}  // namespace kyx::dataserver
