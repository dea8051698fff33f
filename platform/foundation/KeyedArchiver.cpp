#include "velto/KeyedArchiver.h"

#include "ArchiveFormat.h"
#include "PlistPtr.h"

#include <QHash>

#include <plist/plist.h>

#include <cstring>

namespace velto {

using namespace archive;

// The archive is built as a libplist tree and written by libplist, in
// either form. A save happens when the user edits the preferred networks,
// so the tree's cost (a few milliseconds for a hundred records) is not
// worth an encoder of our own.
struct KeyedArchiver::Impl {
    // $objects, built as plain nodes and assembled at the end; a slot holds
    // null while its record is still being written.
    std::vector<PlistPtr> objects;
    QHash<QString, uint64_t> stringUids;
    QHash<int64_t, uint64_t> numberUids;
    QHash<QString, uint64_t> classUids;
    QHash<const void *, uint64_t> recordUids;
    // Dictionaries of the records being written, innermost last.
    std::vector<plist_t> current;

    uint64_t append(PlistPtr node)
    {
        objects.push_back(std::move(node));
        return objects.size() - 1;
    }

    uint64_t stringUid(const QString &s)
    {
        auto it = stringUids.constFind(s);
        if (it != stringUids.constEnd())
            return *it;
        // libplist takes a C string: a text reads back up to its first NUL,
        // with '?' for an unpaired surrogate.
        const uint64_t uid = append(PlistPtr(plist_new_string(s.toUtf8().constData())));
        stringUids.insert(s, uid);
        return uid;
    }

    uint64_t numberUid(int64_t v)
    {
        auto it = numberUids.constFind(v);
        if (it != numberUids.constEnd())
            return *it;
        const uint64_t uid = append(PlistPtr(plist_new_uint(static_cast<uint64_t>(v))));
        numberUids.insert(v, uid);
        return uid;
    }

    uint64_t classUid(const QString &name, std::initializer_list<const char *> supers)
    {
        auto it = classUids.constFind(name);
        if (it != classUids.constEnd())
            return *it;
        const QByteArray utf8 = name.toUtf8();
        PlistPtr desc(plist_new_dict());
        plist_dict_set_item(desc.get(), kClassName, plist_new_string(utf8.constData()));
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(utf8.constData()));
        for (const char *s : supers)
            plist_array_append_item(classes, plist_new_string(s));
        plist_dict_set_item(desc.get(), kClasses, classes);
        const uint64_t uid = append(std::move(desc));
        classUids.insert(name, uid);
        return uid;
    }

    uint64_t arrayClassUid() { return classUid(QString::fromLatin1(kMutableArray), {kArray, kRootClass}); }

    uint64_t recordUid(const KeyedArchivable *record, KeyedArchiver &coder)
    {
        auto it = recordUids.constFind(record);
        if (it != recordUids.constEnd())
            return *it;
        // Reserve the slot first so the record precedes what it refers to,
        // and so a record reached again while it is written is referenced.
        const uint64_t uid = append(nullptr);
        recordUids.insert(record, uid);
        PlistPtr dict(plist_new_dict());
        current.push_back(dict.get());
        record->encodeWithCoder(coder);
        current.pop_back();
        plist_dict_set_item(dict.get(), kClass, plist_new_uid(classUid(record->archiveClassName(), {kRootClass})));
        objects[uid] = std::move(dict);
        return uid;
    }

    // A mutable array object: {NS.objects: [...], $class: ...}.
    PlistPtr arrayObject(plist_t items)
    {
        PlistPtr dict(plist_new_dict());
        plist_dict_set_item(dict.get(), kArrayObjects, items);
        plist_dict_set_item(dict.get(), kClass, plist_new_uid(arrayClassUid()));
        return dict;
    }

    uint64_t numberListUid(const std::vector<int32_t> &list)
    {
        const uint64_t uid = append(nullptr);
        PlistPtr refs(plist_new_array());
        for (int32_t v : list)
            plist_array_append_item(refs.get(), plist_new_uid(numberUid(v)));
        objects[uid] = arrayObject(refs.release());
        return uid;
    }

    uint64_t recordListUid(const std::vector<const KeyedArchivable *> &list, KeyedArchiver &coder)
    {
        const uint64_t uid = append(nullptr);
        PlistPtr refs(plist_new_array());
        for (const KeyedArchivable *record : list)
            plist_array_append_item(refs.get(), plist_new_uid(recordUid(record, coder)));
        objects[uid] = arrayObject(refs.release());
        return uid;
    }

    void set(const char *key, plist_t value)
    {
        PlistPtr owned(value);
        // Encode calls only make sense inside encodeWithCoder().
        if (current.empty())
            return;
        // A key set twice keeps its place and takes the later value.
        plist_dict_set_item(current.back(), key, owned.release());
    }
};

KeyedArchiver::KeyedArchiver() : m_d(std::make_unique<Impl>())
{
    m_d->append(PlistPtr(plist_new_string(kNull)));
}

KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeInt(int32_t value, const char *key)
{
    m_d->set(key, plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

void KeyedArchiver::encodeInt32(int32_t value, const char *key)
{
    encodeInt(value, key);
}

void KeyedArchiver::encodeString(const QString &value, const char *key)
{
    m_d->set(key, plist_new_uid(value.isNull() ? 0 : m_d->stringUid(value)));
}

void KeyedArchiver::encodeNumberList(const std::vector<int32_t> *list, const char *key)
{
    m_d->set(key, plist_new_uid(list ? m_d->numberListUid(*list) : 0));
}

void KeyedArchiver::encodeObjectList(const std::vector<const KeyedArchivable *> *list, const char *key)
{
    m_d->set(key, plist_new_uid(list ? m_d->recordListUid(*list, *this) : 0));
}

QByteArray KeyedArchiver::archivedDataWithRootList(const std::vector<const KeyedArchivable *> &root, Format format)
{
    KeyedArchiver coder;
    const uint64_t rootUid = coder.m_d->recordListUid(root, coder);

    PlistPtr archive(plist_new_dict());
    plist_dict_set_item(archive.get(), kVersion, plist_new_uint(kVersionNumber));
    plist_dict_set_item(archive.get(), kArchiver, plist_new_string(kArchiverName));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, kRoot, plist_new_uid(rootUid));
    plist_dict_set_item(archive.get(), kTop, top);
    plist_t objects = plist_new_array();
    for (PlistPtr &node : coder.m_d->objects)
        plist_array_append_item(objects, node.release());  // now owned by the archive
    plist_dict_set_item(archive.get(), kObjects, objects);

    char *out = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(archive.get(), &out, &length);
    else
        plist_to_xml(archive.get(), &out, &length);
    archive.reset();
    QByteArray data(out, out ? static_cast<qsizetype>(length) : 0);
    if (out) {
        // The archive holds key bytes.
        explicit_bzero(out, length);
        if (format == Format::Binary)
            plist_to_bin_free(out);
        else
            plist_to_xml_free(out);
    }
    return data;
}

}  // namespace velto
