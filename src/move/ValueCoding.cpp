#include "move/ValueCoding.h"

#include <cstdint>
#include <cstring>

#include "dataset/Errors.h"

namespace tarlic {

namespace {

template <class T>
void Put(const T& v, std::string& out) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
T Take(std::string_view& in) {
  if (in.size() < sizeof(T)) throw Error("A row kept in the temporary file is cut short");
  T v;
  std::memcpy(&v, in.data(), sizeof v);
  in.remove_prefix(sizeof v);
  return v;
}

// Field by field: a calendar conversion per value would cost more than the rest of the row.
void PutDate(const Date& d, std::string& out) {
  Put(d.year, out);
  Put(d.month, out);
  Put(d.day, out);
}

void PutTime(const Time& t, std::string& out) {
  Put(t.hour, out);
  Put(t.minute, out);
  Put(t.second, out);
  Put(t.microsecond, out);
}

Date TakeDate(std::string_view& in) {
  Date d;
  d.year = Take<int32_t>(in);
  d.month = Take<uint8_t>(in);
  d.day = Take<uint8_t>(in);
  return d;
}

Time TakeTime(std::string_view& in) {
  Time t;
  t.hour = Take<uint8_t>(in);
  t.minute = Take<uint8_t>(in);
  t.second = Take<uint8_t>(in);
  t.microsecond = Take<uint32_t>(in);
  return t;
}

}  // namespace

void AppendValue(const Value& value, std::string& out) {
  out += static_cast<char>(value.type());
  switch (value.type()) {
    case DataType::Unknown:
      break;
    case DataType::Boolean:
      out += value.rawBool() ? '\x01' : '\0';
      break;
    case DataType::Integer:
      Put(value.rawInt(), out);
      break;
    case DataType::Float:
      Put(value.rawDouble(), out);
      break;
    case DataType::Decimal:
      Put(value.rawDecimal().unscaled, out);
      Put(value.rawDecimal().scale, out);
      break;
    case DataType::Date:
      PutDate(value.rawDate(), out);
      break;
    case DataType::Time:
      PutTime(value.rawTime(), out);
      break;
    case DataType::Timestamp:
      PutDate(value.rawTimestamp().date, out);
      PutTime(value.rawTimestamp().time, out);
      break;
    case DataType::Text:
    case DataType::Binary:
      Put(static_cast<uint64_t>(value.bytes().size()), out);
      out.append(value.bytes());
      break;
  }
}

void ReadValue(std::string_view& in, Value& value) {
  const auto type = static_cast<DataType>(Take<uint8_t>(in));
  switch (type) {
    case DataType::Unknown:
      value.clear();
      break;
    case DataType::Boolean:
      value.setBool(Take<uint8_t>(in) != 0);
      break;
    case DataType::Integer:
      value.setInt(Take<int64_t>(in));
      break;
    case DataType::Float:
      value.setDouble(Take<double>(in));
      break;
    case DataType::Decimal: {
      Decimal d;
      d.unscaled = Take<__int128>(in);
      d.scale = Take<int32_t>(in);
      value.setDecimal(d);
      break;
    }
    case DataType::Date:
      value.setDate(TakeDate(in));
      break;
    case DataType::Time:
      value.setTime(TakeTime(in));
      break;
    case DataType::Timestamp: {
      Timestamp ts;
      ts.date = TakeDate(in);
      ts.time = TakeTime(in);
      value.setTimestamp(ts);
      break;
    }
    case DataType::Text:
    case DataType::Binary: {
      const auto size = Take<uint64_t>(in);
      if (in.size() < size) throw Error("A row kept in the temporary file is cut short");
      if (type == DataType::Text)
        value.setText(in.substr(0, size));
      else
        value.setBinary(in.substr(0, size));
      in.remove_prefix(size);
      break;
    }
    default:
      throw Error("A row kept in the temporary file holds an unknown type");
  }
}

}  // namespace tarlic
