#pragma once

#include "velto/WEPKey.h"

#include <QValidator>

/// Limits what can be typed into the WEP key entry field: never longer than
/// the display length of the key form being entered, and only hexadecimal
/// digits for the hexadecimal forms. It does not insist on the full length;
/// the properties sheet checks that when the user confirms.
///
/// Installed on a QLineEdit, every edit passes validate(): an edit it refuses
/// (Invalid) is not applied and the field keeps its previous text.
class WepKeyFormatter final : public QValidator {
    Q_OBJECT
public:
    explicit WepKeyFormatter(QObject *parent = nullptr);

    WepKeyDisplayType format() const { return m_eFormat; }
    /// Stored as given; values outside the enumeration fall back to the
    /// "other" limits of WEPKey (10 characters of any kind).
    void setFormat(WepKeyDisplayType format) { m_eFormat = format; }

    /// The acceptance rule, on the text's 8-bit (Latin-1) form; characters
    /// outside Latin-1 count as one byte that is never a hexadecimal digit.
    bool isPartialStringValid(const QString &text) const;

    /// The field's value is its text: a string value shows as itself, any
    /// other value as nothing.
    static QString stringForObjectValue(const QVariant &value);

    State validate(QString &input, int &pos) const override;

private:
    WepKeyDisplayType m_eFormat = WepKeyLenHex40;
};
