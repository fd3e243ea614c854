#include "dialect/TriggerCatalog.h"

#include <array>

namespace tarlic {

std::string FormatTriggerSQL(std::string_view format, std::string_view trigger,
                             std::string_view table) {
  // The templates use the indexed form "%1:s" besides "%s": an indexed item sets the
  // argument that a following "%s" takes, as in the format texts these templates come from.
  const std::array<std::string_view, 2> args = {trigger, table};
  std::string result;
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      result += c;
      ++i;
      continue;
    }
    if (format[i + 1] == '%') {
      result += '%';
      i += 2;
      continue;
    }
    size_t j = i + 1;
    size_t index = next;
    if (j + 1 < format.size() && format[j] >= '0' && format[j] <= '9' && format[j + 1] == ':') {
      index = static_cast<size_t>(format[j] - '0');
      j += 2;
    }
    if (j < format.size() && (format[j] == 's' || format[j] == 'S') && index < args.size()) {
      result += args[index];
      next = index + 1;
      i = j + 1;
    } else {
      result += c;  // not an item these templates use: kept as written
      ++i;
    }
  }
  return result;
}

}  // namespace tarlic
