#include "WepKeyFormatter.h"

WepKeyFormatter::WepKeyFormatter(QObject *parent) : QValidator(parent)
{
}

bool WepKeyFormatter::isPartialStringValid(const QString &text) const
{
    const QByteArray bytes = text.toLatin1();  // unmappable characters become '?'
    if (bytes.size() > WEPKey::numDisplayCharsForType(m_eFormat))
        return false;
    if (m_eFormat != WepKeyLenHex40 && m_eFormat != WepKeyLenHex104)
        return true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

QString WepKeyFormatter::stringForObjectValue(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return QString();
}

QValidator::State WepKeyFormatter::validate(QString &input, int &) const
{
    // Intermediate, not Acceptable, for short texts would make QLineEdit
    // hold back its editingFinished signal; the exact length is the sheet's
    // business, so every text the rule lets through counts as acceptable.
    return isPartialStringValid(input) ? Acceptable : Invalid;
}
