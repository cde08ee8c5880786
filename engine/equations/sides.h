// Moving terms between the two sides of an equation, and applying one
// operation to both sides.
#pragma once

namespace quillo {}  // namespace quillo
