// Firebird's triggers (PSQL, switched by their inactive flag), foreign keys and generators,
// for the embedded engine and the server alike.
#include <string>

#include "CatalogHooks.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class FirebirdHooks : public CatalogHooks {
 public:
  // Gives one statement whose body contains a semicolon, so it must reach the server whole and not
  // be split there. The unquoted trigger name is folded to upper case by Firebird, while the
  // quoted literal keeps its case: for cat_t the catalogue holds CAT_T but the log row holds
  // cat_t.
  std::vector<std::string> LoggingTrigger(std::string_view trigger, std::string_view table,
                                          std::string_view when,
                                          std::string_view log) const override {
    const std::string name(trigger);
    return {"create trigger " + name + " for " + std::string(table) + " active " +
            std::string(when) + " as begin insert into " + std::string(log) + " (NAME) values ('" +
            name + "'); end"};
  }

  std::string TriggerCatalog(std::string_view table) const override {
    // The catalogue stores unquoted names in upper case, so the table name is folded before it is
    // compared. A null system flag counts as 0, which keeps user triggers in the result.
    return "select RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
           "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE from RDB$TRIGGERS where "
           "RDB$RELATION_NAME = '" +
           UpperCase(table) + "' and coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by RDB$TRIGGER_NAME";
  }

  // One row per column pair, with the key's index (its name where it was given one, and
  // its direction).
  std::string ForeignKeyCatalog() const override {
    // The key's own index (i) names the referenced key's index (ito), which leads to the parent
    // table. Matching segment positions pairs the columns: FK_C_P2 gives ZCOL with K1, then ACOL
    // with K2; without that condition it would give four rows. Generated index names are blanked,
    // since they can change when a key is re-created.
    return "select rc.RDB$CONSTRAINT_NAME, rc.RDB$RELATION_NAME, sf.RDB$FIELD_POSITION, "
           "sf.RDB$FIELD_NAME, ito.RDB$RELATION_NAME, st.RDB$FIELD_NAME, "
           "refc.RDB$CONST_NAME_UQ, refc.RDB$UPDATE_RULE, refc.RDB$DELETE_RULE, "
           "coalesce(i.RDB$INDEX_TYPE, 0), "
           "case when i.RDB$INDEX_NAME starting with 'RDB$' then '' else i.RDB$INDEX_NAME end "
           "from RDB$RELATION_CONSTRAINTS rc "
           "join RDB$REF_CONSTRAINTS refc on refc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
           "join RDB$INDICES i on i.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
           "join RDB$INDICES ito on ito.RDB$INDEX_NAME = i.RDB$FOREIGN_KEY "
           "join RDB$INDEX_SEGMENTS sf on sf.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
           "join RDB$INDEX_SEGMENTS st on st.RDB$INDEX_NAME = ito.RDB$INDEX_NAME "
           "and st.RDB$FIELD_POSITION = sf.RDB$FIELD_POSITION "
           "order by rc.RDB$CONSTRAINT_NAME, sf.RDB$FIELD_POSITION";
  }

  std::string TableInLog(const TestDatabase&, std::string_view table) const override {
    return UpperCase(table);
  }

  std::string CreateGenerator(std::string_view name) const override {
    return "create generator " + std::string(name);
  }
  std::string SetGenerator(std::string_view name, int64_t value) const override {
    // The next draw adds 1 first, so setting 41 makes NextValue return 42.
    return "set generator " + std::string(name) + " to " + std::to_string(value);
  }
  std::string NextValue(std::string_view name) const override {
    // RDB$DATABASE holds exactly one row, so each run draws a single value.
    return "select next value for " + std::string(name) + " from RDB$DATABASE";
  }
};

}  // namespace

const CatalogHooks& FirebirdCatalog() {
  // Lives until the program ends, so backends can hand out its address.
  static const FirebirdHooks hooks;
  return hooks;
}

}  // namespace tarlic::test
