/*
 * Sets or unsets TARLIC_BATCH_ROWS before each call and expects the reader to return a row count
 * or to throw an Error naming the variable, with unset, empty and "0" all giving 0 and 1000000 as
 * the largest count taken.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "dataset/Errors.h"
#include "move/BatchRowsSetting.h"

namespace tarlic {
namespace {

TEST(BatchRowsSetting, TakesAWholeNumberOfRowsAndRefusesAnythingElse) {
  struct Case {
    const char* text;             // null: the variable is not set
    std::optional<int32_t> rows;  // none: refused
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"0", 0},
      {"1", 1},
      {"256", 256},
      {"1000000", 1000000},
      {"1000001", std::nullopt},
      {"-1", std::nullopt},
      {"abc", std::nullopt},
      {"12x", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.text)
      setenv("TARLIC_BATCH_ROWS", c.text, 1);
    else
      unsetenv("TARLIC_BATCH_ROWS");
    const std::string label = c.text ? c.text : "(unset)";
    if (c.rows) {
      EXPECT_EQ(BatchRowsFromEnvironment(), *c.rows) << label;
    } else {
      try {
        // ADD_FAILURE records the failure without throwing, so a value wrongly taken does not
        // reach the catch.
        BatchRowsFromEnvironment();
        ADD_FAILURE() << label << " was taken";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("TARLIC_BATCH_ROWS"), std::string::npos) << label;
      }
    }
  }
  // The environment belongs to the whole process, so a value left here would reach later tests.
  unsetenv("TARLIC_BATCH_ROWS");
}

}  // namespace
}  // namespace tarlic
