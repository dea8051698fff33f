/*
 * Builds a binary property list in two steps: each constructor call appends a small Object record
 * (kind, count, value) and returns its index as its Ref, while texts and container references go
 * to side vectors. serialize() first sums each object's size to find every offset, then allocates
 * the output once and writes, in order, the magic, the objects in creation order, the offset table
 * and the 32-byte trailer. Integers and UIDs are cached per value so that each distinct value
 * yields a single object.
 */
#include "BinaryPlistWriter.h"

#include <cstring>
#include <limits>

namespace velto {
namespace {

// Marks a cache slot that has no object yet.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr char kMagic[] = "bplist00";
constexpr size_t kMagicSize = 8;
constexpr size_t kTrailerSize = 32;

// Bytes of the smallest of the 1, 2, 4 and 8 byte forms that holds v.
unsigned widthOf(uint64_t v)
{
    // For example, 300 takes 2 bytes; a negative integer cast to uint64_t is above 0xFFFFFFFF and
    // takes 8.
    if (v <= 0xFF)
        return 1;
    if (v <= 0xFFFF)
        return 2;
    if (v <= 0xFFFFFFFF)
        return 4;
    return 8;
}

// Turns a width of 1, 2, 4 or 8 into the exponent 0 to 3 that the integer marker's low nibble
// holds; any other width gives 3.
unsigned log2Of(unsigned width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// A write cursor with no bounds checks: serialize() sizes the buffer beforehand, so the writes
// must add up to exactly that total.
class Out {
public:
    explicit Out(char* p) : m_p(reinterpret_cast<unsigned char*>(p)) {}

    void byte(unsigned v) { *m_p++ = static_cast<unsigned char>(v); }

    void bigEndian(uint64_t v, unsigned width)
    {
        for (unsigned i = width; i-- > 0;)
            *m_p++ = static_cast<unsigned char>(v >> (8 * i));
    }

    // A marker with its count in the low nibble, or followed by an integer
    // object when the count does not fit.
    void marker(unsigned type, uint64_t count)
    {
        // With 14 ASCII characters this writes the single byte 0x5E; with 20 it writes 0x5F, then
        // the integer 0x10 0x14.
        if (count < 15) {
            byte((type << 4) | static_cast<unsigned>(count));
            return;
        }
        byte((type << 4) | 0xF);
        const unsigned w = widthOf(count);
        byte(0x10 | log2Of(w));
        bigEndian(count, w);
    }

    unsigned char* at() const { return m_p; }

private:
    unsigned char* m_p;
};

// Must count the same bytes that Out::marker() writes, or the precomputed offsets drift from the
// data.
size_t markerSize(uint64_t count)
{
    return count < 15 ? 1 : 2 + widthOf(count);
}

} // namespace

BinaryPlistWriter::BinaryPlistWriter()
{
    // Lets integer() tell an unused slot apart from object 0.
    m_smallIntegers.fill(kNone);
}

BinaryPlistWriter::~BinaryPlistWriter() = default;

BinaryPlistWriter::Ref BinaryPlistWriter::add(Kind kind, uint32_t count, uint64_t value)
{
    m_objects.push_back({kind, count, value});
    // The index is also the object's place in the offset table, because serialize() writes objects
    // in creation order.
    return static_cast<Ref>(m_objects.size() - 1);
}

BinaryPlistWriter::Ref BinaryPlistWriter::integer(int64_t value)
{
    // Values 0 to 255 use the direct array; all others, negatives included, use the hash map.
    if (value >= 0 && value < static_cast<int64_t>(m_smallIntegers.size())) {
        Ref& ref = m_smallIntegers[static_cast<size_t>(value)];
        if (ref == kNone)
            ref = add(Kind::Integer, 0, static_cast<uint64_t>(value));
        return ref;
    }
    auto [it, inserted] = m_integers.try_emplace(value, kNone);
    if (inserted)
        it->second = add(Kind::Integer, 0, static_cast<uint64_t>(value));
    return it->second;
}

BinaryPlistWriter::Ref BinaryPlistWriter::uid(uint64_t value)
{
    // Grows the cache to value + 1 slots, so the size follows the largest UID requested.
    if (value >= m_uids.size())
        m_uids.resize(static_cast<size_t>(value) + 1, kNone);
    Ref& ref = m_uids[static_cast<size_t>(value)];
    if (ref == kNone)
        ref = add(Kind::Uid, 0, value);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::key(const char* utf8)
{
    // The stored text is compared as well, so a reused buffer holding new text falls through to
    // the lookup by contents.
    auto byAddress = m_keysByAddress.find(utf8);
    if (byAddress != m_keysByAddress.end() && byAddress->second.text == utf8)
        return byAddress->second.ref;
    std::string text(utf8);
    auto [it, inserted] = m_keys.try_emplace(text, kNone);
    if (inserted)
        it->second = textObject(QString::fromUtf8(utf8));
    // Replaces any stale entry left at this address by earlier text.
    m_keysByAddress[utf8] = KeyEntry{std::move(text), it->second};
    return it->second;
}

BinaryPlistWriter::Ref BinaryPlistWriter::text(const QString& value)
{
    // The common case, no NUL and only ASCII, is used as given; otherwise the text is cut at the
    // first NUL and round-tripped through UTF-8.
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    if (nul < 0 && isAscii(value))
        return textObject(value); // shares the string's data, no copy
    QString cut = nul < 0 ? value : value.left(nul);
    return textObject(isAscii(cut) ? cut : QString::fromUtf8(cut.toUtf8()));
}

BinaryPlistWriter::Ref BinaryPlistWriter::textObject(QString value)
{
    // The count is in UTF-16 code units, which the Utf16 kind writes as 2 big-endian bytes each.
    const Kind kind = isAscii(value) ? Kind::Ascii : Kind::Utf16;
    const auto length = static_cast<uint32_t>(value.size());
    m_texts.push_back(std::move(value));
    return add(kind, length, m_texts.size() - 1);
}

BinaryPlistWriter::Ref BinaryPlistWriter::array(const Ref* items, size_t count)
{
    // The items are stored as a run in m_refs, and the object's value is where that run starts.
    const uint64_t first = m_refs.size();
    m_refs.insert(m_refs.end(), items, items + count);
    return add(Kind::Array, static_cast<uint32_t>(count), first);
}

BinaryPlistWriter::Ref BinaryPlistWriter::dict(const std::pair<Ref, Ref>* pairs, size_t count)
{
    // The format lists all keys, then all values.
    const uint64_t first = m_refs.size();
    // For the pairs (k1,v1) and (k2,v2) the run holds k1 k2 v1 v2.
    m_refs.resize(m_refs.size() + 2 * count);
    Ref* keys = m_refs.data() + first;
    Ref* values = keys + count;
    for (size_t i = 0; i < count; ++i) {
        keys[i] = pairs[i].first;
        values[i] = pairs[i].second;
    }
    return add(Kind::Dict, static_cast<uint32_t>(count), first);
}

size_t BinaryPlistWriter::objectSize(const Object& o, unsigned refSize) const
{
    switch (o.kind) {
    case Kind::Integer:
        // Negative values take the 8-byte form, which readers take as signed.
        return 1 + widthOf(o.value);
    case Kind::Uid:
        return 1 + widthOf(o.value);
    case Kind::Ascii:
        return markerSize(o.count) + o.count;
    case Kind::Utf16:
        return markerSize(o.count) + 2 * size_t{o.count};
    case Kind::Array:
        return markerSize(o.count) + size_t{o.count} * refSize;
    case Kind::Dict:
        return markerSize(o.count) + 2 * size_t{o.count} * refSize;
    }
    return 0;
}

QByteArray BinaryPlistWriter::serialize(Ref top) const
{
    const size_t count = m_objects.size();
    // Wide enough for the largest index, count - 1; for example, 300 objects give index 299 and
    // 2-byte references.
    const unsigned refSize = widthOf(count > 0 ? count - 1 : 0);

    // Sizes first, so the result is allocated once at its final size: no
    // partial copies of key bytes are left behind by reallocation.
    std::vector<uint64_t> offsets(count);
    uint64_t pos = kMagicSize;
    for (size_t i = 0; i < count; ++i) {
        offsets[i] = pos;
        pos += objectSize(m_objects[i], refSize);
    }
    const uint64_t tableAt = pos;
    // Offsets only grow, so the last one sets the width.
    const unsigned offsetSize = widthOf(count > 0 ? offsets.back() : 0);
    // The total is the magic, then the objects, then count offsets of offsetSize bytes each, then
    // the trailer.
    const uint64_t total = tableAt + count * offsetSize + kTrailerSize;

    QByteArray data(static_cast<qsizetype>(total), Qt::Uninitialized);
    std::memcpy(data.data(), kMagic, kMagicSize);
    Out out(data.data() + kMagicSize);
    for (const Object& o : m_objects) {
        switch (o.kind) {
        case Kind::Integer: {
            const unsigned w = widthOf(o.value);
            out.byte(0x10 | log2Of(w));
            out.bigEndian(o.value, w);
            break;
        }
        case Kind::Uid: {
            // Low nibble: length - 1.
            const unsigned w = widthOf(o.value);
            // For example, UID 5 is written as 0x80 0x05.
            out.byte(0x80 | (w - 1));
            out.bigEndian(o.value, w);
            break;
        }
        case Kind::Ascii:
            out.marker(0x5, o.count);
            for (QChar c : m_texts[o.value])
                out.byte(c.unicode());
            break;
        case Kind::Utf16:
            out.marker(0x6, o.count);
            for (QChar c : m_texts[o.value])
                out.bigEndian(c.unicode(), 2);
            break;
        case Kind::Array:
            out.marker(0xA, o.count);
            for (size_t i = 0; i < o.count; ++i)
                out.bigEndian(m_refs[o.value + i], refSize);
            break;
        case Kind::Dict:
            out.marker(0xD, o.count);
            for (size_t i = 0; i < 2 * size_t{o.count}; ++i)
                out.bigEndian(m_refs[o.value + i], refSize);
            break;
        }
    }
    for (uint64_t offset : offsets)
        out.bigEndian(offset, offsetSize);
    // The trailer is 6 zero bytes, the two widths, then the object count, the top index and the
    // table's offset, each as 8 big-endian bytes, 32 bytes in all.
    for (int i = 0; i < 6; ++i)
        out.byte(0);
    out.byte(offsetSize);
    out.byte(refSize);
    out.bigEndian(count, 8);
    out.bigEndian(top, 8);
    out.bigEndian(tableAt, 8);
    // Confirms that the written bytes filled the allocation exactly.
    Q_ASSERT(out.at() == reinterpret_cast<const unsigned char*>(data.constData()) + data.size());
    return data;
}

} // namespace velto
