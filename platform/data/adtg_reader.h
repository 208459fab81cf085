#pragma once
// Reads a TableGram (adtg_format.md) from bytes in memory into fields and rows, whole or a row at
// a time as it goes.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/data/field.h"
#include "platform/data/status.h"
#include "platform/data/value.h"

namespace kyx::data {

// True when the bytes begin with a TableGram header.
bool IsAdtg(std::string_view bytes);

// Reads a whole TableGram. Anything it cannot read (truncated, a bad length or count, an unknown
// token or type, bytes after the end) gives kNotRecordsetFile with a description of what was
// wrong and where; `fields` and `rows` are then left empty. Memory stays bounded by the input.
Status ReadAdtg(std::string_view bytes, std::vector<FieldInfo>* fields, std::vector<std::vector<Value>>* rows);

// What a reading hands on as it goes: the fields once all are known (before the first row), then
// each row of the recordset in order, with its pending change applied (a row deleted while the
// recordset was open is not handed on), and how far the reading has got: `at` of `total` bytes.
struct ReadSink {
  std::function<void(std::vector<FieldInfo>& fields)> fields;
  std::function<void(std::vector<Value>& row, size_t at, size_t total)> row;
};
// Reads a TableGram handing on its fields and rows as they are read, so that no list of all its
// rows is built. The same checks as above; on an error the caller drops what it was handed.
Status ReadAdtg(std::string_view bytes, const ReadSink& sink);

// Runs a reading that hands on its rows (`read` with a sink) and keeps all it hands on in `fields`
// and `rows`, left empty when the reading fails.
Status ReadWhole(const std::function<Status(const ReadSink&)>& read, std::vector<FieldInfo>* fields,
                 std::vector<std::vector<Value>>* rows);

}  // namespace kyx::data
