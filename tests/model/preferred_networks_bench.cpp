/*
 * Times saving a hundred-record preferred networks list to a temporary file and loading it back,
 * and also times the archive encoding and decoding alone on the same records. Each benchmark
 * builds its input once, before the timed loop. The load and decode benchmarks first make their
 * file or bytes with save or archivedData, so the loop measures only the reading. Results pass
 * through DoNotOptimize so the compiler keeps the work it is timing.
 */
#include "velto/PreferredNetworks.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// 100 records, each with keys of every display type.
PreferredNetworks::List hundredRecords()
{
    PreferredNetworks::List list;
    for (int i = 0; i < 100; ++i) {
        auto r = std::make_shared<NetProperties>();
        r->setName(QStringLiteral("Network %1").arg(i));
        // i % 100 gives two zero-padded decimal digits, e.g. i = 7 yields 00:0A:95:FF:07:2C, so
        // each of the hundred records gets its own BSSID.
        r->setBSSID(QStringLiteral("00:0A:95:FF:%1:2C").arg(i % 100, 2, 10, QLatin1Char('0')));
        r->setChannel(1 + i % 14);
        r->setPrivacy(PrivacyWEP);
        // setWepKey stores into the slot picked by the current key index, so each index is set
        // just before its key; the four slots get keys of four different display types.
        r->setWepKeyIndex(0);
        auto k0 = std::make_shared<WEPKey>();
        k0->setKeyWithString(QStringLiteral("0123456789"), WepKeyLenHex40);
        r->setWepKey(k0);
        r->setWepKeyIndex(1);
        auto k1 = std::make_shared<WEPKey>();
        k1->setKeyWithString(QStringLiteral("0123456789ABCDEF0123456789"), WepKeyLenHex104);
        r->setWepKey(k1);
        r->setWepKeyIndex(2);
        auto k2 = std::make_shared<WEPKey>();
        // left(13) keeps 13 characters, the length this Ascii104 key is given, e.g. i = 3 gives
        // "text key 0003".
        k2->setKeyWithString(QStringLiteral("text key %1").arg(i % 10, 4, 10, QLatin1Char('0')).left(13),
                             WepKeyLenAscii104);
        r->setWepKey(k2);
        r->setWepKeyIndex(3);
        auto k3 = std::make_shared<WEPKey>();
        k3->setKeyWithString(QStringLiteral("password %1").arg(i), WepKeyLenApplePassword);
        r->setWepKey(k3);
        list.push_back(r);
    }
    return list;
}

void BM_Save100(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".veltoPrefs"));
    const auto list = hundredRecords();
    for (auto _ : state) {
        // A failed save marks the run skipped with an error rather than timing a save that wrote
        // nothing.
        if (!PreferredNetworks::save(list, path))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save100)->Unit(benchmark::kMillisecond);

void BM_Load100(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".veltoPrefs"));
    // Written once before timing, so every iteration reads the same file.
    PreferredNetworks::save(hundredRecords(), path);
    for (auto _ : state) {
        auto list = PreferredNetworks::load(path);
        // Any count other than 100 means the file did not decode, and the timing would not measure
        // a real load.
        if (list.size() != 100)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_Load100)->Unit(benchmark::kMillisecond);

// The encoding alone, without the file system (write, flush, rename).
void BM_Archive100(benchmark::State &state)
{
    const auto list = hundredRecords();
    for (auto _ : state)
        benchmark::DoNotOptimize(PreferredNetworks::archivedData(list));
}
BENCHMARK(BM_Archive100)->Unit(benchmark::kMillisecond);

void BM_Unarchive100(benchmark::State &state)
{
    // The bytes are encoded once; only listFromArchivedData is timed.
    const QByteArray data = PreferredNetworks::archivedData(hundredRecords());
    for (auto _ : state)
        benchmark::DoNotOptimize(PreferredNetworks::listFromArchivedData(data));
}
BENCHMARK(BM_Unarchive100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
