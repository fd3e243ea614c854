// The Russian messages the tool writes to the log, in one place. They are the tool's
// interface as much as its statements are: DBAs' scripts and log readers match on these
// exact texts, so a change of one byte here is a change of behaviour.
#pragma once

#include <string>
#include <string_view>

namespace tarlic::messages {

// A connection number outside the slots a statement can name.
inline std::string WrongConnectionNumber(int n) {
  return "Неверный номер подключения \"" + std::to_string(n) + "\"";
}
// A connection that could not be opened; the string comes with its passwords masked.
inline std::string CannotOpenConnection(std::string_view maskedConnectString) {
  return "Не возможно открыть соединение \"" + std::string(maskedConnectString) + "\"";
}
// A connect string whose protocol no driver serves.
inline std::string UnknownProtocol(std::string_view protocol) {
  return "Не верный zdbc протокол \"" + std::string(protocol) + "\"";
}
// A server kind that no dialect serves.
inline std::string UnknownServerKind(int kind) {
  return "Не известный тип БД " + std::to_string(kind);
}

// Test statements.
inline constexpr const char* kCannotRunQuery = "Невозможно выполнить запрос";
inline constexpr const char* kExpressionsNotSupported = "Выражения не поддерживаются";

// The mover's setup.
inline constexpr const char* kNoSourceDataSet = "Набор-источник не установлен";
inline constexpr const char* kNoDestinationDataSet = "Набор-приемник не установлен";
inline constexpr const char* kNoDestinationKeyFields =
    "Ключевые поля для набора-приемника не заданы";
// A key field of the destination that no source field is mapped to.
inline std::string KeyFieldWithoutPair(std::string_view field) {
  return "Ключевое поле " + std::string(field) + " не имеет пары";
}

// Constraint switching.
inline std::string ConstraintNotFound(std::string_view name) {
  return "Ограничение \"" + std::string(name) + "\" не найдено в БД";
}
inline std::string ConstraintNotSwitchedOff(std::string_view name) {
  return "Ограничение \"" + std::string(name) + "\" не было отключено в этом сеансе";
}

}  // namespace tarlic::messages
