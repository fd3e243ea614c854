// MariaDB's triggers (which cannot be disabled: the program drops and re-creates them),
// foreign keys and sequences.
#include <string>

#include "Backend.h"
#include "CatalogHooks.h"
#include "DriverRows.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class MariadbHooks : public CatalogHooks {
 public:
  std::vector<std::string> LoggingTrigger(std::string_view trigger, std::string_view table,
                                          std::string_view when,
                                          std::string_view log) const override {
    const std::string name(trigger);
    return {"create trigger " + name + " " + std::string(when) + " on " + std::string(table) +
            " for each row insert into " + std::string(log) + " (NAME) values ('" + name + "')"};
  }

  // Every column that re-creating a trigger has to bring back (CREATED aside).
  std::string TriggerCatalog(std::string_view table) const override {
    return "select TRIGGER_SCHEMA, TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_SCHEMA, "
           "EVENT_OBJECT_TABLE, ACTION_ORDER, ACTION_STATEMENT, ACTION_ORIENTATION, "
           "ACTION_TIMING, SQL_MODE, DEFINER, CHARACTER_SET_CLIENT, COLLATION_CONNECTION, "
           "DATABASE_COLLATION from information_schema.TRIGGERS where EVENT_OBJECT_SCHEMA = "
           "database() and EVENT_OBJECT_TABLE = '" +
           std::string(table) + "' order by ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER";
  }

  std::string ForeignKeyCatalog() const override {
    return "select r.TABLE_NAME, r.CONSTRAINT_NAME, r.UNIQUE_CONSTRAINT_SCHEMA, "
           "r.UNIQUE_CONSTRAINT_NAME, r.MATCH_OPTION, r.UPDATE_RULE, r.DELETE_RULE, "
           "r.REFERENCED_TABLE_NAME, k.ORDINAL_POSITION, k.POSITION_IN_UNIQUE_CONSTRAINT, "
           "k.COLUMN_NAME, k.REFERENCED_TABLE_SCHEMA, k.REFERENCED_TABLE_NAME, "
           "k.REFERENCED_COLUMN_NAME from information_schema.REFERENTIAL_CONSTRAINTS r join "
           "information_schema.KEY_COLUMN_USAGE k on k.CONSTRAINT_SCHEMA = r.CONSTRAINT_SCHEMA "
           "and k.CONSTRAINT_NAME = r.CONSTRAINT_NAME and k.TABLE_NAME = r.TABLE_NAME where "
           "r.CONSTRAINT_SCHEMA = database() order by r.TABLE_NAME, r.CONSTRAINT_NAME, "
           "k.ORDINAL_POSITION";
  }

  // The current database is the schema, written as the program quotes it.
  std::string TableInLog(const TestDatabase& db, std::string_view table) const override {
    const std::string database = QueryRows(*db.Connect(), "select database()").at(0).at(0).asText();
    return "`" + database + "`." + UpperCase(table);
  }

  // Without a cache, so that what a test reads is what the sequence stands at.
  std::string CreateGenerator(std::string_view name) const override {
    return "create sequence " + std::string(name) + " start with 1 increment by 1 nocache";
  }
  // SETVAL would not take a sequence down.
  std::string SetGenerator(std::string_view name, int64_t value) const override {
    return "alter sequence " + std::string(name) + " restart with " + std::to_string(value + 1);
  }
  std::string NextValue(std::string_view name) const override {
    return "select nextval(" + std::string(name) + ")";
  }
};

}  // namespace

const CatalogHooks& MariadbCatalog() {
  static const MariadbHooks hooks;
  return hooks;
}

}  // namespace tarlic::test
