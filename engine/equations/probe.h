// The check of a solution against the equation the computation started from.
#pragma once

namespace quillo {}  // namespace quillo
