// Which prepared inserts may be loaded through COPY: only the plain form, where COPY does
// exactly what the insert does. Anything else (a default, an expression, ON CONFLICT,
// RETURNING, a missing column list) must take the general path.
#include <gtest/gtest.h>

#include "drivers/postgres/PostgresCopy.h"

namespace tarlic::driver::postgres {
namespace {

TEST(CopyCommandTest, PlainInsertsBecomeCopies) {
  struct Case {
    const char* sql;
    const char* copy;
  } cases[] = {
      // The mover's own form.
      {"insert into BENCH\r\n(ID,NAME,AMOUNT)\r\nvalues\r\n(?,?,?)",
       "copy BENCH (ID, NAME, AMOUNT) from stdin (format binary)"},
      {"INSERT INTO public.t (a) VALUES (?);", "copy public.t (a) from stdin (format binary)"},
      {"insert into \"My \"\"odd\"\" Table\" (\"Col.1\", b$2) values ( ? , ? )  ",
       "copy \"My \"\"odd\"\" Table\" (\"Col.1\", b$2) from stdin (format binary)"},
      {"insert into \"s\" . t(x)values(?)", "copy \"s\" . t (x) from stdin (format binary)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(CopyCommandForInsert(c.sql), c.copy);
  }
}

TEST(CopyCommandTest, EverythingElseIsLeftToThePipeline) {
  const char* cases[] = {
      "insert into t values (?, ?)",               // no column list
      "insert into t (a, b) values (?, default)",  // a default
      "insert into t (a, b) values (?, ? + 1)",    // an expression
      "insert into t (a, b) values (?, now())",    //
      "insert into t (a, b) values (?)",           // fewer values than columns
      "insert into t (a) values (?, ?)",           // more values than columns
      "insert into t (a) values (?), (?)",         // several rows
      "insert into t (a) values (?) on conflict do nothing",
      "insert into t (a) values (?) returning a",
      "insert into t (a) overriding system value values (?)",
      "insert into t (a) select ?",
      "insert into t (a) values (?) -- a comment",
      "insert /* a hint */ into t (a) values (?)",
      "insert into t (a) values (?); delete from t",
      "insertinto t (a) values (?)",
      "update t set a = ?",
      "with x as (select 1) insert into t (a) values (?)",
      "insert into \"t (a) values (?)",  // an unterminated quoted name
      "",
  };
  for (const char* sql : cases) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(CopyCommandForInsert(sql), "");
  }
}

}  // namespace
}  // namespace tarlic::driver::postgres
