#include "move/BatchRowsSetting.h"

#include <cstdlib>
#include <string>

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

int32_t BatchRowsFromEnvironment() {
  const char* text = std::getenv("TARLIC_BATCH_ROWS");
  if (!text || !*text) return 0;
  // A batch holds its rows' parameters in memory at once: a million is far past the point
  // where a larger batch saves anything.
  constexpr int32_t kMaxRows = 1'000'000;
  const std::optional<int32_t> rows = ParseInt32(text);
  if (!rows || *rows < 0 || *rows > kMaxRows)
    throw Error("TARLIC_BATCH_ROWS must be a number of rows from 0 to 1000000, not \"" +
                std::string(text) + "\"");
  return *rows;
}

}  // namespace tarlic
