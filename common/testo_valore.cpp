/*
 * Turns a data cell into display text by choosing, from the value's kind, the matching vb
 * formatting routine, with the column's format passed through.
 */
#include "common/testo_valore.h"

#include "platform/vb/vb.h"

namespace kyx {

std::string Testo_Valore(const data::Value& Valore, const std::string& Formato) {
  switch (Valore.kind()) {
    case data::Value::Kind::Null: return "";
    case data::Value::Kind::Integer: return vb::Format(Valore.integer(), Formato);
    case data::Value::Kind::Double: return vb::Format(Valore.real(), Formato);
    // A Decimal goes through FormatThousandths, not through Format on a double.
    case data::Value::Kind::Decimal: return vb::FormatThousandths(Valore.thousandths(), Formato);
    case data::Value::Kind::Text: break;
  }
  return vb::Format(Valore.text(), Formato);
}

}  // namespace kyx
