#pragma once

#include "velto/ScanInfo.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QStyle;

/// The networks in range in the tray menu: the items after the section's
/// header item, one per network name (the strongest of those sharing it),
/// strongest first. At most kInMenu stand in the menu itself, the rest in a
/// "More networks" submenu, so that a crowded place keeps the menu usable.
/// Each shows the name, the signal as bars and as a percentage, a lock for
/// WEP, and a check mark on the network joined. "Scanning…" says that a
/// scan runs; its results replace the list when they arrive.
///
/// Owns the items it adds; the header and every other item are the menu
/// layout's. Choosing a network is reported with networkChosen().
class NetworkMenuSection final : public QObject {
    Q_OBJECT
public:
    static constexpr int kInMenu = 10;

    using Entries = std::vector<std::shared_ptr<const ScanInfo>>;
    using Localize = std::function<QString(const QString &key)>;

    /// The section's items go right after `header`, an item of `menu`.
    NetworkMenuSection(QMenu *menu, QAction *header, Localize localize, QObject *parent = nullptr);
    ~NetworkMenuSection() override;

    /// A scan's results: the list anew, and the scan is over (entries
    /// without a name are left out: they cannot be joined by name).
    void setNetworks(const Entries &scanList);
    void setScanning(bool scanning);
    /// The menu is exported over D-Bus (a StatusNotifierItem's menu), whose
    /// labels mark mnemonics with "_": the items' texts keep names' "_".
    void setExported(bool exported);
    bool isExported() const { return m_exported; }
    /// A network's name as an item's text shows it as it is.
    static QString menuText(const QString &name, bool exported);
    /// The network the card has joined, "" for none.
    void setJoined(const QString &name);

    bool isScanning() const { return m_scanning; }
    /// The networks shown, in their order: the menu's first, then the
    /// submenu's.
    const Entries &shown() const { return m_shown; }
    /// The item of a shown network, null for another name.
    QAction *itemFor(const QString &name) const;
    /// The "More networks" submenu, null while every network fits.
    QMenu *moreMenu() const { return m_more; }
    /// The "Scanning…" or "No networks in range" line, null when neither shows.
    QAction *stateLine() const { return m_stateLine; }

    /// How many of the four bars a signal of `percent` lights.
    static int bars(int percent);

signals:
    void networkChosen(std::shared_ptr<const ScanInfo> entry);

private:
    void rebuild();
    void clearItems();
    QAction *makeItem(const std::shared_ptr<const ScanInfo> &entry, QMenu *owner);
    void markJoined(QAction *item, bool joined);
    QIcon icon(int bars, bool locked);

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_header;
    Localize m_localize;
    Entries m_shown;
    bool m_scanned = false;
    bool m_scanning = false;
    bool m_exported = false;
    QString m_joined;
    // The section's own items, in the menu, and the submenu with the rest.
    std::vector<QPointer<QAction>> m_items;
    QPointer<QAction> m_stateLine;
    QPointer<QMenu> m_more;
    std::map<QAction *, std::shared_ptr<const ScanInfo>> m_entryOf;
    QHash<int, QIcon> m_icons;
    // The submenu scrolls where a style would spread a long list over
    // columns across the screen; outlives the submenu.
    std::unique_ptr<QStyle> m_scrollingStyle;
};
