// How many rows a move sends per batched execute, taken from the environment: a tuning knob
// for benchmarks and for servers whose limits call for smaller batches, not part of a
// script. TARLIC_BATCH_ROWS=1 is the row-by-row path; N > 1 batches of N rows; unset, empty
// or 0 the destination driver's own default.
#pragma once

#include <cstdint>

namespace tarlic {

// Raises when the variable holds anything but a whole number from 0 to 1,000,000.
int32_t BatchRowsFromEnvironment();

}  // namespace tarlic
