#pragma once

// Hand-made binary property lists for tests of hostile input: shapes our
// writer never produces, such as one object referenced by many others, or
// references one byte wide in a large file.

#include <QByteArray>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velto::test {

class PlistBuilder {
public:
    using Ref = uint32_t;

    /// References take `refSize` bytes (1, 2 or 4); offsets take 4.
    explicit PlistBuilder(unsigned refSize = 4) : m_refSize(refSize) { }

    Ref text(const std::string &ascii) { return add(marker(0x5, ascii.size()) + ascii); }
    Ref integer(uint32_t v) { return add(std::string(1, '\x12') + bigEndian(v, 4)); }
    Ref uid(uint32_t v) { return add(std::string(1, '\x83') + bigEndian(v, 4)); }

    Ref array(const std::vector<Ref> &items)
    {
        std::string o = marker(0xA, items.size());
        for (Ref r : items)
            o += bigEndian(r, m_refSize);
        return add(std::move(o));
    }

    /// `count` references to one object.
    Ref repeated(Ref item, size_t count) { return add(marker(0xA, count) + repeat(bigEndian(item, m_refSize), count)); }

    Ref dict(const std::vector<std::pair<Ref, Ref>> &pairs)
    {
        std::string keys, values;
        for (const auto &[k, v] : pairs) {
            keys += bigEndian(k, m_refSize);
            values += bigEndian(v, m_refSize);
        }
        return add(marker(0xD, pairs.size()) + keys + values);
    }

    QByteArray data(Ref top) const
    {
        std::string out = "bplist00";
        std::vector<uint32_t> offsets;
        for (const std::string &o : m_objects) {
            offsets.push_back(static_cast<uint32_t>(out.size()));
            out += o;
        }
        const uint64_t table = out.size();
        for (uint32_t offset : offsets)
            out += bigEndian(offset, 4);
        out += std::string(6, '\0');
        out += char(4);
        out += char(m_refSize);
        out += bigEndian(m_objects.size(), 8) + bigEndian(top, 8) + bigEndian(table, 8);
        return QByteArray::fromStdString(out);
    }

    /// A keyed archive whose root list holds `rootRefs` references to one
    /// record of `className` that has no values, with `extra` objects after
    /// it in "$objects" (reached by nothing the archive decodes).
    QByteArray keyedArchive(const char *className, size_t rootRefs, const std::vector<Ref> &extra = {})
    {
        const Ref objectsKey = text("NS.objects"), classKey = text("$class"), nameKey = text("$classname");
        const Ref rootList = dict({{objectsKey, repeated(uid(3), rootRefs)}, {classKey, uid(2)}});
        const Ref arrayClass = dict({{nameKey, text("NSMutableArray")}});
        const Ref record = dict({{classKey, uid(4)}});
        const Ref recordClass = dict({{nameKey, text(className)}});
        std::vector<Ref> objects{text("$null"), rootList, arrayClass, record, recordClass};
        objects.insert(objects.end(), extra.begin(), extra.end());
        const Ref top = dict({{text("$archiver"), text("NSKeyedArchiver")},
                              {text("$version"), integer(100000)},
                              {text("$top"), dict({{text("root"), uid(1)}})},
                              {text("$objects"), array(objects)}});
        return data(top);
    }

private:
    Ref add(std::string object)
    {
        m_objects.push_back(std::move(object));
        return static_cast<Ref>(m_objects.size() - 1);
    }

    static std::string bigEndian(uint64_t v, unsigned width)
    {
        std::string s;
        for (unsigned i = width; i-- > 0;)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    }

    static std::string marker(unsigned type, size_t count)
    {
        if (count < 15)
            return std::string(1, static_cast<char>((type << 4) | count));
        return std::string(1, static_cast<char>((type << 4) | 0xF)) + '\x12' + bigEndian(count, 4);
    }

    static std::string repeat(const std::string &s, size_t count)
    {
        std::string out;
        out.reserve(s.size() * count);
        for (size_t i = 0; i < count; ++i)
            out += s;
        return out;
    }

    unsigned m_refSize;
    std::vector<std::string> m_objects;
};

}  // namespace velto::test
