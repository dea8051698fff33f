/*
 * Picks the host's translation and Qt's own for the languages LocalizedStrings reports, in that
 * order of preference. Each list is tried on its own and its first file that loads is installed,
 * so the two may settle on different languages. The translators are kept in the object, and the
 * host's language is read from its own translator.
 */
#include "HostTranslations.h"

#include <velto/LocalizedStrings.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velto {

namespace {

// The first of `files` that loads, installed; null when none does.
std::unique_ptr<QTranslator> installFirst(const QStringList &files)
{
    // A translator whose file does not load is dropped before the next file is tried.
    for (const QString &file : files) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(file)) {
            QCoreApplication::installTranslator(translator.get());
            return translator;
        }
    }
    return nullptr;
}

}  // namespace

HostTranslations::HostTranslations()
{
    const QStringList languages = LocalizedStrings::languages();
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList own;
    QStringList qt;
    for (const QString &language : languages) {
        // The host's files come from the compiled-in resources, Qt's from Qt's translations
        // folder.
        own << QStringLiteral(":/velto/l10n/VeltoPrefs/VeltoPrefs_%1.qm").arg(language);
        qt << QStringLiteral("%1/qtbase_%2.qm").arg(qtFolder, language);
    }
    if (auto translator = installFirst(own)) {
        m_language = translator->language();
        m_translators.push_back(std::move(translator));
    }
    if (auto translator = installFirst(qt)) {
        m_qtTranslations = true;
        m_translators.push_back(std::move(translator));
    }
}

// The translators leave the application as they go.
HostTranslations::~HostTranslations() = default;

}  // namespace velto
