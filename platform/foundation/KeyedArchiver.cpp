#include "velto/KeyedArchiver.h"

#include "ArchiveFormat.h"
#include "BinaryPlistWriter.h"

#include <QHash>

#include <plist/plist.h>

#include <cstring>

namespace velto {

using namespace archive;

// The archive is written straight into a binary property list; a libplist
// tree of it cost far more than the encoding itself (one allocation per
// node, then a serialiser that hashes every node).
struct KeyedArchiver::Impl {
    using Ref = BinaryPlistWriter::Ref;

    BinaryPlistWriter plist;
    // $objects: the object of each UID; a slot is filled in once its record
    // is written.
    std::vector<Ref> objects;
    QHash<QString, uint64_t> stringUids;
    QHash<int64_t, uint64_t> numberUids;
    QHash<QString, uint64_t> classUids;
    QHash<const void*, uint64_t> recordUids;
    // Key/value pairs of the records being written, innermost record last;
    // `frames` holds where each record's pairs begin.
    std::vector<std::pair<Ref, Ref>> pairs;
    std::vector<size_t> frames;

    uint64_t append(Ref object)
    {
        objects.push_back(object);
        return objects.size() - 1;
    }

    uint64_t stringUid(const QString& s)
    {
        auto it = stringUids.constFind(s);
        if (it != stringUids.constEnd())
            return *it;
        const uint64_t uid = append(plist.text(s));
        stringUids.insert(s, uid);
        return uid;
    }

    uint64_t numberUid(int64_t v)
    {
        auto it = numberUids.constFind(v);
        if (it != numberUids.constEnd())
            return *it;
        const uint64_t uid = append(plist.integer(v));
        numberUids.insert(v, uid);
        return uid;
    }

    uint64_t classUid(const QString& name, std::initializer_list<const char*> supers)
    {
        auto it = classUids.constFind(name);
        if (it != classUids.constEnd())
            return *it;
        const Ref nameRef = plist.text(name);
        std::vector<Ref> classes{nameRef};
        for (const char* s : supers)
            classes.push_back(plist.key(s));
        const std::pair<Ref, Ref> desc[] = {
            {plist.key(kClassName), nameRef},
            {plist.key(kClasses), plist.array(classes.data(), classes.size())},
        };
        const uint64_t uid = append(plist.dict(desc, std::size(desc)));
        classUids.insert(name, uid);
        return uid;
    }

    uint64_t arrayClassUid()
    {
        return classUid(QString::fromLatin1(kMutableArray), {kArray, kRootClass});
    }

    uint64_t recordUid(const KeyedArchivable* record, KeyedArchiver& coder)
    {
        auto it = recordUids.constFind(record);
        if (it != recordUids.constEnd())
            return *it;
        // Reserve the slot first so the record precedes what it refers to,
        // and so a record reached again while it is written is referenced.
        const uint64_t uid = append(0);
        recordUids.insert(record, uid);
        const size_t start = pairs.size();
        frames.push_back(start);
        record->encodeWithCoder(coder);
        set(kClass, plist.uid(classUid(record->archiveClassName(), {kRootClass})));
        frames.pop_back();
        objects[uid] = plist.dict(pairs.data() + start, pairs.size() - start);
        pairs.resize(start);
        return uid;
    }

    // A mutable array object: {NS.objects: [...], $class: ...}.
    Ref arrayObject(const std::vector<Ref>& items)
    {
        const Ref itemsRef = plist.array(items.data(), items.size());
        const std::pair<Ref, Ref> fields[] = {
            {plist.key(kArrayObjects), itemsRef},
            {plist.key(kClass), plist.uid(arrayClassUid())},
        };
        return plist.dict(fields, std::size(fields));
    }

    uint64_t numberListUid(const std::vector<int32_t>& list)
    {
        const uint64_t uid = append(0);
        std::vector<Ref> refs;
        refs.reserve(list.size());
        for (int32_t v : list)
            refs.push_back(plist.uid(numberUid(v)));
        objects[uid] = arrayObject(refs);
        return uid;
    }

    uint64_t recordListUid(const std::vector<const KeyedArchivable*>& list, KeyedArchiver& coder)
    {
        const uint64_t uid = append(0);
        std::vector<Ref> refs;
        refs.reserve(list.size());
        for (const KeyedArchivable* record : list)
            refs.push_back(plist.uid(recordUid(record, coder)));
        objects[uid] = arrayObject(refs);
        return uid;
    }

    void set(const char* key, Ref value)
    {
        // Encode calls only make sense inside encodeWithCoder().
        if (frames.empty())
            return;
        const Ref keyRef = plist.key(key);
        // A key encoded twice keeps its place and takes the later value.
        for (size_t i = frames.back(); i < pairs.size(); ++i) {
            if (pairs[i].first == keyRef) {
                pairs[i].second = value;
                return;
            }
        }
        pairs.emplace_back(keyRef, value);
    }
};

KeyedArchiver::KeyedArchiver() : d(std::make_unique<Impl>())
{
    d->append(d->plist.key(kNull));
}

KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeInt(int32_t value, const char* key)
{
    d->set(key, d->plist.integer(value));
}

void KeyedArchiver::encodeInt32(int32_t value, const char* key)
{
    encodeInt(value, key);
}

void KeyedArchiver::encodeString(const QString& value, const char* key)
{
    d->set(key, d->plist.uid(value.isNull() ? 0 : d->stringUid(value)));
}

void KeyedArchiver::encodeNumberList(const std::vector<int32_t>* list, const char* key)
{
    d->set(key, d->plist.uid(list ? d->numberListUid(*list) : 0));
}

void KeyedArchiver::encodeObjectList(const std::vector<const KeyedArchivable*>* list, const char* key)
{
    d->set(key, d->plist.uid(list ? d->recordListUid(*list, *this) : 0));
}

QByteArray KeyedArchiver::archivedDataWithRootList(const std::vector<const KeyedArchivable*>& root,
                                                   Format format)
{
    KeyedArchiver coder;
    Impl& d = *coder.d;
    const uint64_t rootUid = d.recordListUid(root, coder);

    BinaryPlistWriter& plist = d.plist;
    const std::pair<Impl::Ref, Impl::Ref> top[] = {{plist.key(kRoot), plist.uid(rootUid)}};
    const std::pair<Impl::Ref, Impl::Ref> archive[] = {
        {plist.key(kVersion), plist.integer(kVersionNumber)},
        {plist.key(kArchiver), plist.key(kArchiverName)},
        {plist.key(kTop), plist.dict(top, std::size(top))},
        {plist.key(kObjects), plist.array(d.objects.data(), d.objects.size())},
    };
    QByteArray binary = plist.serialize(plist.dict(archive, std::size(archive)));
    if (format == Format::Binary)
        return binary;

    // The XML form is rare (tests, inspection): let libplist render the
    // same property list.
    plist_t tree = nullptr;
    plist_from_bin(binary.constData(), static_cast<uint32_t>(binary.size()), &tree);
    // The archive holds key bytes.
    explicit_bzero(binary.data(), static_cast<size_t>(binary.size()));
    char* out = nullptr;
    uint32_t length = 0;
    if (tree) {
        plist_to_xml(tree, &out, &length);
        plist_free(tree);
    }
    QByteArray data(out, out ? static_cast<qsizetype>(length) : 0);
    if (out) {
        explicit_bzero(out, length);
        plist_to_xml_free(out);
    }
    return data;
}

} // namespace velto
