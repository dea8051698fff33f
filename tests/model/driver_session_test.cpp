// The controller on its own thread, against velto-simd as a real process:
// jobs run in order off the caller's thread with the same calls as on it,
// results come back on the caller's thread, and stopping with a call in
// flight ends at once.
#include "velto/DriverSession.h"
#include "velto/NicSnapshot.h"

#include "SimDaemon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using velto::test::SimDaemon;

namespace {

std::vector<uint32_t> methods(SimDaemon &sim)
{
    std::vector<uint32_t> out;
    for (const auto &c : sim.calls())
        out.push_back(c.method);
    return out;
}

// Runs the event loop until `done` or `ms` passed; the longest time between
// two turns of a 10 ms timer meanwhile.
qint64 spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(10);
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return longest;
}

TEST(DriverSession, JobsRunInOrderOffTheCallersThreadWithTheSameCalls)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    // The calls of a refresh made directly, for comparison.
    {
        VeltoNIC direct;
        ASSERT_TRUE(direct.attachToDriver());
        sim.resetCalls();
        direct.updateNetProperties();
        direct.updateCardProperties();
    }
    const std::vector<uint32_t> expected = methods(sim);
    sim.resetCalls();

    DriverSession session;
    std::vector<int> order;
    QThread *jobThread = nullptr;
    session.post<bool>([](VeltoNIC &nic) { return nic.attachToDriver(); }, nullptr,
                       [&](bool ok) {
                           EXPECT_TRUE(ok);
                           order.push_back(1);
                       });
    session.post<int>(
        [&](VeltoNIC &nic) {
            jobThread = QThread::currentThread();
            sim.resetCalls();  // from the worker: the attach is done by now
            nic.updateNetProperties();
            nic.updateCardProperties();
            return 2;
        },
        nullptr,
        [&](int n) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            order.push_back(n);
        });
    EXPECT_EQ(session.pending(), 2);
    spinUntil([&] { return !session.isBusy(); }, 5000);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_NE(jobThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(methods(sim), expected);
}

// A driver that answers slowly but within the bound: the caller's event loop
// keeps turning while the worker waits.
TEST(DriverSession, CallersLoopTurnsWhileTheDriverIsSlow)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    for (const char *m : {"11", "31", "5", "34", "15", "37", "29", "25"})
        sim.ctlOk({"set", "delay", m, "300"});
    DriverSession session;
    bool done = false;
    session.post<bool>(
        [](VeltoNIC &nic) {
            nic.attachToDriver();
            return nic.updateNetProperties();
        },
        nullptr,
        [&](bool ok) {
            EXPECT_TRUE(ok);
            done = true;
        });
    const qint64 longest = spinUntil([&] { return done; }, 10000);
    EXPECT_TRUE(done);
    EXPECT_LT(longest, 150) << "the caller's loop stood still for " << longest << " ms";
}

// A stopped driver and a job of many calls: stop() ends at once, no result
// arrives afterwards, and a later post is ignored.
TEST(DriverSession, StopEndsTheCallInFlightAtOnce)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    auto session = std::make_unique<DriverSession>();
    bool attached = false;
    session->post<bool>([](VeltoNIC &nic) { return nic.attachToDriver(); }, nullptr, [&](bool ok) { attached = ok; });
    spinUntil([&] { return attached; }, 5000);
    ASSERT_TRUE(attached);

    sim.kill(SIGSTOP);
    bool delivered = false;
    session->post<bool>(
        [](VeltoNIC &nic) {
            nic.updateNetProperties();  // nine calls, each would wait 500 ms
            return nic.updateCardProperties();
        },
        nullptr, [&](bool) { delivered = true; });
    QThread::msleep(100);  // the first call is waiting now
    QElapsedTimer clock;
    clock.start();
    session->stop();
    EXPECT_LT(clock.elapsed(), 200) << "stop waited for the driver";
    bool later = false;
    session->post<bool>([](VeltoNIC &) { return true; }, nullptr, [&](bool) { later = true; });
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(later);
    session.reset();
    sim.kill(SIGCONT);
}

TEST(DriverSession, NoResultForAReceiverThatIsGone)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    DriverSession session;
    bool delivered = false;
    auto receiver = std::make_unique<QObject>();
    session.post<bool>([](VeltoNIC &nic) { return nic.attachToDriver(); }, receiver.get(),
                       [&](bool) { delivered = true; });
    receiver.reset();
    bool idle = false;
    QObject::connect(&session, &DriverSession::idle, [&] { idle = true; });
    spinUntil([&] { return idle; }, 5000);
    EXPECT_TRUE(idle);
    EXPECT_FALSE(delivered);
}

// A snapshot holds what the getters said, and shares nothing with the
// controller: later refreshes and scans leave it as it was.
TEST(NicSnapshot, CopiesTheControllerAndSharesNothing)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    VeltoNIC nic;
    ASSERT_TRUE(nic.attachToDriver());
    auto record = std::make_shared<NetProperties>();
    record->setName(QStringLiteral("Lighthouse"));
    record->setPrivacy(PrivacyWEP);
    record->wepKey()->setKeyWithString(QStringLiteral("0a1b2c3d4e"), WepKeyLenHex40);
    ASSERT_TRUE(nic.connectTo(*record));
    nic.updateNetProperties();
    nic.updateCardProperties();
    nic.updateCardInfo();
    ASSERT_TRUE(nic.startScan());
    ASSERT_TRUE(nic.updateScanList());
    const NicSnapshot snap = NicSnapshot::of(nic);
    EXPECT_EQ(snap.netProps->name(), QStringLiteral("Lighthouse"));
    EXPECT_EQ(snap.cardMacAddress, nic.cardMacAddress());
    EXPECT_EQ(snap.cardPrimaryFirmwareStr(), nic.cardPrimaryFirmwareStr());
    EXPECT_EQ(snap.cardRadioState, nic.cardRadioState());
    ASSERT_EQ(snap.scanList.size(), nic.scanList()->size());
    ASSERT_EQ(snap.scanList.size(), 3u);
    EXPECT_NE(snap.netProps.get(), nic.netProps().get());
    EXPECT_NE(snap.netProps->wepKey().get(), nic.netProps()->wepKey().get());
    EXPECT_EQ(snap.netProps->wepKey()->keyAsString(), nic.netProps()->wepKey()->keyAsString());
    EXPECT_NE(snap.scanList[0].get(), nic.scanList()->at(0).get());

    nic.netProps()->wepKey()->setKeyWithString(QStringLiteral("ffffffffff"), WepKeyLenHex40);
    nic.setNetSSID(QStringLiteral("Harbour"));
    nic.clearScanList();
    EXPECT_EQ(snap.netProps->name(), QStringLiteral("Lighthouse"));
    EXPECT_EQ(snap.netProps->wepKey()->keyAsString(), QStringLiteral("0A1B2C3D4E"));
    EXPECT_EQ(snap.scanList.size(), 3u);
    EXPECT_EQ(NicSnapshot::initial().cardMacAddress, QStringLiteral("00:00:00:00:00:00"));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
