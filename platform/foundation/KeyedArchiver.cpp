#include "velto/KeyedArchiver.h"

#include "ArchiveFormat.h"

#include <QHash>

#include <plist/plist.h>

#include <cstring>

namespace velto {

using namespace archive;

struct KeyedArchiver::Impl {
    // $objects, built as plain nodes and assembled at the end; a slot holds
    // null while its record is still being written.
    std::vector<plist_t> objects;
    QHash<QString, uint64_t> stringUids;
    QHash<int64_t, uint64_t> numberUids;
    QHash<QString, uint64_t> classUids;
    QHash<const void*, uint64_t> recordUids;
    // Dictionaries of the records being written, innermost last.
    std::vector<plist_t> current;

    ~Impl()
    {
        for (plist_t node : objects)
            if (node)
                plist_free(node);
    }

    uint64_t append(plist_t node)
    {
        objects.push_back(node);
        return objects.size() - 1;
    }

    uint64_t stringUid(const QString& s)
    {
        auto it = stringUids.constFind(s);
        if (it != stringUids.constEnd())
            return *it;
        const uint64_t uid = append(plist_new_string(s.toUtf8().constData()));
        stringUids.insert(s, uid);
        return uid;
    }

    uint64_t numberUid(int64_t v)
    {
        auto it = numberUids.constFind(v);
        if (it != numberUids.constEnd())
            return *it;
        const uint64_t uid = append(plist_new_uint(static_cast<uint64_t>(v)));
        numberUids.insert(v, uid);
        return uid;
    }

    uint64_t classUid(const QString& name, std::initializer_list<const char*> supers)
    {
        auto it = classUids.constFind(name);
        if (it != classUids.constEnd())
            return *it;
        plist_t desc = plist_new_dict();
        plist_dict_set_item(desc, kClassName, plist_new_string(name.toUtf8().constData()));
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(name.toUtf8().constData()));
        for (const char* s : supers)
            plist_array_append_item(classes, plist_new_string(s));
        plist_dict_set_item(desc, kClasses, classes);
        const uint64_t uid = append(desc);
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
        const uint64_t uid = append(nullptr);
        recordUids.insert(record, uid);
        plist_t dict = plist_new_dict();
        current.push_back(dict);
        record->encodeWithCoder(coder);
        current.pop_back();
        plist_dict_set_item(dict, kClass, plist_new_uid(classUid(record->archiveClassName(), {kRootClass})));
        objects[uid] = dict;
        return uid;
    }

    uint64_t numberListUid(const std::vector<int32_t>& list)
    {
        const uint64_t uid = append(nullptr);
        plist_t dict = plist_new_dict();
        plist_t refs = plist_new_array();
        for (int32_t v : list)
            plist_array_append_item(refs, plist_new_uid(numberUid(v)));
        plist_dict_set_item(dict, kArrayObjects, refs);
        plist_dict_set_item(dict, kClass, plist_new_uid(arrayClassUid()));
        objects[uid] = dict;
        return uid;
    }

    uint64_t recordListUid(const std::vector<const KeyedArchivable*>& list, KeyedArchiver& coder)
    {
        const uint64_t uid = append(nullptr);
        plist_t refs = plist_new_array();
        for (const KeyedArchivable* record : list)
            plist_array_append_item(refs, plist_new_uid(recordUid(record, coder)));
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, kArrayObjects, refs);
        plist_dict_set_item(dict, kClass, plist_new_uid(arrayClassUid()));
        objects[uid] = dict;
        return uid;
    }

    void set(const char* key, plist_t value)
    {
        if (current.empty()) {
            // Encode calls only make sense inside encodeWithCoder().
            plist_free(value);
            return;
        }
        plist_dict_set_item(current.back(), key, value);
    }
};

KeyedArchiver::KeyedArchiver() : d(std::make_unique<Impl>())
{
    d->append(plist_new_string(kNull));
}

KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeInt(int32_t value, const char* key)
{
    d->set(key, plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

void KeyedArchiver::encodeInt32(int32_t value, const char* key)
{
    encodeInt(value, key);
}

void KeyedArchiver::encodeString(const QString& value, const char* key)
{
    d->set(key, plist_new_uid(value.isNull() ? 0 : d->stringUid(value)));
}

void KeyedArchiver::encodeNumberList(const std::vector<int32_t>* list, const char* key)
{
    d->set(key, plist_new_uid(list ? d->numberListUid(*list) : 0));
}

void KeyedArchiver::encodeObjectList(const std::vector<const KeyedArchivable*>* list, const char* key)
{
    d->set(key, plist_new_uid(list ? d->recordListUid(*list, *this) : 0));
}

QByteArray KeyedArchiver::archivedDataWithRootList(const std::vector<const KeyedArchivable*>& root,
                                                   Format format)
{
    KeyedArchiver coder;
    const uint64_t rootUid = coder.d->recordListUid(root, coder);

    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, kVersion, plist_new_uint(kVersionNumber));
    plist_dict_set_item(archive, kArchiver, plist_new_string(kArchiverName));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, kRoot, plist_new_uid(rootUid));
    plist_dict_set_item(archive, kTop, top);
    plist_t objects = plist_new_array();
    for (plist_t& node : coder.d->objects) {
        plist_array_append_item(objects, node);
        node = nullptr; // now owned by the archive
    }
    plist_dict_set_item(archive, kObjects, objects);

    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(archive, &out, &length);
    else
        plist_to_xml(archive, &out, &length);
    plist_free(archive);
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

} // namespace velto
