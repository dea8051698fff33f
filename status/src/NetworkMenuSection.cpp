#include "NetworkMenuSection.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>

#include <algorithm>
#include <utility>

namespace {

void drawNetworkIcon(QPainter &p, int bars, bool locked)
{
    // Drawn on a 16 × 16 grid: four bars rising to the right, lit from the
    // left, and a padlock in the corner for WEP.
    const QColor lit(0x2f, 0x8a, 0xe0);
    const QColor unlit(0xb8, 0xb8, 0xb8);
    for (int i = 0; i < 4; ++i) {
        const int height = 3 * (i + 1);
        p.fillRect(QRect(i * 3, 15 - height, 2, height), i < bars ? lit : unlit);
    }
    if (locked) {
        const QColor metal(0x50, 0x50, 0x50);
        p.fillRect(QRect(11, 11, 5, 5), metal);
        p.fillRect(QRect(12, 8, 1, 3), metal);
        p.fillRect(QRect(14, 8, 1, 3), metal);
        p.fillRect(QRect(12, 7, 3, 1), metal);
    }
}

// A menu that scrolls when it is taller than the screen, whatever the style.
class ScrollingMenuStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

NetworkMenuSection::NetworkMenuSection(QMenu *menu, QAction *header, Localize localize, QObject *parent) :
    QObject(parent), m_menu(menu), m_header(header), m_localize(std::move(localize))
{
}

NetworkMenuSection::~NetworkMenuSection()
{
    clearItems();
}

int NetworkMenuSection::bars(int percent)
{
    if (percent > 75)
        return 4;
    if (percent > 50)
        return 3;
    if (percent > 25)
        return 2;
    return percent > 0 ? 1 : 0;
}

void NetworkMenuSection::setNetworks(const Entries &scanList)
{
    // One item per name: joining goes by name, so a network that several
    // access points serve is one choice, shown with the strongest signal.
    QHash<QString, std::shared_ptr<const ScanInfo>> strongest;
    for (const auto &entry : scanList) {
        if (!entry || entry->name().isEmpty())
            continue;
        auto &kept = strongest[entry->name()];
        if (!kept || entry->signalStrengthDb() > kept->signalStrengthDb())
            kept = entry;
    }
    m_shown.clear();
    m_shown.reserve(size_t(strongest.size()));
    for (const auto &entry : std::as_const(strongest))
        m_shown.push_back(entry);
    std::sort(m_shown.begin(), m_shown.end(), [](const auto &a, const auto &b) {
        if (a->signalStrengthDb() != b->signalStrengthDb())
            return a->signalStrengthDb() > b->signalStrengthDb();
        return a->name() < b->name();
    });
    m_scanned = true;
    m_scanning = false;
    rebuild();
}

// "&" starts a mnemonic in an item's text; a name shows it as it is. In an
// exported menu the panel reads "_" as the mark (Qt turns the first "&"
// into one and leaves "_" alone), so there "_" is doubled too.
QString NetworkMenuSection::menuText(const QString &name, bool exported)
{
    QString text = name;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (exported)
        text.replace(QLatin1Char('_'), QStringLiteral("__"));
    return text;
}

void NetworkMenuSection::setExported(bool exported)
{
    if (m_exported == exported)
        return;
    m_exported = exported;
    rebuild();
}

void NetworkMenuSection::setScanning(bool scanning)
{
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    rebuild();
}

void NetworkMenuSection::setJoined(const QString &name)
{
    if (m_joined == name)
        return;
    if (QAction *before = itemFor(m_joined))
        markJoined(before, false);
    m_joined = name;
    if (QAction *now = itemFor(m_joined))
        markJoined(now, true);
}

QAction *NetworkMenuSection::itemFor(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto &[item, entry] : m_entryOf)
        if (entry->name() == name)
            return item;
    return nullptr;
}

void NetworkMenuSection::markJoined(QAction *item, bool joined)
{
    // Only the joined network's item carries a check mark; the others are
    // plain commands.
    item->setCheckable(joined);
    item->setChecked(joined);
}

void NetworkMenuSection::clearItems()
{
    m_entryOf.clear();
    for (const QPointer<QAction> &item : m_items)
        delete item.data();
    m_items.clear();
    delete m_more.data();
    m_more = nullptr;
    m_stateLine = nullptr;
}

void NetworkMenuSection::rebuild()
{
    clearItems();
    if (!m_menu || !m_header)
        return;
    const QList<QAction *> actions = m_menu->actions();
    const qsizetype at = actions.indexOf(m_header.data());
    if (at < 0)
        return;
    QAction *before = at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
    auto add = [&](QAction *item) {
        m_menu->insertAction(before, item);
        m_items.emplace_back(item);
    };

    if (m_scanning || (m_scanned && m_shown.empty())) {
        auto *line = new QAction(
            m_localize(m_scanning ? QStringLiteral("ScanningStr") : QStringLiteral("NoNetworksStr")), m_menu);
        line->setEnabled(false);
        add(line);
        m_stateLine = line;
    }
    const size_t inMenu = std::min(m_shown.size(), size_t(kInMenu));
    for (size_t i = 0; i < inMenu; ++i)
        add(makeItem(m_shown[i], m_menu));
    if (m_shown.size() > inMenu) {
        m_more = new QMenu(m_localize(QStringLiteral("MoreNetworksStr")), m_menu);
        if (!m_scrollingStyle)
            m_scrollingStyle = std::make_unique<ScrollingMenuStyle>();
        m_more->setStyle(m_scrollingStyle.get());
        for (size_t i = inMenu; i < m_shown.size(); ++i)
            m_more->addAction(makeItem(m_shown[i], m_more));
        m_menu->insertMenu(before, m_more);
    }
}

QAction *NetworkMenuSection::makeItem(const std::shared_ptr<const ScanInfo> &entry, QMenu *owner)
{
    const bool locked = entry->privacy() != PrivacyNONE;
    const int percent = NetProperties::convertSignalStrengthDbToPercent(entry->signalStrengthDb());
    // The signal's percentage goes in the column on the right.
    auto *item =
        new QAction(icon(bars(percent), locked),
                    menuText(entry->name(), m_exported) + QLatin1Char('\t') + entry->signalStrengthPctStr(), owner);
    item->setToolTip(locked ? m_localize(QStringLiteral("SecuredNetworkStr")).arg(entry->name()) : entry->name());
    if (entry->name() == m_joined)
        markJoined(item, true);
    m_entryOf[item] = entry;
    connect(item, &QAction::triggered, this, [this, item] {
        const auto found = m_entryOf.find(item);
        if (found == m_entryOf.end())
            return;
        // A click toggles a checkable item: the mark stays the joined one's.
        markJoined(item, found->second->name() == m_joined);
        emit networkChosen(found->second);
    });
    return item;
}

QIcon NetworkMenuSection::icon(int bars, bool locked)
{
    const int key = bars * 2 + (locked ? 1 : 0);
    const auto cached = m_icons.constFind(key);
    if (cached != m_icons.constEnd())
        return *cached;
    QIcon made;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.scale(scale, scale);
        drawNetworkIcon(painter, bars, locked);
        painter.end();
        made.addPixmap(pixmap);
    }
    m_icons.insert(key, made);
    return made;
}
