// The huge sample: the sales and orders systems of the sample at the size of a real business
// (99,999 customers, 500,000 products), with about two million description rows and a data set
// of two million rows, for the benchmarks of a big information system. Its layouts are the
// sample's: "Prodotti per linea" lists every product sold, over 400,000 rows.
//
// Each code carries fewer descriptions than in the smaller sizes (the full set would be four
// million rows): a customer its name, city and province in both systems, a product its name and
// line in the sales system and its name in the orders system. The first user's filters take in
// every customer and every zone, so that what that user downloads and elaborates is a whole year.
// Customer codes have five digits: 99,999 customers. Product codes have six: at scale 2
// (ScaleOptions) the huge sample has 999,999 products, the most they can number, with four
// million sales rows and data-set rows, and its 99,999 customers.
#include "tools/dataserver/generator.h"
#include "tools/dataserver/generator_detail.h"

namespace kyx::dataserver {

namespace detail {

Status WidenFirstUser(Store& store) {
  const std::string user = "UTENTE = '" + std::string(sample::kUser) + "'";
  Status s = store.connection().Execute("UPDATE FILTRI_UTENTE SET VALORE = 'C00001;C99999' WHERE " + user +
                                        " AND KEY = 9 AND OPER = 'R'");
  // The zones filter becomes the marker row every other key has.
  return s ? store.connection().Execute("UPDATE FILTRI_UTENTE SET OPER = '=', VALORE = '*' WHERE " + user +
                                        " AND KEY = 7")
           : s;
}

Status WriteHugeDescriptions(Store& store, const Codes& c, Random& random) {
  const int64_t first_day = DaysFromCivil(2024, 1, 1);
  Status s = Status::Ok();
  auto put = [&](const std::string& system, int key, const std::string& code, int prog, const std::string& status,
                 const std::string& text) {
    const std::string when = Timestamp(first_day + random.Below(181), static_cast<int>(random.Below(24 * 60)));
    if (s) s = store.PutDescription(DescriptionRow{system, key, code, prog, status, text, when});
  };
  const std::string sales = sample::kSales, orders = sample::kOrders;
  for (std::size_t i = 0; i < c.zones.size(); ++i) put(sales, 7, c.zones[i], 1, " ", c.zone_names[i]);
  for (std::size_t i = 0; i < c.agents.size(); ++i) {
    put(sales, 8, c.agents[i], 1, " ", c.agent_names[i]);
    put(orders, 5, c.agents[i], 1, " ", c.agent_names[i]);
  }
  for (const auto& k : c.customers) {
    for (const std::string& system : {sales, orders}) {
      const int key = system == sales ? 9 : 3;
      put(system, key, k.code, 1, " ", k.name);
      put(system, key, k.code, 3, " ", k.city);
      put(system, key, k.code, 4, " ", k.province);
    }
  }
  for (const auto& p : c.products) {
    put(sales, 10, p.code, 1, " ", p.name);
    put(sales, 10, p.code, 2, " ", c.line_names[p.line]);
    put(orders, 4, p.code, 1, " ", p.name);
  }
  for (std::size_t i = 0; i < c.lines.size(); ++i) put(sales, 11, c.lines[i], 1, " ", c.line_names[i]);
  return s;
}

}  // namespace detail

GeneratorOptions HugeOptions(uint64_t seed) {
  GeneratorOptions o;
  o.seed = seed;
  o.agents = 400;
  o.customers = 99999;
  o.products = 500000;
  o.sales_rows = 2000000;
  o.data_set_rows = 2000000;
  o.huge = true;
  return o;
}

}  // namespace kyx::dataserver
