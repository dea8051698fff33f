#include "PlistGuard.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace velto {
namespace {

constexpr size_t kHeaderSize = 8;   // "bplist00"
constexpr size_t kTrailerSize = 32;

uint64_t readBigEndian(const unsigned char* p, size_t n)
{
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

struct Container {
    size_t refsAt = 0;   // offset of the first reference
    uint64_t refCount = 0;
};

class Graph {
public:
    Graph(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    bool readTrailer()
    {
        if (m_size < kHeaderSize + kTrailerSize || std::memcmp(m_data, "bplist", 6) != 0)
            return false;
        const unsigned char* t = m_data + m_size - kTrailerSize;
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
        m_table = static_cast<size_t>(table);
        return true;
    }

    uint64_t count() const { return m_count; }
    uint64_t top() const { return m_top; }

    // False when the object's offset or extent is outside the object area.
    bool container(uint64_t index, Container& out, bool& isContainer) const
    {
        const uint64_t offset = readBigEndian(m_data + m_table + index * m_offsetSize, m_offsetSize);
        if (offset < kHeaderSize || offset >= m_table)
            return false;
        size_t pos = static_cast<size_t>(offset);
        const unsigned char marker = m_data[pos++];
        const unsigned type = marker >> 4;
        isContainer = type == 0xA || type == 0xC || type == 0xD;
        if (!isContainer)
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
        if (type == 0xD) {
            if (n > UINT64_MAX / 2)
                return false;
            n *= 2;
        }
        if (n > (m_table - pos) / m_refSize)
            return false;
        out.refsAt = pos;
        out.refCount = n;
        return true;
    }

    uint64_t ref(const Container& c, uint64_t i) const
    {
        return readBigEndian(m_data + c.refsAt + i * m_refSize, m_refSize);
    }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_table = 0;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    uint64_t m_count = 0;
    uint64_t m_top = 0;
};

enum Mark : uint8_t { Unvisited, OnPath, Done };

} // namespace

bool PlistGuard::binaryWithinLimits(const unsigned char* data, size_t size, int maxDepth)
{
    Graph graph(data, size);
    if (!graph.readTrailer())
        return false;

    // chain[i]: the longest chain of nested containers starting at object i
    // (0 for a scalar), known once the object is Done; a shared subgraph is
    // therefore walked once.
    std::vector<Mark> mark(graph.count(), Unvisited);
    std::vector<int> chain(graph.count(), 0);

    struct Frame {
        uint64_t index;
        Container c;
        uint64_t next;
        int deepestChild;
    };
    std::vector<Frame> path;

    auto enter = [&](uint64_t index) -> bool {
        Container c;
        bool isContainer = false;
        if (!graph.container(index, c, isContainer))
            return false;
        if (!isContainer) {
            mark[index] = Done;
            return true;
        }
        if (static_cast<int>(path.size()) >= maxDepth)
            return false;
        mark[index] = OnPath;
        path.push_back({index, c, 0, 0});
        return true;
    };

    if (!enter(graph.top()))
        return false;
    while (!path.empty()) {
        Frame& f = path.back();
        if (f.next == f.c.refCount) {
            mark[f.index] = Done;
            const int length = f.deepestChild + 1;
            chain[f.index] = length;
            path.pop_back();
            if (!path.empty() && path.back().deepestChild < length)
                path.back().deepestChild = length;
            continue;
        }
        const uint64_t child = graph.ref(f.c, f.next++);
        if (child >= graph.count())
            return false;
        switch (mark[child]) {
        case OnPath:
            return false; // cycle
        case Done:
            if (static_cast<int>(path.size()) + chain[child] > maxDepth)
                return false;
            if (f.deepestChild < chain[child])
                f.deepestChild = chain[child];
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

bool startsWith(const char* p, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// Position after `terminator` searched from p, or null.
const char* skipPast(const char* p, const char* end, const char* terminator)
{
    const size_t n = std::strlen(terminator);
    for (; static_cast<size_t>(end - p) >= n; ++p)
        if (std::memcmp(p, terminator, n) == 0)
            return p + n;
    return nullptr;
}

bool isNameEnd(const char* p, const char* end)
{
    return p == end || *p == '>' || *p == '/' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
}

} // namespace

bool PlistGuard::xmlWithinLimits(const char* data, size_t size, int maxDepth)
{
    const char* p = data;
    const char* const end = data + size;
    int depth = 0;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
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
            const char* name = p + (closing ? 2 : 1);
            const bool container = (startsWith(name, end, "array") && isNameEnd(name + 5, end))
                || (startsWith(name, end, "dict") && isNameEnd(name + 4, end));
            const char* close = static_cast<const char*>(std::memchr(name, '>', static_cast<size_t>(end - name)));
            if (!close)
                return true; // unterminated tag: the parser rejects it
            if (container) {
                if (closing)
                    --depth;
                else if (close[-1] != '/' && ++depth > maxDepth)
                    return false;
            }
            p = close + 1;
        }
        if (!p)
            return true; // unterminated section: the parser rejects it
    }
    return true;
}

} // namespace velto
