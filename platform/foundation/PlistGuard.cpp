#include "PlistGuard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velto {
namespace {

constexpr size_t kHeaderSize = 8;  // "bplist00"
constexpr size_t kTrailerSize = 32;

uint64_t readBigEndian(const unsigned char *p, size_t n)
{
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// One object as the guard sees it: a container's references, or the bytes
// libplist copies out of a text or data object.
struct Object {
    bool isContainer = false;
    size_t refsAt = 0;  // offset of the first reference
    uint64_t refCount = 0;
    uint64_t payload = 0;
};

class Graph {
public:
    Graph(const unsigned char *data, size_t size) : m_data(data), m_size(size) { }

    bool readTrailer()
    {
        if (m_size < kHeaderSize + kTrailerSize || std::memcmp(m_data, "bplist", 6) != 0)
            return false;
        const unsigned char *t = m_data + m_size - kTrailerSize;
        m_offsetSize = t[6];
        m_refSize = t[7];
        m_count = readBigEndian(t + 8, 8);
        m_top = readBigEndian(t + 16, 8);
        const uint64_t table = readBigEndian(t + 24, 8);
        const size_t end = m_size - kTrailerSize;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return false;
        if (m_count == 0 || m_top >= m_count || table < kHeaderSize || table > end)
            return false;
        if (m_count > (end - table) / m_offsetSize)
            return false;
        // Every object starts at an offset of its own, so there are no more
        // objects than bytes before the table (this also bounds the guard's
        // own bookkeeping).
        if (m_count > table - kHeaderSize)
            return false;
        m_table = static_cast<size_t>(table);
        return true;
    }

    uint64_t count() const { return m_count; }
    uint64_t top() const { return m_top; }

    // False when the object's offset or extent is outside the object area.
    bool object(uint64_t index, Object &out) const
    {
        const uint64_t offset = readBigEndian(m_data + m_table + index * m_offsetSize, m_offsetSize);
        if (offset < kHeaderSize || offset >= m_table)
            return false;
        size_t pos = static_cast<size_t>(offset);
        const unsigned char marker = m_data[pos++];
        const unsigned type = marker >> 4;
        out = Object{};
        out.isContainer = type == 0xA || type == 0xC || type == 0xD;
        const bool sized = out.isContainer || type == 0x4 || type == 0x5 || type == 0x6;
        if (!sized)
            return true;
        uint64_t n = marker & 0x0F;
        if (n == 0x0F) {
            if (pos >= m_table)
                return false;
            const unsigned char intMarker = m_data[pos++];
            if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
                return false;
            const size_t len = size_t{1} << (intMarker & 0x0F);
            if (len > m_table - pos)
                return false;
            n = readBigEndian(m_data + pos, len);
            pos += len;
        }
        const size_t left = m_table - pos;
        switch (type) {
        case 0x4:  // data
        case 0x5:  // ASCII text
            if (n > left)
                return false;
            out.payload = n;
            return true;
        case 0x6:  // UTF-16 text, copied as UTF-8: at most 3 bytes a unit
            if (n > left / 2)
                return false;
            out.payload = 3 * n;
            return true;
        case 0xD:  // keys, then values
            if (n > UINT64_MAX / 2)
                return false;
            n *= 2;
            break;
        default:
            break;
        }
        if (n > left / m_refSize)
            return false;
        out.refsAt = pos;
        out.refCount = n;
        return true;
    }

    uint64_t ref(const Object &c, uint64_t i) const
    {
        return readBigEndian(m_data + c.refsAt + i * m_refSize, m_refSize);
    }

private:
    const unsigned char *m_data;
    size_t m_size;
    size_t m_table = 0;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    uint64_t m_count = 0;
    uint64_t m_top = 0;
};

enum Mark : uint8_t { Unvisited, OnPath, Done };

// What libplist builds for an object, known once it is Done: nodes and
// copied bytes (each reference builds its own copy, so a shared object
// counts once per reference to it) and the longest chain of nested
// containers starting at it (0 for a scalar). Counts never exceed the
// limits (the walk stops first), so 32 bits hold them.
struct Memo {
    uint32_t nodes = 0;
    uint32_t payload = 0;
    uint16_t chain = 0;
    Mark mark = Unvisited;
};

}  // namespace

bool PlistGuard::binaryWithinLimits(const unsigned char *data, size_t size, const BinaryLimits &limits)
{
    Graph graph(data, size);
    if (!graph.readTrailer())
        return false;
    const int maxDepth = std::min(limits.maxDepth, int{UINT16_MAX});  // chains fit a Memo

    // A shared subgraph is walked once: later references add its memo.
    std::vector<Memo> memo(graph.count());

    struct Frame {
        uint64_t index;
        Object c;
        uint64_t next;
        int deepestChild;
        uint64_t nodes;  // so far: the container and its children walked
        uint64_t payload;
    };
    std::vector<Frame> path;

    // Adds a finished child's totals to the container walking it. Every
    // container on the path lies inside the top object, so once one of them
    // is over a limit the whole tree is.
    auto addToParent = [&](uint64_t nodes, uint64_t payload, int chain) -> bool {
        if (path.empty())
            return nodes <= limits.maxNodes && payload <= limits.maxPayload;
        Frame &parent = path.back();
        parent.nodes += nodes;
        parent.payload += payload;
        if (parent.deepestChild < chain)
            parent.deepestChild = chain;
        return parent.nodes <= limits.maxNodes && parent.payload <= limits.maxPayload;
    };

    auto enter = [&](uint64_t index) -> bool {
        Object o;
        if (!graph.object(index, o))
            return false;
        if (!o.isContainer) {
            Memo &m = memo[index];
            m.mark = Done;
            m.nodes = 1;
            m.payload = static_cast<uint32_t>(std::min<uint64_t>(o.payload, uint64_t{limits.maxPayload} + 1));
            return addToParent(1, o.payload, 0);
        }
        if (static_cast<int>(path.size()) >= maxDepth)
            return false;
        memo[index].mark = OnPath;
        path.push_back({index, o, 0, 0, 1, 0});
        return true;
    };

    if (!enter(graph.top()))
        return false;
    while (!path.empty()) {
        Frame &f = path.back();
        if (f.next == f.c.refCount) {
            Memo &m = memo[f.index];
            m.mark = Done;
            m.chain = static_cast<uint16_t>(f.deepestChild + 1);
            m.nodes = static_cast<uint32_t>(f.nodes);
            m.payload = static_cast<uint32_t>(f.payload);
            path.pop_back();
            if (!addToParent(m.nodes, m.payload, m.chain))
                return false;
            continue;
        }
        const uint64_t child = graph.ref(f.c, f.next++);
        if (child >= graph.count())
            return false;
        const Memo &m = memo[child];
        switch (m.mark) {
        case OnPath:
            return false;  // cycle
        case Done:
            if (static_cast<int>(path.size()) + m.chain > maxDepth)
                return false;
            if (!addToParent(m.nodes, m.payload, m.chain))
                return false;
            break;
        case Unvisited:
            if (!enter(child))
                return false;
            break;
        }
    }
    return true;
}

namespace {

bool startsWith(const char *p, const char *end, const char *text)
{
    const size_t n = std::strlen(text);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// Position after `terminator` searched from p, or null.
const char *skipPast(const char *p, const char *end, const char *terminator)
{
    const size_t n = std::strlen(terminator);
    for (; static_cast<size_t>(end - p) >= n; ++p)
        if (std::memcmp(p, terminator, n) == 0)
            return p + n;
    return nullptr;
}

bool isNameEnd(const char *p, const char *end)
{
    return p == end || *p == '>' || *p == '/' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
}

}  // namespace

bool PlistGuard::xmlWithinLimits(const char *data, size_t size, int maxDepth)
{
    const char *p = data;
    const char *const end = data + size;
    int depth = 0;
    while (p < end) {
        p = static_cast<const char *>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!p)
            return true;
        if (startsWith(p, end, "<!--"))
            p = skipPast(p + 4, end, "-->");
        else if (startsWith(p, end, "<![CDATA["))
            p = skipPast(p + 9, end, "]]>");
        else if (startsWith(p, end, "<?"))
            p = skipPast(p + 2, end, "?>");
        else if (startsWith(p, end, "<!"))
            p = skipPast(p + 2, end, ">");
        else {
            const bool closing = p + 1 < end && p[1] == '/';
            const char *name = p + (closing ? 2 : 1);
            const bool container = (startsWith(name, end, "array") && isNameEnd(name + 5, end)) ||
                (startsWith(name, end, "dict") && isNameEnd(name + 4, end));
            const char *close = static_cast<const char *>(std::memchr(name, '>', static_cast<size_t>(end - name)));
            if (!close)
                return true;  // unterminated tag: the parser rejects it
            if (container) {
                if (closing)
                    --depth;
                else if (close[-1] != '/' && ++depth > maxDepth)
                    return false;
            }
            p = close + 1;
        }
        if (!p)
            return true;  // unterminated section: the parser rejects it
    }
    return true;
}

}  // namespace velto
