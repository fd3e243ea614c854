// PostgreSQL's triggers (a PL/pgSQL function each, switched by ALTER TABLE ... DISABLE
// TRIGGER), foreign keys and sequences.
#include <string>

#include "CatalogHooks.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class PostgresHooks : public CatalogHooks {
 public:
  std::vector<std::string> LoggingTrigger(std::string_view trigger, std::string_view table,
                                          std::string_view when,
                                          std::string_view log) const override {
    const std::string name(trigger);
    // A before delete trigger gives the old row back, or the delete would be skipped; an
    // after trigger's answer is not read.
    return {"create function " + name + "_LOG() returns trigger language plpgsql as $$begin " +
                "insert into " + std::string(log) + " (NAME) values ('" + name +
                "'); if TG_OP = 'DELETE' then return old; end if; return new; end$$",
            "create trigger " + name + " " + std::string(when) + " on " + std::string(table) +
                " for each row execute function " + name + "_LOG()"};
  }

  std::string TriggerCatalog(std::string_view table) const override {
    return "select tgname::text, tgenabled::text, tgtype::integer, pg_get_triggerdef(oid) "
           "from pg_trigger where not tgisinternal and tgrelid = '" +
           std::string(table) + "'::regclass order by tgname collate \"C\"";
  }

  std::string ForeignKeyCatalog() const override {
    return "select conrelid::regclass::text, conname::text, pg_get_constraintdef(oid) from "
           "pg_constraint where contype = 'f' order by conrelid::regclass::text collate \"C\", "
           "conname collate \"C\"";
  }

  std::string TableInLog(const TestDatabase&, std::string_view table) const override {
    return "public." + UpperCase(table);
  }

  std::string CreateGenerator(std::string_view name) const override {
    return "create sequence " + std::string(name);
  }
  std::string SetGenerator(std::string_view name, int64_t value) const override {
    return "select setval('" + std::string(name) + "', " + std::to_string(value) + ")";
  }
  std::string NextValue(std::string_view name) const override {
    return "select nextval('" + std::string(name) + "')";
  }
};

}  // namespace

const CatalogHooks& PostgresCatalog() {
  static const PostgresHooks hooks;
  return hooks;
}

}  // namespace tarlic::test
