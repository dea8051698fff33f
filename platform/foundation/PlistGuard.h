#pragma once

#include <cstddef>

namespace velto {

/// Checks property-list data before libplist parses it: libplist parses
/// binary containers and frees any tree recursively, so a small hostile file
/// with deep nesting would overflow the stack.
class PlistGuard {
public:
    PlistGuard() = delete;

    /// Walks the binary object graph without recursion; accepts only
    /// well-formed offsets, references within the object table, no cycles and
    /// nesting of at most `maxDepth` containers.
    static bool binaryWithinLimits(const unsigned char* data, size_t size, int maxDepth);

    /// Accepts XML whose array and dict elements nest at most `maxDepth`
    /// deep. Comments, CDATA sections and processing instructions are
    /// skipped; anything it cannot follow counts as too deep.
    static bool xmlWithinLimits(const char* data, size_t size, int maxDepth);
};

} // namespace velto
