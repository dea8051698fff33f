/*
 * Tests the preferred networks store end to end: round trips through real files and archive bytes,
 * the binary and XML forms, agreement with libplist's reader and a stored fixture, and how load,
 * save and edit behave on unreadable, hostile, linked, oversized and locked paths. Builders such
 * as threeRecords, variedRecords and realisticRecords make the lists, and expectSame compares two
 * records field by field, including all four key slots. Each test runs in the PrefsFile fixture,
 * which gives it a fresh temporary folder and a preferences path inside it. Some tests fork
 * children: one to bound a load with an alarm, another to run edits at the same time.
 */
#include "velto/KeyedArchiver.h"
#include "velto/KeyedUnarchiver.h"
#include "velto/PreferredNetworks.h"

#include "PlistBuilder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so callers comparing contents see a
    // mismatch instead of an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // ASSERT in a void helper returns only from the helper, but the test is still marked failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

std::shared_ptr<WEPKey> makeKey(const QString &text, WepKeyDisplayType type)
{
    auto key = std::make_shared<WEPKey>();
    // The failure message names the rejected text; the key is returned even when setting it fails.
    EXPECT_TRUE(key->setKeyWithString(text, type)) << text.toStdString();
    return key;
}

void setKeys(NetProperties &r, const std::vector<std::shared_ptr<WEPKey>> &keys)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        // Slots are reached through the record's current index: key i goes into slot i, and the
        // index is left at the last slot, so callers set the wanted index afterwards.
        r.setWepKeyIndex(static_cast<int32_t>(i));
        r.setWepKey(keys[i]);
    }
}

// Three records whose keys use every display type; the first two share a name.
PreferredNetworks::List threeRecords()
{
    auto a = std::make_shared<NetProperties>();
    a->setName("Office");
    a->setBSSID("00:0A:95:FF:1B:2C");
    a->setPrivacy(PrivacyWEP);
    setKeys(*a,
            {makeKey("0123456789", WepKeyLenHex40), makeKey("abcde", WepKeyLenAscii40),
             makeKey("000102030405060708090A0B0C", WepKeyLenHex104), makeKey("thirteen char", WepKeyLenAscii104)});
    a->setWepKeyIndex(1);
    a->setUseWepKeyIndex(true);

    auto b = std::make_shared<NetProperties>();
    b->setName("Office");
    b->setType(NetTypeIBSS);
    b->setChannel(11);
    b->setDataRate(5);
    setKeys(*b, {makeKey("my network password", WepKeyLenApplePassword)});
    b->setSignalStrengthDb(-45);
    b->setLinkQuality(9);
    b->setLinkState(LinkStateConnected);

    auto c = std::make_shared<NetProperties>();
    c->setName(QString::fromUtf8("Caf\xC3\xA9"));
    c->setAllowedChannels(std::make_shared<NetProperties::ChannelList>(NetProperties::ChannelList{1, 6, 11}));
    auto password = makeKey("secret", WepKeyLenApplePassword);
    // expectSame compares applePassword as well as the key bytes, so the archive must carry both
    // the kept password and the new hex key.
    EXPECT_TRUE(password->setKeyWithString("FFEEDDCCBB", WepKeyLenHex40));  // keeps "secret"
    setKeys(*c, {password, makeKey(QString::fromUtf8("\xC3\xA9t\xC3\xA9!?"), WepKeyLenAscii40)});
    c->setWepKeyIndex(3);
    return {a, b, c};
}

// Records covering what the binary writer encodes in more than one way:
// texts beyond ASCII (UTF-16, a surrogate pair, shorter and longer than 15
// units), ASCII texts of 14 and 15 characters, empty texts and "no object",
// numbers of every integer width and both signs, empty and missing number
// lists, WEP key objects shared within and across records, and more records
// and objects than the short count and one-byte reference forms hold.
PreferredNetworks::List variedRecords()
{
    auto shared = makeKey("0123456789", WepKeyLenHex40);

    auto a = std::make_shared<NetProperties>();
    a->setName(QString::fromUtf8("Caf\xC3\xA9 \xE2\x98\x95 Z\xC3\xBCrich \xF0\x9F\x93\xB6"));
    a->setBSSID(QString(""));
    a->setChannel(INT32_MAX);
    a->setDataRate(65536);
    a->setSignalStrengthDb(INT32_MIN);
    a->setLinkQuality(-1);
    a->setAllowedChannels(std::make_shared<NetProperties::ChannelList>(
        NetProperties::ChannelList{0, 1, 14, 15, 255, 256, 65535, 65536, -1, -256, INT32_MIN, INT32_MAX}));
    // The same key object in slots 0 and 2 and in record b; decoding must restore one shared
    // object, not copies.
    setKeys(*a,
            {shared, makeKey(QString::fromUtf8("\xC3\xA9t\xC3\xA9!?"), WepKeyLenAscii40), shared,
             makeKey(QString::fromUtf8("mot de passe \xC3\xA0 \xE6\x97\xA5\xE6\x9C\xAC"), WepKeyLenApplePassword)});
    a->setWepKeyIndex(2);
    a->setUseWepKeyIndex(true);

    auto b = std::make_shared<NetProperties>();
    b->setName(QString(""));
    b->setBSSID(QString::fromUtf8("\xC3\x9F"));
    b->setAllowedChannels(std::make_shared<NetProperties::ChannelList>());
    b->setWepKeyIndex(1);
    b->setWepKey(shared);
    b->setSignalStrengthDb(-100000);

    auto c = std::make_shared<NetProperties>();
    c->setName(QStringLiteral("fourteen chars"));
    // A null BSSID, unlike b's empty name, must come back null;
    // ArchiveDecodesToWhatTheLibplistWriterProduced checks both.
    c->setBSSID(QString());
    c->setAllowedChannels(nullptr);
    c->setDataRate(-5);

    PreferredNetworks::List list{a, b, c};
    // Twenty more records, the first named with exactly 15 ASCII characters, raise the record and
    // object counts.
    for (int i = 0; i < 20; ++i) {
        auto r = std::make_shared<NetProperties>();
        r->setName(i == 0 ? QStringLiteral("fifteen chars!!") : QStringLiteral("Network %1").arg(i));
        r->setChannel(1 + i % 14);
        r->setLinkQuality(i * 1000);
        list.push_back(r);
    }
    // Texts the UTF-8 form cannot carry whole: they are written as before,
    // up to a NUL and with '?' for an unpaired surrogate.
    auto odd = std::make_shared<NetProperties>();
    // Decoding gives back only "cut", and the lone surrogate becomes '?'; the libplist test checks
    // both by hand.
    odd->setName(QStringLiteral("cut") + QChar(0) + QStringLiteral("here"));
    odd->setBSSID(QStringLiteral("lone") + QChar(0xD800) + QStringLiteral("surrogate"));
    list.push_back(odd);
    return list;
}

// Takes non-const records because the key slots are visited by moving each record's index; the
// original index is set back at the end.
void expectSame(NetProperties &x, NetProperties &y)
{
    EXPECT_EQ(x.name(), y.name());
    EXPECT_EQ(x.bssid(), y.bssid());
    EXPECT_EQ(x.type(), y.type());
    EXPECT_EQ(x.channel(), y.channel());
    // Compares presence first, so the dereference below runs only when both lists are set.
    ASSERT_EQ(!x.allowedChannels(), !y.allowedChannels());
    if (x.allowedChannels()) {
        EXPECT_EQ(*x.allowedChannels(), *y.allowedChannels());
    }
    EXPECT_EQ(x.dataRate(), y.dataRate());
    EXPECT_EQ(x.privacy(), y.privacy());
    EXPECT_EQ(x.wepKeyIndex(), y.wepKeyIndex());
    EXPECT_EQ(x.useWepKeyIndex(), y.useWepKeyIndex());
    EXPECT_EQ(x.signalStrengthDb(), y.signalStrengthDb());
    EXPECT_EQ(x.linkQuality(), y.linkQuality());
    EXPECT_EQ(x.linkState(), y.linkState());
    const int32_t index = x.wepKeyIndex();
    for (int32_t i = 0; i < 4; ++i) {
        x.setWepKeyIndex(i);
        y.setWepKeyIndex(i);
        // Both records must have a key object in each of the four slots.
        ASSERT_TRUE(x.wepKey() && y.wepKey());
        EXPECT_EQ(x.wepKey()->displayType(), y.wepKey()->displayType()) << i;
        EXPECT_EQ(x.wepKey()->key(), y.wepKey()->key()) << i;
        EXPECT_EQ(x.wepKey()->keyAsString(), y.wepKey()->keyAsString()) << i;
        EXPECT_EQ(x.wepKey()->applePassword(), y.wepKey()->applePassword()) << i;
    }
    x.setWepKeyIndex(index);
    y.setWepKeyIndex(index);
}

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Each test gets a fresh temporary folder, removed with the fixture; m_path names the
        // preferences file in it, not yet created.
        m_path = m_dir.filePath(".veltoPrefs");
    }
    QStringList entries() const
    {
        // Hidden and system entries are included, so a leftover temporary or lock file, FIFO or
        // socket shows up.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(PrefsFile, ThreeRecordsRoundTripThroughARealFile)
{
    auto list = threeRecords();
    ASSERT_TRUE(PreferredNetworks::save(list, m_path));
    // The default save form is a binary property list, whose data begins with bplist00.
    EXPECT_TRUE(readFile(m_path).startsWith("bplist00"));

    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds WEP keys
    EXPECT_EQ(entries(), QStringList{".veltoPrefs"});  // no temporary file left

    // Records come back in saved order; expectSame checks every field and key slot.
    auto back = PreferredNetworks::load(m_path);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expectSame(*list[i], *back[i]);
    }
    EXPECT_EQ(back[0]->name(), "Office");  // both entries with one name, in order
    EXPECT_EQ(back[1]->type(), NetTypeIBSS);
}

TEST_F(PrefsFile, HomeFolderComesFromHome)
{
    const QByteArray oldHome = qgetenv("HOME");
    // defaultPath must be .veltoPrefs inside HOME, so the test points HOME at its own folder and
    // restores it at the end.
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    EXPECT_EQ(PreferredNetworks::defaultPath(), m_path);
    EXPECT_TRUE(PreferredNetworks::load().empty());  // no file yet
    EXPECT_TRUE(entries().isEmpty());  // and loading creates none
    ASSERT_TRUE(PreferredNetworks::save(threeRecords()));
    EXPECT_EQ(PreferredNetworks::load().size(), 3u);
    qputenv("HOME", oldHome);
}

TEST_F(PrefsFile, ReadsAHandWrittenXmlArchive)
{
    // A hand-written XML archive is decoded and checked field by field, including slot 3 holding
    // the very object in slot 0.
    auto list = PreferredNetworks::load(QStringLiteral(VELTO_FIXTURES "/two-networks.xml"));
    ASSERT_EQ(list.size(), 2u);
    NetProperties &a = *list[0];
    EXPECT_EQ(a.name(), "Garden Shed");
    EXPECT_EQ(a.bssid(), "00:0A:95:FF:1B:2C");
    EXPECT_EQ(a.type(), NetTypeESS);
    EXPECT_EQ(a.channel(), 6);
    ASSERT_TRUE(a.allowedChannels());
    EXPECT_EQ(*a.allowedChannels(), (NetProperties::ChannelList{1, 6, 11}));
    EXPECT_EQ(a.dataRate(), 11);
    EXPECT_EQ(a.privacy(), PrivacyWEP);
    EXPECT_TRUE(a.useWepKeyIndex());
    EXPECT_EQ(a.wepKeyIndex(), 1);
    EXPECT_EQ(a.signalStrengthDb(), -100);
    EXPECT_EQ(a.linkState(), LinkStateDisconnected);
    ASSERT_TRUE(a.wepKey());
    EXPECT_EQ(a.wepKey()->displayType(), WepKeyLenHex40);
    EXPECT_EQ(a.wepKey()->keyAsString(), "0AFF007F80");
    a.setWepKeyIndex(0);
    ASSERT_TRUE(a.wepKey());
    EXPECT_EQ(a.wepKey()->keyAsString(), "abcde");
    EXPECT_EQ(a.wepKey()->applePassword(), "ourHouseRadio1");
    auto first = a.wepKey();
    a.setWepKeyIndex(3);
    EXPECT_EQ(a.wepKey(), first);  // one archived key, one object

    NetProperties &b = *list[1];
    EXPECT_EQ(b.name(), QString::fromUtf8("H\xC3\xBCtte"));
    // The second record has no BSSID, channel list or key, and each reads as null.
    EXPECT_TRUE(b.bssid().isNull());
    EXPECT_EQ(b.type(), NetTypeIBSS);
    EXPECT_EQ(b.channel(), 3);
    EXPECT_FALSE(b.allowedChannels());
    EXPECT_FALSE(b.wepKey());
    EXPECT_EQ(b.linkState(), LinkStateConnected);  // missing key reads 0
}

TEST_F(PrefsFile, UnusableFilesReadAsEmptyAndStayUntouched)
{
    WEPKey key;
    // A valid archive, halved below, gives the truncated case.
    const QByteArray valid = PreferredNetworks::archivedData(threeRecords());
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty file", QByteArray()},
        {"random bytes", QByteArray("not a property list at all\n")},
        {"truncated archive", valid.left(valid.size() / 2)},
        {"plist that is no archive", QByteArray("<plist version=\"1.0\"><array><integer>1</integer></array></plist>")},
        {"root of keys, not networks", velto::KeyedArchiver::archivedDataWithRootList({&key})},
    };
    for (const auto &[why, data] : cases) {
        // writeFile truncates, so each case replaces the bytes of the one before.
        writeFile(m_path, data);
        EXPECT_TRUE(PreferredNetworks::load(m_path).empty()) << why;
        // Loading must not rewrite or remove an unusable file; its bytes stay exactly as written.
        EXPECT_EQ(readFile(m_path), data) << why;
    }
    // A missing path reads as empty, the same as an unusable file.
    EXPECT_TRUE(PreferredNetworks::load(m_dir.filePath("missing")).empty());
    EXPECT_TRUE(PreferredNetworks::load(m_dir.path()).empty());  // a folder
}

TEST_F(PrefsFile, XmlFormOfOurArchiveReadsBack)
{
    auto list = threeRecords();
    // true asks for the XML form; only the third record, with its channel list, password key and
    // non-ASCII text, is compared.
    auto back = PreferredNetworks::listFromArchivedData(PreferredNetworks::archivedData(list, true));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    expectSame(*list[2], *(*back)[2]);
}

TEST_F(PrefsFile, FailedSaveKeepsTheOldFile)
{
    auto small = PreferredNetworks::List{std::make_shared<NetProperties>()};
    ASSERT_TRUE(PreferredNetworks::save(small, m_path));
    const QByteArray old = readFile(m_path);

    // A file size limit below the new archive's size stands in for a full disk.
    PreferredNetworks::List big;
    for (int i = 0; i < 50; ++i)
        big.push_back(std::make_shared<NetProperties>());
    // The new archive must be larger than the limit set below, which sits 100 bytes over the old
    // file, so writing it is cut short.
    ASSERT_GT(PreferredNetworks::archivedData(big).size(), old.size() + 100);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; with the signal
    // ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(old.size() + 100);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit and handler are restored straight after save, so the reads and assertions that
    // follow are not bound by them.
    const bool saved_ok = PreferredNetworks::save(big, m_path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    // The old file must survive byte for byte, so save writes elsewhere before replacing it.
    EXPECT_EQ(readFile(m_path), old);
    EXPECT_EQ(entries(), QStringList{".veltoPrefs"});  // the partial file is removed
    EXPECT_EQ(PreferredNetworks::load(m_path).size(), 1u);
}

TEST_F(PrefsFile, SaveIntoAMissingFolderFails)
{
    // Missing folders are not created, and nothing is left in the test folder.
    EXPECT_FALSE(PreferredNetworks::save(threeRecords(), m_dir.filePath("no/such/.veltoPrefs")));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(PrefsFile, EmptyListIsSavedAsAnEmptyArchive)
{
    // An empty list still produces a file.
    ASSERT_TRUE(PreferredNetworks::save({}, m_path));
    auto back = PreferredNetworks::listFromArchivedData(readFile(m_path));
    ASSERT_TRUE(back);  // a valid archive, not an unreadable file
    EXPECT_TRUE(back->empty());
}

// The XML that libplist writes for a binary property list read with its
// own binary reader; empty when libplist cannot read the data.
std::string libplistXml(const QByteArray &binary)
{
    plist_t root = nullptr;
    // libplist's binary reader leaves root null on data it cannot parse, which gives the empty
    // result.
    plist_from_bin(binary.constData(), static_cast<uint32_t>(binary.size()), &root);
    if (!root)
        return {};
    char *xml = nullptr;
    uint32_t length = 0;
    // The XML text is copied into a std::string before its buffer is freed; the tree is freed
    // separately.
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    std::string text = xml ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return text;
}

// Empty when equal, else the first line that differs (the whole texts are
// too long to read in a failure message).
std::string firstDifference(const std::string &actual, const std::string &expected)
{
    std::istringstream a(actual), e(expected);
    std::string la, le;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreE = static_cast<bool>(std::getline(e, le));
        if (!moreA && !moreE)
            return {};
        if (moreA != moreE || la != le)
            return "line " + std::to_string(line) + ": got \"" + (moreA ? la : "<end>") + "\", want \"" +
                (moreE ? le : "<end>") + "\"";
    }
}

// varied-networks.bplist is variedRecords() as the earlier writer produced it
// (a libplist tree serialised by plist_to_bin): the archive we write must
// decode, with libplist's reader, to the same tree, key order included.
TEST_F(PrefsFile, ArchiveDecodesToWhatTheLibplistWriterProduced)
{
    const auto list = variedRecords();
    const std::string expected = libplistXml(readFile(QStringLiteral(VELTO_FIXTURES "/varied-networks.bplist")));
    // An unreadable fixture would make both comparisons meaningless, so it must decode to some
    // XML.
    ASSERT_FALSE(expected.empty());

    const QByteArray ours = PreferredNetworks::archivedData(list);
    ASSERT_TRUE(ours.startsWith("bplist00"));
    EXPECT_EQ(firstDifference(libplistXml(ours), expected), "");
    // The XML form is the same tree in libplist's XML.
    EXPECT_EQ(firstDifference(PreferredNetworks::archivedData(list, true).toStdString(), expected), "");

    auto back = PreferredNetworks::listFromArchivedData(ours);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), list.size());
    // The last record is left out: its name and BSSID lose text on the way, and the lines after
    // the loop check them by hand.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(*list[i], *(*back)[i]);
    }
    EXPECT_EQ(back->back()->name(), "cut");
    EXPECT_EQ(back->back()->bssid(), "lone?surrogate");
    NetProperties &a = *(*back)[0];
    NetProperties &b = *(*back)[1];
    a.setWepKeyIndex(0);
    const auto shared = a.wepKey();
    a.setWepKeyIndex(2);
    EXPECT_EQ(a.wepKey(), shared);  // one key object in two slots
    EXPECT_EQ(b.wepKey(), shared);  // and in another record
    // Empty text stays distinct from no text: b's name comes back empty but not null, while record
    // 2's null BSSID stays null.
    EXPECT_TRUE(b.name().isEmpty() && !b.name().isNull());
    EXPECT_TRUE((*back)[2]->bssid().isNull());
    EXPECT_FALSE((*back)[2]->allowedChannels());
}

// Bytes this process has read so far (0 when the kernel does not say).
uint64_t bytesRead()
{
    // rchar in /proc/self/io counts bytes this process got from read-like calls on any file, pipe
    // or terminal.
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    // Reads "key: value" pairs until rchar is found or the input ends.
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// Loads `path` in a child process that an alarm ends after a few seconds, so
// a load that blocks fails the test instead of hanging it. Empty when the
// load gave an empty list promptly without reading the file; else what went
// wrong.
std::string loadPromptlyAsEmpty(const QString &path)
{
    // The child reports through its exit status: 1 for a non-empty list, 2 for more than 64 KiB
    // read, else 0. The parent turns these codes and signals into messages.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(5);
        const uint64_t before = bytesRead();
        const bool empty = PreferredNetworks::load(path).empty();
        // Over 64 KiB read counts as reading the file, as reading /dev/zero or the oversized file
        // would.
        const bool readMuch = bytesRead() - before > 64 * 1024;
        ::_exit(!empty ? 1 : readMuch ? 2 : 0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return "no child process";
    // SIGALRM means the alarm set in the child fired before the load returned.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "the load blocked";
    if (WIFSIGNALED(status))
        return "the load died of signal " + std::to_string(WTERMSIG(status));
    switch (WEXITSTATUS(status)) {
    case 0:
        return {};
    case 1:
        return "it loaded a list";
    case 2:
        return "it read the file";
    default:
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
}

TEST_F(PrefsFile, WhatIsNoRegularFileReadsPromptlyAsEmptyAndStaysUntouched)
{
    int terminal = -1;  // the master side of a terminal, kept open meanwhile
    // The listening socket stays bound until the loop ends and is closed with the terminal.
    int listener = -1;
    const std::pair<const char *, std::function<bool(const QByteArray &)>> cases[] = {
        {"FIFO", [](const QByteArray &at) { return ::mkfifo(at.constData(), 0600) == 0; }},
        {"folder", [](const QByteArray &at) { return ::mkdir(at.constData(), 0700) == 0; }},
        {"link to /dev/zero", [](const QByteArray &at) { return ::symlink("/dev/zero", at.constData()) == 0; }},
        {"link to a terminal",
         [&](const QByteArray &at) {
             // grantpt and unlockpt must succeed before ptsname gives the slave device path the
             // link points at.
             terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
             const char *name =
                 terminal >= 0 && ::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0 ? ::ptsname(terminal) : nullptr;
             return name && ::symlink(name, at.constData()) == 0;
         }},
        {"socket",
         [&](const QByteArray &at) {
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // sun_path is short: the path and its terminating NUL, which the zeroed address
             // supplies, must fit, or this case fails to set up.
             if (static_cast<size_t>(at.size()) >= sizeof(addr.sun_path))
                 return false;
             std::memcpy(addr.sun_path, at.constData(), static_cast<size_t>(at.size()));
             listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             return listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
         }},
        {"file larger than an archive",
         [](const QByteArray &at) {
             const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
             // Extends the empty file to one byte over the archive size limit without writing any
             // data.
             const bool ok = fd >= 0 && ::ftruncate(fd, velto::KeyedUnarchiver::kMaxArchiveSize + 1) == 0;
             return ::close(fd) == 0 && ok;
         }},
    };
    int n = 0;
    for (const auto &[what, make] : cases) {
        // A new name per case, since earlier cases leave their FIFO, folder, link or socket in
        // place.
        const QString path = m_dir.filePath(QStringLiteral("prefs%1").arg(n++));
        const QByteArray at = QFile::encodeName(path);
        ASSERT_TRUE(make(at)) << what << ": " << std::strerror(errno);
        struct stat before { };
        // lstat describes the entry itself, not a link's target, so replacing a link or special
        // file shows as a changed inode, mode or size.
        ASSERT_EQ(::lstat(at.constData(), &before), 0) << what;

        EXPECT_EQ(loadPromptlyAsEmpty(path), "") << what;

        struct stat after { };
        ASSERT_EQ(::lstat(at.constData(), &after), 0) << what;
        EXPECT_EQ(after.st_ino, before.st_ino) << what;
        EXPECT_EQ(after.st_mode, before.st_mode) << what;
        EXPECT_EQ(after.st_size, before.st_size) << what;
    }
    ::close(terminal);
    ::close(listener);
}

// A keyed archive whose root list holds one-byte references to one record:
// libplist builds a node (over 100 bytes) for each reference.
QByteArray referenceBomb(size_t references)
{
    velto::test::PlistBuilder plist(1);
    return plist.keyedArchive(NetProperties::kArchiveClassName, references);
}

TEST_F(PrefsFile, ReferenceBombReadsAsEmptyAndStaysUntouched)
{
    // A million references make a small file but would need over 100 MB of libplist nodes; load
    // must refuse it and leave the file alone.
    const QByteArray bomb = referenceBomb(1000000);
    writeFile(m_path, bomb);
    EXPECT_TRUE(PreferredNetworks::load(m_path).empty());
    EXPECT_EQ(readFile(m_path), bomb);

    // With a few references it is an archive of default records.
    writeFile(m_path, referenceBomb(3));
    const auto list = PreferredNetworks::load(m_path);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], list[2]);  // one record, referred to three times
}

// `count` records as a user's list has them: a name, a BSSID and four keys
// each; all different, or (`shared`) all with one name and one long
// passphrase, which the archive stores once and decoding copies into each.
PreferredNetworks::List realisticRecords(int count, bool shared)
{
    PreferredNetworks::List list;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_shared<NetProperties>();
        r->setName(shared ? QStringLiteral("The same network, 32 characters") : QStringLiteral("Network %1").arg(i));
        // Two zero-padded pairs from i / 100 % 100 and i % 100, e.g. i = 1234 gives
        // 00:0A:95:12:34:2C; shared records all get 00:00.
        r->setBSSID(QStringLiteral("00:0A:95:%1:%2:2C")
                        .arg(shared ? 0 : i / 100 % 100, 2, 10, QLatin1Char('0'))
                        .arg(shared ? 0 : i % 100, 2, 10, QLatin1Char('0')));
        r->setChannel(1 + i % 14);
        r->setPrivacy(PrivacyWEP);
        if (shared) {
            const QString passphrase(63, QLatin1Char('p'));
            setKeys(*r,
                    {makeKey(passphrase, WepKeyLenApplePassword), makeKey(passphrase, WepKeyLenApplePassword),
                     makeKey(passphrase, WepKeyLenApplePassword), makeKey(passphrase, WepKeyLenApplePassword)});
        } else {
            setKeys(*r,
                    {makeKey("0123456789", WepKeyLenHex40), makeKey("0123456789ABCDEF0123456789", WepKeyLenHex104),
                     makeKey(QStringLiteral("text key %1").arg(i % 10, 4, 10, QLatin1Char('0')), WepKeyLenAscii104),
                     makeKey(QStringLiteral("password %1").arg(i), WepKeyLenApplePassword)});
        }
        // Spreads the current key index over slots 0 to 3.
        r->setWepKeyIndex(i % 4);
        list.push_back(r);
    }
    return list;
}

// The limits against hostile files leave room for the largest files of
// ours: about as large as accepted, and the densest (most nodes and most
// decoded text per byte) at the sizes where references are two and three
// bytes wide.
TEST_F(PrefsFile, LargestRealisticFilesStillLoad)
{
    struct Case {
        const char *what;
        int records;
        bool shared;
        // The smallest file size a case must reach, so that it really tests the size it is meant
        // to.
        qsizetype minSize;
    };
    const Case cases[] = {
        {"different networks, nearly as large as accepted", 12250, false,
         velto::KeyedUnarchiver::kMaxArchiveSize / 100 * 99},
        {"one name and passphrase for all", 1000, true, 400 * 1000},
        {"one name and passphrase for all, nearly as large as accepted", 15000, true,
         velto::KeyedUnarchiver::kMaxArchiveSize / 100 * 98},
    };
    for (const Case &c : cases) {
        auto list = realisticRecords(c.records, c.shared);
        ASSERT_TRUE(PreferredNetworks::save(list, m_path)) << c.what;
        const qsizetype size = QFileInfo(m_path).size();
        EXPECT_GE(size, c.minSize) << c.what;
        // Load refuses files over the limit, so every case must stay at or under it.
        ASSERT_LE(size, velto::KeyedUnarchiver::kMaxArchiveSize) << c.what;

        auto back = PreferredNetworks::load(m_path);
        ASSERT_EQ(back.size(), list.size()) << c.what;
        // Only the last record is compared in full, which keeps the check short for lists of
        // thousands.
        expectSame(*list.back(), *back.back());
    }
}

std::string linkTarget(const QByteArray &link)
{
    char buffer[PATH_MAX];
    // readlink does not NUL-terminate, so the length it returns bounds the string; a failure reads
    // as "<not a link>".
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof(buffer));
    return n < 0 ? std::string("<not a link>") : std::string(buffer, static_cast<size_t>(n));
}

TEST_F(PrefsFile, SavingThroughLinksReplacesTheFileAtTheirEndAndKeepsThem)
{
    // Paths are relative to a folder of the case's own; in a link's target
    // "@" stands for that folder, making the target absolute.
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> links;  // where, target
        std::string end;
        // Whether the final target exists before the save; if it does it gets mode 0644, which the
        // save must replace with 0600.
        bool endExists;
    };
    const Case cases[] = {
        {"relative link", {{".veltoPrefs", "dotfiles/veltoPrefs"}}, "dotfiles/veltoPrefs", true},
        {"absolute link", {{".veltoPrefs", "@/dotfiles/veltoPrefs"}}, "dotfiles/veltoPrefs", true},
        {"chain of links",
         {{".veltoPrefs", "dotfiles/next"},
          {"dotfiles/next", "@/other/last"},
          {"other/last", "../dotfiles/veltoPrefs"}},
         "dotfiles/veltoPrefs",
         true},
        {"dangling link", {{".veltoPrefs", "dotfiles/veltoPrefs"}}, "dotfiles/veltoPrefs", false},
        {"chain ending in nothing",
         {{".veltoPrefs", "other/next"}, {"other/next", "../dotfiles/new"}},
         "dotfiles/new",
         false},
    };
    const auto list = threeRecords();
    int n = 0;
    for (const Case &c : cases) {
        // Each case works in its own numbered folder, with dotfiles and other subfolders for link
        // targets.
        const QString folder = m_dir.filePath(QString::number(n++));
        for (const char *sub : {"", "/dotfiles", "/other"})
            ASSERT_TRUE(QDir().mkpath(folder + QLatin1String(sub)));
        const auto at = [&](const std::string &relative) {
            return QFile::encodeName(folder) + '/' + QByteArray::fromStdString(relative);
        };
        const auto linkText = [&](const std::string &target) {
            // "@/x" becomes the case folder followed by "/x", an absolute target; other targets
            // stay relative to the link's own folder.
            return target[0] == '@' ? (QFile::encodeName(folder) + target.substr(1).c_str()).toStdString() : target;
        };
        const QString end = QFile::decodeName(at(c.end));
        if (c.endExists) {
            writeFile(end, PreferredNetworks::archivedData({std::make_shared<NetProperties>()}));
            ASSERT_EQ(::chmod(at(c.end).constData(), 0644), 0);
        }
        for (const auto &[where, target] : c.links)
            ASSERT_EQ(::symlink(linkText(target).c_str(), at(where).constData()), 0) << c.what;

        // Saving through the top link must write a regular file at the chain's end and leave every
        // link as it was.
        ASSERT_TRUE(PreferredNetworks::save(list, folder + "/.veltoPrefs")) << c.what;

        for (const auto &[where, target] : c.links)
            EXPECT_EQ(linkTarget(at(where)), linkText(target)) << c.what;
        struct stat st { };
        EXPECT_EQ(::lstat(at(c.end).constData(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        // The file at the end gets 0600 even where the old one had 0644.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
        EXPECT_EQ(PreferredNetworks::load(end).size(), 3u) << c.what;
        // Loading by the file's own path and through the links must both give the three records.
        EXPECT_EQ(PreferredNetworks::load(folder + "/.veltoPrefs").size(), 3u) << c.what;
        for (const char *sub : {"", "/dotfiles", "/other"}) {
            // Any ".veltoPrefs.*" file left in the three folders is a temporary file the save did
            // not remove.
            const QStringList left =
                QDir(folder + QLatin1String(sub)).entryList({".veltoPrefs.*"}, QDir::Files | QDir::Hidden);
            EXPECT_TRUE(left.isEmpty()) << c.what << ": " << left.join(' ').toStdString();
        }
    }
}

TEST_F(PrefsFile, SavingThroughALinkLoopFailsAndChangesNothing)
{
    const QByteArray a = QFile::encodeName(m_dir.filePath("a"));
    ASSERT_EQ(::symlink("b", a.constData()), 0);
    ASSERT_EQ(::symlink("a", QFile::encodeName(m_dir.filePath("b")).constData()), 0);
    // Resolving a to b to a never ends, so save must fail before writing anything.
    EXPECT_FALSE(PreferredNetworks::save(threeRecords(), m_dir.filePath("a")));
    EXPECT_EQ(linkTarget(a), "b");
    EXPECT_EQ(linkTarget(QFile::encodeName(m_dir.filePath("b"))), "a");
    // Only the two links remain: no temporary file, and neither link replaced.
    EXPECT_EQ(entries(), (QStringList{"a", "b"}));
}

// Two programs adding records at once: every addition survives.
TEST_F(PrefsFile, ConcurrentEditsAreAllKept)
{
    // Three processes each add 15 records through edit, so the final file must hold 45 distinct
    // names; a lost update would leave fewer.
    constexpr int kWriters = 3;
    constexpr int kEach = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kEach; ++i) {
                // edit reads, changes and saves the list under the lock, waiting up to the third
                // argument for it; any result other than Saved makes the child exit with 1.
                const auto r = PreferredNetworks::edit(
                    [&](PreferredNetworks::List &list) {
                        auto record = std::make_shared<NetProperties>();
                        record->setName(QStringLiteral("w%1-%2").arg(w).arg(i));
                        list.push_back(record);
                        return true;
                    },
                    m_path, 10000);
                if (r != PreferredNetworks::EditResult::Saved)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto list = PreferredNetworks::load(m_path);
    QStringList names;
    for (const auto &record : list)
        names << record->name();
    // First the count, then the count without duplicates: both equal 45 only when no record was
    // lost or written twice.
    EXPECT_EQ(names.size(), kWriters * kEach);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), kWriters * kEach);
}

TEST_F(PrefsFile, EditWaitsForTheLockThenGivesUp)
{
    ASSERT_TRUE(PreferredNetworks::save(threeRecords(), m_path));
    const QByteArray before = readFile(m_path);
    // Holds the exclusive flock on edit's lock file, as another program editing the list would.
    const int held =
        ::open(QFile::encodeName(PreferredNetworks::lockPath(m_path)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    bool called = false;
    const auto add = [&](PreferredNetworks::List &list) {
        called = true;
        list.push_back(std::make_shared<NetProperties>());
        return true;
    };
    // With the lock held, edit gives up after waiting 50 and must neither call the change nor
    // touch the file.
    EXPECT_EQ(PreferredNetworks::edit(add, m_path, 50), PreferredNetworks::EditResult::Busy);
    EXPECT_FALSE(called);
    EXPECT_EQ(readFile(m_path), before);

    ::close(held);
    // Closing the descriptor releases the lock, and edit adds a fourth record.
    EXPECT_EQ(PreferredNetworks::edit(add, m_path, 50), PreferredNetworks::EditResult::Saved);
    EXPECT_EQ(PreferredNetworks::load(m_path).size(), 4u);
    // A declined change writes nothing.
    const QByteArray after = readFile(m_path);
    EXPECT_EQ(PreferredNetworks::edit([](PreferredNetworks::List &) { return false; }, m_path),
              PreferredNetworks::EditResult::Unchanged);
    EXPECT_EQ(readFile(m_path), after);
}

// A lock file planted as a link, a FIFO or a folder is not used (a link could
// aim the lock's creation anywhere; a FIFO would block).
TEST_F(PrefsFile, UnusableLockFileRefusesTheEdit)
{
    // Each case plants a different entry at the lock path, and the loop removes it before the next
    // case.
    const QByteArray lock = QFile::encodeName(PreferredNetworks::lockPath(m_path));
    const std::vector<std::pair<const char *, std::function<bool()>>> cases = {
        {"link", [&] { return ::symlink("elsewhere", lock.constData()) == 0; }},
        {"fifo", [&] { return ::mkfifo(lock.constData(), 0600) == 0; }},
        {"folder", [&] { return ::mkdir(lock.constData(), 0700) == 0; }},
    };
    for (const auto &[what, plant] : cases) {
        ASSERT_TRUE(plant()) << what;
        // edit must report LockFailed without creating the preferences file.
        EXPECT_EQ(PreferredNetworks::edit([](PreferredNetworks::List &) { return true; }, m_path),
                  PreferredNetworks::EditResult::LockFailed)
            << what;
        EXPECT_FALSE(QFileInfo::exists(m_path)) << what;
        // "elsewhere" is the link's target; its absence shows the lock was not created through the
        // link.
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("elsewhere"))) << what;
        ::unlink(lock.constData());
        ::rmdir(lock.constData());
    }
}

}  // namespace
