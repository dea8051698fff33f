// The host's texts, and Qt's own (standard dialog buttons, the text fields'
// menus), in the user's language.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class QTranslator;

namespace velto {

// Installs the translations into the application for as long as it lives.
// The language follows the rule of the suite's strings (LocalizedStrings:
// LC_ALL, LC_MESSAGES, LANG), so that the host and its panes agree. Make it
// after the application and before the first window.
class HostTranslations {
public:
    HostTranslations();
    ~HostTranslations();
    HostTranslations(const HostTranslations &) = delete;
    HostTranslations &operator=(const HostTranslations &) = delete;

    // The language of the host's own texts ("de", "en", ...).
    QString language() const { return m_language; }
    // Qt's own texts were found in that language (Debian's
    // qt6-translations-l10n); English needs none.
    bool hasQtTranslations() const { return m_qtTranslations; }

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QString m_language;
    bool m_qtTranslations = false;
};

}  // namespace velto
