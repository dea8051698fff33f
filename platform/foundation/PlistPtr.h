#pragma once

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace velto {

/// Frees a libplist tree, so an early return cannot leak it.
struct PlistFree {
    void operator()(plist_t node) const
    {
        if (node)
            plist_free(node);
    }
};
/// Owns a libplist tree (its root node); plist_t is `void*`.
using PlistPtr = std::unique_ptr<void, PlistFree>;

/// What libplist hands the caller to free with free(): texts and data
/// copied out of nodes, and container iterators.
struct MallocFree {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using MallocPtr = std::unique_ptr<T, MallocFree>;

}  // namespace velto
