// The trigger catalogue of each server kind: the query that lists the enabled triggers of a
// table, the reading of one of its rows, and the statements that switch one trigger on or
// off. Only texts are made here; the slots run them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "access/zvDBAccess.h"
#include "move/TriggerKinds.h"

namespace tarlic {

class TDataSet;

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

// The query listing the enabled triggers of `tableName` whose kind is in `kinds` (all of
// them for an empty set); `owner` is used on Oracle only. Empty for a server kind without a
// trigger catalogue.
std::string TriggerCatalogSQL(TServerKind serverKind, TTriggerKinds kinds,
                              std::string_view tableName, std::string_view owner);

// Fills `desc` from the current row of `row`, an open result of TriggerCatalogSQL. False for
// a null row and for a server kind without a trigger catalogue.
bool DecodeTriggerRow(TServerKind serverKind, TDataSet* row, TTriggerDesc& desc);

// The statement templates that switch one trigger on or off: argument 0 is the trigger
// name, argument 1 the table name ("%s" takes the next argument, "%1:s" argument 1). Empty
// for a server kind without triggers.
std::string TriggerEnableSQL(TServerKind serverKind);
std::string TriggerDisableSQL(TServerKind serverKind);

// Fills a template of TriggerEnableSQL / TriggerDisableSQL with the trigger and the table.
std::string FormatTriggerSQL(std::string_view format, std::string_view trigger,
                             std::string_view table);

}  // namespace tarlic
