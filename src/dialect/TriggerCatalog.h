// A trigger as a server's trigger catalogue lists it, and the filling of the templates that
// switch one trigger on or off. The catalogue queries and the templates themselves are the
// server's dialect's (dialect/Dialect.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialect/TriggerKinds.h"

namespace tarlic {

// Kind of a trigger that belongs to none of the nine kinds (a Firebird trigger on several
// events, an unreadable type): no kind set ever holds it.
inline constexpr uint8_t kNoTriggerKind = 255;

// One trigger found in the catalogue, with its names as the catalogue gives them (on Oracle
// qualified by the owner: OWNER.TABLE, OWNER.TRIGGER).
struct TTriggerDesc {
  uint8_t Kind = kNoTriggerKind;
  std::string TableName;
  std::string TriggerName;
};

// Fills a switching template with the trigger and the table: argument 0 is the trigger
// name, argument 1 the table name ("%s" takes the next argument, "%1:s" argument 1).
std::string FormatTriggerSQL(std::string_view format, std::string_view trigger,
                             std::string_view table);

}  // namespace tarlic
