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
      Put(value.rawDate().toDays(), out);
      break;
    case DataType::Time:
      Put(value.rawTime().toMicros(), out);
      break;
    case DataType::Timestamp:
      Put(value.rawTimestamp().date.toDays(), out);
      Put(value.rawTimestamp().time.toMicros(), out);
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
      value.setDate(Date::fromDays(Take<int64_t>(in)));
      break;
    case DataType::Time:
      value.setTime(Time::fromMicros(Take<int64_t>(in)));
      break;
    case DataType::Timestamp: {
      Timestamp ts;
      ts.date = Date::fromDays(Take<int64_t>(in));
      ts.time = Time::fromMicros(Take<int64_t>(in));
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
