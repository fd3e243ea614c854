// What Oracle and MS SQL Server switch off stays in the run's recovery file, as the
// statement that switches it on again, until it is on again: a run that dies in between
// leaves the DBA what to run.
#include <gtest/gtest.h>

#include <filesystem>

#include "CatalogFixture.h"

namespace tarlic::test {
namespace {

class RecoveryTest : public CatalogTest {
 protected:
  // The statements the file holds, without its comment lines; none when there is no file.
  std::string Kept() const {
    const std::string& path = switched_.Recovery.Path();
    if (path.empty() || !std::filesystem::exists(path)) return "(no file)";
    std::string kept;
    for (const std::string& line : SplitLines(ReadFileBytes(path)))
      if (!line.empty() && line.rfind("--", 0) != 0) kept += line + "\n";
    return kept;
  }
  static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
  }
  void FindsOrders() { oracle_->Answer(OneColumn("TABLE_NAME", {{TextValue("ORDERS")}})); }
};

TEST_F(RecoveryTest, KeptWhileOffAndGoneWhenBack) {
  TMoveUnit& oracle = Oracle(1);
  TMoveUnit& mssql = MSSQL(2);
  FindsOrders();
  oracle.SwitchConstraint(Off(1), "fk_orders", false);
  oracle.SwitchTrigger(Off(1), "SCOTT.ord bi", "SCOTT.ORDERS", false);
  mssql.SwitchTrigger(Off(2), "tr]x", "Order Details", false);
  EXPECT_EQ(Kept(),
            "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable;\n"
            "alter trigger SCOTT.\"ord bi\" enable;\n"
            "ALTER TABLE [Order Details] ENABLE TRIGGER [tr]]x];\n");
  EXPECT_EQ(std::filesystem::path(switched_.Recovery.Path()).parent_path(), recoveryDir_.path());

  oracle.SwitchTrigger(Off(1), "SCOTT.ord bi", "SCOTT.ORDERS", true);
  EXPECT_EQ(Kept(),
            "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable;\n"
            "ALTER TABLE [Order Details] ENABLE TRIGGER [tr]]x];\n");
  FindsOrders();
  oracle.SwitchConstraint(Off(1), "FK_Orders", true);
  mssql.SwitchTrigger(Off(2), "tr]x", "Order Details", true);
  EXPECT_EQ(Kept(), "(no file)");
  EXPECT_TRUE(switched_.Recovery.Empty());
}

TEST_F(RecoveryTest, KeptBeforeTheServerIsAsked) {
  // A file that cannot be written stops the switching before anything is switched off.
  ScopedEnv nowhere("TARLIC_RECOVERY_DIR", (recoveryDir_.path() / "no" / "such").string());
  TMoveUnit& oracle = Oracle();
  FindsOrders();
  EXPECT_NE(Message([&] { oracle.SwitchConstraint(Off(1), "FK_ORDERS", false); }), "(no error)");
  EXPECT_NE(Message([&] { oracle.SwitchTrigger(Off(1), "SCOTT.T_BI", "SCOTT.T", false); }),
            "(no error)");
  // Only the constraint's lookup reached the server.
  EXPECT_EQ(oracle_->PreparedSql(),
            Texts{"select TABLE_NAME from SYS.ALL_CONSTRAINTS where Owner = User and "
                  "CONSTRAINT_NAME = 'FK_ORDERS'"});
  EXPECT_TRUE(Off(1).Constraints.empty());
}

TEST_F(RecoveryTest, FollowsWhatTheServerDid) {
  TMoveUnit& oracle = Oracle();
  // Refused off: it is still on, nothing to keep.
  oracle_->Answer(ScriptedAnswer::Fails("ORA-04080: trigger does not exist"));
  EXPECT_NE(Message([&] { oracle.SwitchTrigger(Off(1), "SCOTT.T_BI", "SCOTT.T", false); }),
            "(no error)");
  EXPECT_EQ(Kept(), "(no file)");

  // Refused on: it is still off, the statement stays.
  FindsOrders();
  oracle.SwitchConstraint(Off(1), "FK_ORDERS", false);
  FindsOrders();
  oracle_->Answer(ScriptedAnswer::Fails("ORA-02298: parent keys not found"));
  EXPECT_NE(Message([&] { oracle.SwitchConstraint(Off(1), "FK_ORDERS", true); }), "(no error)");
  EXPECT_EQ(Kept(), "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable;\n");

  // Switched off again and refused: it was off before, so it still is.
  FindsOrders();
  oracle_->Answer(ScriptedAnswer::Fails("ORA-00054: resource busy"));
  EXPECT_NE(Message([&] { oracle.SwitchConstraint(Off(1), "FK_ORDERS", false); }), "(no error)");
  EXPECT_EQ(Kept(), "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable;\n");

  // Off twice, on once: the server holds it once, so one entry that goes.
  FindsOrders();
  oracle.SwitchConstraint(Off(1), "FK_ORDERS", false);
  EXPECT_EQ(Kept(), "ALTER TABLE ORDERS MODIFY CONSTRAINT FK_ORDERS enable;\n");
  FindsOrders();
  oracle.SwitchConstraint(Off(1), "FK_ORDERS", true);
  EXPECT_EQ(Kept(), "(no file)");
}

TEST_F(RecoveryTest, EachSlotKeepsItsOwn) {
  // Two databases with a trigger of the same name: switching one on keeps the other.
  TMoveUnit& first = Oracle(1);
  TMoveUnit& second = Oracle(2);
  first.SwitchTrigger(Off(1), "SCOTT.T_BI", "SCOTT.T", false);
  second.SwitchTrigger(Off(2), "SCOTT.T_BI", "SCOTT.T", false);
  first.SwitchTrigger(Off(1), "SCOTT.T_BI", "SCOTT.T", true);
  EXPECT_EQ(Kept(), "alter trigger SCOTT.T_BI enable;\n");
  second.SwitchTrigger(Off(2), "SCOTT.T_BI", "SCOTT.T", true);
  EXPECT_EQ(Kept(), "(no file)");
}

}  // namespace
}  // namespace tarlic::test
