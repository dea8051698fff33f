// Which link changes the tray item tells the desktop about (LinkEvents):
// sequences of poll snapshots and the events they begin, once each.
#include "LinkEvents.h"

#include <QTest>

namespace {

// One poll: "-" the link down, "name" joined and decrypting, "name!" joined
// without decryption, "gone" the card removed.
NicSnapshot poll(const QString &step)
{
    // Each poll starts from the initial snapshot. netProps is deep-copied before it is changed, so
    // the shared initial value is left as it was.
    NicSnapshot s = NicSnapshot::initial();
    auto net = s.netProps->deepCopy();
    if (step == QLatin1String("-")) {
        net->setLinkState(LinkStateDisconnected);
        // The down poll keeps a different name, so the test shows that "lost" names the network
        // that was joined, not the name the card now reports.
        net->setName(QStringLiteral("Stale"));  // the card may keep the old name
    } else {
        net->setLinkState(LinkStateConnected);
        net->setName(step.endsWith(QLatin1Char('!')) ? step.chopped(1) : step);
        // A trailing '!' is removed from the name and marks the poll as joined but not decrypting.
        s.cardDecryptionGood = !step.endsWith(QLatin1Char('!'));
    }
    s.netProps = net;
    return s;
}

// Turns an event into the text the test rows expect, or an empty string when the poll raised
// nothing.
QString said(const std::optional<LinkEvents::Event> &e)
{
    if (!e)
        return QString();
    switch (e->kind) {
    case LinkEvents::Event::Joined:
        return QStringLiteral("joined ") + e->network;
    case LinkEvents::Event::LinkLost:
        return QStringLiteral("lost ") + e->network;
    case LinkEvents::Event::CannotDecrypt:
        return QStringLiteral("no decryption ") + e->network;
    case LinkEvents::Event::CardRemoved:
        return QStringLiteral("removed");
    }
    return QStringLiteral("?");
}

}  // namespace

class LinkEventsTest : public QObject {
    Q_OBJECT
private slots:
    void transitionsOnce_data();
    void transitionsOnce();
};

void LinkEventsTest::transitionsOnce_data()
{
    QTest::addColumn<QStringList>("polls");
    // The two lists are matched index by index, one expected event per poll.
    QTest::addColumn<QStringList>("events");  // what each poll says, "" for nothing
    QTest::newRow("start joined, stays") << QStringList{"Harbour", "Harbour", "Harbour"}
                                         << QStringList{"joined Harbour", "", ""};
    QTest::newRow("start unjoined says nothing") << QStringList{"-", "-"} << QStringList{"", ""};
    QTest::newRow("lost and back") << QStringList{"Harbour", "-", "-", "Harbour", "-"}
                                   << QStringList{"joined Harbour", "lost Harbour", "", "joined Harbour",
                                                  "lost Harbour"};
    // A first join without decryption reports "no decryption" instead of "joined".
    QTest::newRow("wrong key instead of joined") << QStringList{"Lighthouse!", "Lighthouse!", "-"}
                                                 << QStringList{"no decryption Lighthouse", "", "lost Lighthouse"};
    // Decryption failing on a network already joined reports once, and recovering reports "joined"
    // again.
    QTest::newRow("key goes bad, then good again")
        << QStringList{"Lighthouse", "Lighthouse!", "Lighthouse!", "Lighthouse"}
        << QStringList{"joined Lighthouse", "no decryption Lighthouse", "", "joined Lighthouse"};
    QTest::newRow("another network") << QStringList{"Harbour", "Lighthouse", "Lighthouse"}
                                     << QStringList{"joined Harbour", "joined Lighthouse", ""};
    QTest::newRow("card removed once") << QStringList{"Harbour", "gone", "gone"}
                                       << QStringList{"joined Harbour", "removed", ""};
    // Card removal is reported even when no network was joined.
    QTest::newRow("removed while unjoined") << QStringList{"-", "gone"} << QStringList{"", "removed"};
}

void LinkEventsTest::transitionsOnce()
{
    QFETCH(QStringList, polls);
    QFETCH(QStringList, events);
    // A single LinkEvents object takes the whole row, so each result depends on the polls that
    // came before it; this is what makes repeated identical polls report nothing.
    LinkEvents link;
    QStringList got;
    for (const QString &step : polls)
        got << said(step == QLatin1String("gone") ? link.cardRemoved() : link.update(poll(step)));
    QCOMPARE(got, events);
}

QTEST_GUILESS_MAIN(LinkEventsTest)
#include "link_events_test.moc"
