// How deep a term tree may nest. Every walk of the engine (copy, equality,
// the writer, evaluation, layout …) recurses once per level, so this bound is
// what keeps all of them within the stack.
#pragma once

namespace quillo {

// Levels of a whole tree, counting the system that holds its members. The
// reader refuses deeper text; a rule result or an input line that would go
// deeper carries ERROR_TOO_DEEP instead.
inline constexpr int kMaxTermDepth = 1000;

// Steps and pages wrap a term in a few levels of their own (a system, a
// calculation sequence); a node being built leaves them this much room.
inline constexpr int kMaxBuiltDepth = kMaxTermDepth + 8;

// Members of one system: the reader refuses more, so a document never gets
// more than it could read back.
inline constexpr int kMaxSystemMembers = 100;

}  // namespace quillo
