#pragma once

#include <QString>

namespace velto {

/// Localized texts looked up by bundle, table and key.
///
/// A bundle is a set of strings tables shipped inside a program, plug-in or
/// library as Qt translation files compiled into its Qt resources:
///
///     :/velto/l10n/<bundle>/<table>_<language>.qm
///
/// Each table is a Qt .ts file named `<table>_<language>.ts` with one context
/// named after the table; each message's source text is the key and its
/// translation the text shown. The CMake function
/// `velto_add_localized_strings(<target> BUNDLE <bundle> TS_FILES ...)`
/// (defined by platform/foundation) compiles such files into a target; the
/// resources register themselves when the binary is loaded, so a front end
/// needs no call to make its bundle known. Example for the status application:
///
///     velto_add_localized_strings(VeltoStatus BUNDLE veltoStatus
///         TS_FILES l10n/VeltoStatus_en.ts l10n/VeltoStatus_de.ts)
///     ...
///     LocalizedStrings::lookup("veltoStatus", "VeltoStatus", "TitleStr", "default");
///
/// The language comes from the user's locale, the first set of LC_ALL,
/// LC_MESSAGES and LANG ("de_DE.UTF-8" tries de_DE, then de). English ("en")
/// is the development language: a key missing from the user's language is
/// taken from the English table, and only when no table has it the fallback
/// is returned. The "C" and "POSIX" locales read English.
///
/// Thread-safe; loaded tables are cached for the life of the process.
class LocalizedStrings {
public:
    LocalizedStrings() = delete;

    /// The text of `key` in `table` of `bundle`, or `fallback` when no table
    /// of the bundle has the key (or the bundle is not present at all).
    static QString lookup(const QString &bundle, const QString &table, const QString &key, const QString &fallback);

    /// The languages tried for the current locale, most wanted first,
    /// always ending with "en" (e.g. "de_DE", "de", "en").
    static QStringList languages();
};

}  // namespace velto
