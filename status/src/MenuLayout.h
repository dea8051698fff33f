#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QObject;

/// Builds the tray menu from its layout file, a JSON document of the
/// application's resources:
///
///     {"title": "TitleStr",
///      "items": [{"tag": 8, "title": "TitleStr"},
///                {"separator": true},
///                {"tag": 3, "title": "TurnCardOnStr", "action": "toggleRadio"}, ...]}
///
/// "title" values are keys of the strings table, shown through `localize`;
/// "tag" goes into QAction::data(); "action" names a slot without arguments
/// of `target`, invoked when the item is triggered (a name the target does
/// not have leaves the item without a command).
class MenuLayout {
public:
    MenuLayout() = delete;

    using Localize = std::function<QString(const QString &key)>;

    /// The menu, or null (with `error` set) when the file cannot be read or
    /// is not such a layout.
    static std::unique_ptr<QMenu> load(const QString &path, QObject *target, const Localize &localize,
                                       QString *error = nullptr);
};
