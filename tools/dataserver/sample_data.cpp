// The sample's codes, their descriptions and the rows of its data sets.
#include <cstdio>

#include "tools/dataserver/generator_detail.h"

namespace kyx::dataserver::detail {

namespace {

using detail::Digits;

const std::vector<std::string> kSurnames = {"Rossi", "Bianchi", "Verdi", "Esposito", "Romano", "Colombo",
                                            "Ricci", "Marino", "Greco", "Bruno", "Gallo", "Conti",
                                            "De Luca", "Mancini", "Costa", "Giordano", "Rizzo", "Lombardi"};
const std::vector<std::string> kFirstNames = {"Mario", "Luca", "Giulia", "Anna", "Marco", "Paola",
                                              "Giorgio", "Elena", "Franco", "Sara", "Nicol\xF2", "Chiara"};
const std::vector<std::string> kForms = {"S.r.l.", "S.p.A.", "S.n.c.", "& C.", "S.a.s."};
const std::vector<std::pair<std::string, std::string>> kCities = {
    {"Milano", "MI"},  {"Torino", "TO"}, {"Genova", "GE"},  {"Bologna", "BO"}, {"Firenze", "FI"},
    {"Roma", "RM"},    {"Napoli", "NA"}, {"Bari", "BA"},    {"Palermo", "PA"}, {"Cagliari", "CA"},
    {"Verona", "VR"},  {"Padova", "PD"}, {"Forl\xEC", "FC"}, {"Cant\xF9", "CO"}};
// kCategoryNames[i] describes kCategories[i]; WriteDescriptions relies on this order for GD, DE
// and IN.
const std::vector<std::string> kCategories = {"GD", "DE", "IN"};
const std::vector<std::string> kCategoryNames = {"Grande distribuzione", "Dettaglio", "Ingrosso"};
const std::vector<std::string> kGoods = {"Vite",    "Bullone", "Dado",    "Rondella", "Staffa", "Cerniera",
                                         "Maniglia", "Tassello", "Chiodo", "Molla",    "Perno",  "Guarnizione"};
const std::vector<std::string> kFinishes = {"zincata", "inox", "ottone", "nera", "bianca", "cromata"};

}  // namespace

// Shifts the year to start in March, so a leap day is the last day of its year and the month
// formula needs no leap-year table. Counting in 400-year eras, whose day count repeats exactly,
// keeps negative years right. CivilFromDays reverses this.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // For March (m = 3) the shifted month is 0 and doy is d - 1. For January it is 10, and (153 * 10
  // + 2) / 5 = 306, the days from March 1 to January 1.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Splits the count into an era and a day of the era, then into a year of the era and a day of that
// March-based year.
void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Removes the era's leap days from doe before dividing by 365, so the last day of a leap year
  // still falls in its own year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Converts days to a date, then splits minutes since midnight into hours and minutes; the seconds
// are always "00". For example, minutes 75 gives hour 1, minute 15.
std::string Timestamp(int64_t days, int minutes) {
  int y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  return Digits(y, 4) + Digits(m, 2) + Digits(d, 2) + Digits(minutes / 60, 2) + Digits(minutes % 60, 2) + "00";
}

// Draws from random in a fixed sequence: agent names; then, per customer, name, city, category,
// zone and agent; then, per product, line, good, finish and size. Changing that order changes
// every later code.
Codes MakeCodes(const GeneratorOptions& o, Random& random) {
  Codes c;
  const std::vector<std::string> zones = {"NOR", "CEN", "SUD", "EST", "OVE", "ISO"};
  const std::vector<std::string> zone_names = {"Nord", "Centro", "Sud", "Nord-est", "Nord-ovest", "Isole"};
  for (int i = 0; i < o.zones; ++i) {
    // The first six zones have fixed codes and names; further zones are numbered from their index.
    c.zones.push_back(i < 6 ? zones[i] : "Z" + Digits(i, 2));
    c.zone_names.push_back(i < 6 ? zone_names[i] : "Zona " + Digits(i, 2));
  }
  for (int i = 1; i <= o.agents; ++i) {
    c.agents.push_back("A" + Digits(i, 3));
    // Every draw its own statement: the operands of + are evaluated in no fixed order.
    const std::string surname = random.Pick(kSurnames);
    c.agent_names.push_back(surname + " " + random.Pick(kFirstNames));
  }
  // Each line's goods cost the business between 55 and 74 percent of their price.
  const int cost_percent[] = {62, 58, 70, 66, 55, 74};
  // Creates six lines, LA to LF, each paired with its cost percent by position.
  for (char a = 'A'; a <= 'F'; ++a) {
    c.lines.push_back(std::string("L") + a);
    c.line_names.push_back(std::string("Linea ") + a);
    c.line_cost_percent.push_back(cost_percent[a - 'A']);
  }
  for (int i = 1; i <= o.customers; ++i) {
    Customer k;
    k.code = "C" + Digits(i, 5);
    const std::string surname = random.Pick(kSurnames);
    k.name = surname + " " + random.Pick(kForms);
    const auto& city = random.Pick(kCities);
    k.city = city.first;
    k.province = city.second;
    k.category = random.Pick(kCategories);
    k.zone = static_cast<int>(random.Below(static_cast<int64_t>(c.zones.size())));
    // An agent of the customer's zone (agent i works in zone i modulo the zones); a zone that no
    // agent covers (more zones than agents) gives its customer to the drawn agent's own zone.
    const int64_t zones = static_cast<int64_t>(c.zones.size());
    const int64_t agents = static_cast<int64_t>(c.agents.size());
    const int64_t drawn = random.Below(agents);
    // Counts the agents whose index equals the zone modulo the zones. With 10 agents and 6 zones,
    // zone 1 gives (10 - 1 + 5) / 6 = 2 (agents 1 and 7), and zone 4 gives 1 (agent 4 alone).
    const int64_t of_zone = zones > 0 && k.zone < agents ? (agents - k.zone + zones - 1) / zones : 0;
    if (of_zone > 0) {
      // Maps the draw onto one of the zone's agents: with 2 of them, drawn 5 gives 5 % 2 = 1,
      // which is agent 1 + 6 = 7.
      k.agent = static_cast<int>(k.zone + zones * (drawn % of_zone));
    } else if (zones > 0) {
      // With 3 agents and 6 zones, a customer drawn in zone 4 takes the drawn agent and that
      // agent's zone, drawn % 6.
      k.agent = static_cast<int>(drawn);
      k.zone = static_cast<int>(drawn % zones);
    }
    c.customers.push_back(k);
  }
  for (int i = 1; i <= o.products; ++i) {
    Product p;
    p.line = static_cast<int>(random.Below(static_cast<int64_t>(c.lines.size())));
    p.code = c.lines[p.line] + Digits(i, 6);
    const std::string good = random.Pick(kGoods);
    const std::string finish = random.Pick(kFinishes);
    // The size ranges from 2 to 41 mm.
    p.name = good + " " + finish + " " + std::to_string(2 + random.Below(40)) + " mm";
    // The list price comes from the product's number alone (0.20 to 49.99), so that the draws of
    // the codes and descriptions stay as they were.
    Random price(0x5052455A5A4Full ^ static_cast<uint64_t>(i));
    // Below(4980) gives 0 to 4979, so the price is 20 to 4999 in hundredths.
    p.price = 20 + price.Below(4980);
    c.products.push_back(p);
  }
  return c;
}

// Writes descriptions under sales keys 7 (zone), 8 (agent), 9 (customer), 10 (product) and 11
// (line), and order keys 5, 3 and 4. put shares s: after the first failure, every later put is
// skipped without drawing its time, and that failure is returned.
Status WriteDescriptions(Store& store, const Codes& c, Random& random) {
  // Change times spread over the first half of 2024, so that an update "since" a date in the
  // middle brings only part of them.
  const int64_t first_day = DaysFromCivil(2024, 1, 1);
  // Each time is one of the 181 days from first_day onward, at a minute of the day from 0 to 1439.
  auto when = [&] { return Timestamp(first_day + random.Below(181), static_cast<int>(random.Below(24 * 60))); };
  Status s = Status::Ok();
  auto put = [&](const std::string& system, int key, const std::string& code, int prog, const std::string& status,
                 const std::string& text) {
    if (s) s = store.PutDescription(DescriptionRow{system, key, code, prog, status, text, when()});
  };
  const std::string sales = sample::kSales, orders = sample::kOrders;
  for (std::size_t i = 0; i < c.zones.size(); ++i) {
    put(sales, 7, c.zones[i], 1, " ", c.zone_names[i]);
    put(sales, 7, c.zones[i], 2, " ", "Area " + c.zone_names[i]);
  }
  for (std::size_t i = 0; i < c.agents.size(); ++i) {
    for (const std::string& system : {sales, orders}) {
      const int key = system == sales ? 8 : 5;
      put(system, key, c.agents[i], 1, " ", c.agent_names[i]);
      // Agent i is given the name of zone i modulo the zones, the zone MakeCodes assigns it.
      put(system, key, c.agents[i], 2, " ", c.zone_names[i % c.zone_names.size()]);
    }
  }
  for (const auto& k : c.customers) {
    for (const std::string& system : {sales, orders}) {
      const int key = system == sales ? 9 : 3;
      put(system, key, k.code, 1, " ", k.name);
      // The street is drawn again for each system, so a customer's sales and order addresses can
      // differ.
      const std::string street = "Via " + random.Pick(kSurnames);
      put(system, key, k.code, 2, " ", street + " " + std::to_string(1 + random.Below(200)));
      put(system, key, k.code, 3, " ", k.city);
      put(system, key, k.code, 4, " ", k.province);
      // The category name is chosen by position in kCategories; any code other than GD or DE takes
      // the third name.
      put(system, key, k.code, 5, " ", kCategoryNames[k.category == "GD" ? 0 : k.category == "DE" ? 1 : 2]);
      // Only sales customers whose code ends in 7 get the extra progressive 16.
      if (system == sales && k.code.back() == '7') put(system, key, k.code, 16, " ", "Cliente da ricontattare");
    }
  }
  // A former customer, with no sales in the sample: its description deleted (status "A" on the
  // first progressive), as the server hands out a code removed from the registry. Its time is
  // fixed, so that the draws of every other row stay as they were.
  for (const std::string& system : {sales, orders}) {
    // The former customer's time is 90 days after first_day at minute 0; MakeCodes numbers
    // customers from 1.
    if (s) s = store.PutDescription(DescriptionRow{system, system == sales ? 9 : 3, "C00000", 1, "A", "Cliente cessato",
                                                    Timestamp(first_day + 90, 0)});
  }
  for (const auto& p : c.products) {
    for (const std::string& system : {sales, orders}) {
      const int key = system == sales ? 10 : 4;
      put(system, key, p.code, 1, " ", p.name);
      put(system, key, p.code, 2, " ", c.line_names[p.line]);
      put(system, key, p.code, 3, " ", "PZ");
    }
  }
  // Lines are described only in sales, under key 11.
  for (std::size_t i = 0; i < c.lines.size(); ++i) put(sales, 11, c.lines[i], 1, " ", c.line_names[i]);
  return s;
}

// Creates both tables, then writes sales_rows sales followed by a quarter as many orders, through
// one prepared insert per table.
Status WriteSalesData(Store& store, const Codes& c, const GeneratorOptions& o, Random& random) {
  // One table per system: the keys of kind K, A and D as text columns, then one number per value
  // slot, the shape the data-set download hands out.
  auto& cn = store.connection();
  // DATI_VENDITE has 13 key and 6 value columns (19), and DATI_ORDINI has 8 and 3 (11), matching
  // the placeholders of the two inserts.
  Status s = cn.Execute(
      "CREATE TABLE DATI_VENDITE (K_001 TEXT, K_002 TEXT, K_003 TEXT, K_004 TEXT, K_005 TEXT, K_006 TEXT,"
      " K_007 TEXT, K_008 TEXT, K_009 TEXT, K_010 TEXT, K_011 TEXT, K_012 TEXT, K_014 TEXT,"
      " V_001_1 DECIMAL(17,3), V_001_2 DECIMAL(17,3), V_002_1 DECIMAL(17,3), V_002_2 DECIMAL(17,3), V_002_3 DECIMAL(17,3), V_003_1 DECIMAL(17,3));"
      "CREATE TABLE DATI_ORDINI (K_001 TEXT, K_002 TEXT, K_003 TEXT, K_004 TEXT, K_005 TEXT, K_006 TEXT,"
      " K_008 TEXT, K_009 TEXT, V_001_1 DECIMAL(17,3), V_001_2 DECIMAL(17,3), V_002_1 DECIMAL(17,3))");
  if (!s) return s;
  std::unique_ptr<data::Statement> sales, orders;
  s = cn.Prepare("INSERT INTO DATI_VENDITE VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", &sales);
  s = s ? cn.Prepare("INSERT INTO DATI_ORDINI VALUES (?,?,?,?,?,?,?,?,?,?,?)", &orders) : s;
  const int64_t first_day = DaysFromCivil(2023, 1, 1);
  // days spans the two first days, so first_day + Below(days) covers every day from the first up
  // to, but not including, the second.
  const int64_t days = DaysFromCivil(2025, 1, 1) - first_day;
  // With 100000 sales, 25000 orders follow, and every row from sales_rows onward is an order.
  const int64_t order_rows = o.sales_rows / 4;
  for (int64_t row = 0; s && row < o.sales_rows + order_rows; ++row) {
    // Rows go in transactions of 20000, begun at each multiple of 20000 and committed on the row
    // before the next multiple or on the very last row.
    if (row % 20000 == 0) s = store.Begin();
    const bool is_sale = row < o.sales_rows;
    const int64_t day = first_day + random.Below(days);
    int y;
    unsigned m, d;
    CivilFromDays(day, &y, &m, &d);
    // doy counts from 0, so the first seven days of a year form week 1 (doy / 7 + 1).
    const int doy = static_cast<int>(day - DaysFromCivil(y, 1, 1));
    const std::string year = Digits(y, 4);
    const std::string month = year + Digits(m, 2);
    const std::string date = month + Digits(d, 2);
    // The quarter is (m - 1) / 3 + 1, so month 11 gives 4.
    const std::string quarter = year + Digits((m - 1) / 3 + 1, 1);
    const Customer& k = c.customers[static_cast<std::size_t>(random.Below(static_cast<int64_t>(c.customers.size())))];
    const Product& p = c.products[static_cast<std::size_t>(random.Below(static_cast<int64_t>(c.products.size())))];
    const int64_t quantity = 1 + random.Below(100);
    // The unit price runs from 1.00 to 99.99 and the discount from 0 to 19 percent of gross.
    const double price = static_cast<double>(100 + random.Below(9900)) / 100.0;
    const double gross = static_cast<double>(quantity) * price;
    const double discount = static_cast<double>(random.Below(20)) * gross / 100.0;
    std::vector<data::Value> v;
    if (is_sale) {
      // A braced list evaluates its elements left to right, so the Below(3) draw keeps its place
      // among the draws. The fortnight is (m - 1) * 2 plus 1 or 2, so day 20 of month 3 gives 6.
      v = {year, month, date, quarter, year + Digits(doy / 7 + 1, 2), year + Digits(m <= 6 ? 1 : 2, 1),
           c.zones[k.zone], c.agents[k.agent], k.code, p.code, c.lines[p.line], k.category,
           year + Digits((m - 1) * 2 + (d > 15 ? 2 : 1), 2),
           static_cast<double>(quantity), static_cast<double>(random.Below(3)), gross, discount, gross - discount,
           gross * 0.6};
    } else {
      // The status is E when Below(4) returns 1 to 3, three draws in four, and A otherwise; the
      // second value is drawn from 0 to quantity.
      v = {year, month, k.code, p.code, c.agents[k.agent], date, std::string(random.Below(4) ? "E" : "A"), quarter,
           static_cast<double>(quantity), static_cast<double>(random.Below(quantity + 1)), gross};
    }
    data::Statement& st = is_sale ? *sales : *orders;
    for (std::size_t i = 0; s && i < v.size(); ++i) s = st.Bind(static_cast<int>(i + 1), Importo(v[i]));
    s = s ? st.Run() : s;
    if (s && (row % 20000 == 19999 || row + 1 == o.sales_rows + order_rows)) s = store.Commit();
  }
  return s;
}

}  // namespace kyx::dataserver::detail
