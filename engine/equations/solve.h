// The strategies that solve an equation in one unknown, step by step.
#pragma once

namespace quillo {}  // namespace quillo
