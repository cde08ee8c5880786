// The strategies that split an equation into the branches of its solutions.
#pragma once

namespace quillo {}  // namespace quillo
