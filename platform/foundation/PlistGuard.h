#pragma once

#include <cstddef>
#include <cstdint>

namespace velto {

/// Checks property-list data before libplist parses it: libplist parses
/// binary containers and frees any tree recursively, so a small hostile file
/// with deep nesting would overflow the stack; and its binary reader builds a
/// separate node for every reference to an object, so a small file whose
/// objects are referenced many times would expand into a huge tree.
class PlistGuard {
public:
    PlistGuard() = delete;

    struct BinaryLimits {
        /// Containers nested in one another.
        int maxDepth = 0;
        /// Nodes libplist builds, counting a shared object once per reference.
        uint32_t maxNodes = 0;
        /// Bytes of texts, keys and data libplist copies into those nodes.
        uint32_t maxPayload = 0;
    };

    /// Walks the binary object graph without recursion; accepts only
    /// well-formed offsets, references within the object table, no cycles,
    /// and a tree within `limits`. Each object is walked once, and the walk
    /// stops as soon as a limit is passed.
    static bool binaryWithinLimits(const unsigned char *data, size_t size, const BinaryLimits &limits);

    /// Accepts XML whose array and dict elements nest at most `maxDepth`
    /// deep. Comments, CDATA sections and processing instructions are
    /// skipped; anything it cannot follow counts as too deep. (XML has no
    /// references between elements, so its tree cannot expand.)
    static bool xmlWithinLimits(const char *data, size_t size, int maxDepth);
};

}  // namespace velto
