/*
 * Holds the fixed key and class names of a keyed archive, so that every writer spells the
 * archive's top-level keys, its null object, its class records and its array class chain the same
 * way.
 */
#pragma once

#include <cstdint>

// Names fixed by the keyed-archive format.
namespace velto::archive {

inline constexpr const char *kArchiver = "$archiver";
inline constexpr const char *kArchiverName = "NSKeyedArchiver";
inline constexpr const char *kVersion = "$version";
inline constexpr uint64_t kVersionNumber = 100000;
inline constexpr const char *kTop = "$top";
inline constexpr const char *kRoot = "root";
inline constexpr const char *kObjects = "$objects";
inline constexpr const char *kNull = "$null";
inline constexpr const char *kClass = "$class";
inline constexpr const char *kClassName = "$classname";
inline constexpr const char *kClasses = "$classes";
inline constexpr const char *kArrayObjects = "NS.objects";
inline constexpr const char *kStringValue = "NS.string";
inline constexpr const char *kXmlUid = "CF$UID";
// A list is written with this class and, after it, kArray and kRootClass as its superclasses.
inline constexpr const char *kMutableArray = "NSMutableArray";
inline constexpr const char *kArray = "NSArray";
inline constexpr const char *kRootClass = "NSObject";

}  // namespace velto::archive
