#include "velto/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <QStringList>

using velto::LocalizedStrings;

namespace {

// Sets the locale variables for one test and restores them afterwards.
class Locale : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            qunsetenv(name);
    }
    static void set(const char *lcAll, const char *lcMessages, const char *lang)
    {
        const std::pair<const char *, const char *> vars[] = {
            {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
        for (const auto &[name, value] : vars) {
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    static QString sample(const char *key, const char *table = "Sample")
    {
        return LocalizedStrings::lookup(QStringLiteral("veltoTest"), QString::fromLatin1(table),
                                        QString::fromLatin1(key), QStringLiteral("default"));
    }
};

TEST_F(Locale, LanguagesFollowPosixPrecedence)
{
    struct Case {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        QStringList expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, {"en"}},  // nothing set
        {nullptr, nullptr, "de_DE.UTF-8", {"de_DE", "de", "en"}},  // codeset stripped
        {nullptr, nullptr, "de_AT@euro", {"de_AT", "de", "en"}},  // modifier stripped
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", {"fr_FR", "fr", "en"}},  // LC_MESSAGES over LANG
        {"C.UTF-8", "fr_FR", "de_DE", {"en"}},  // LC_ALL wins; C is English
        {nullptr, nullptr, "POSIX", {"en"}},
        {nullptr, nullptr, "en_GB.UTF-8", {"en_GB", "en"}},  // no duplicate "en"
    };
    for (const Case &c : cases) {
        set(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(LocalizedStrings::languages(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
}

TEST_F(Locale, EnglishTextsWhenLocaleIsEnglishOrUnknown)
{
    set(nullptr, nullptr, "en_US.UTF-8");
    EXPECT_EQ(sample("Greeting"), "Hello");
    set(nullptr, nullptr, "sv_SE.UTF-8");  // no Swedish table: the development language
    EXPECT_EQ(sample("Greeting"), "Hello");
}

TEST_F(Locale, GermanLocaleReadsGermanTable)
{
    set(nullptr, nullptr, "de_DE.UTF-8");
    EXPECT_EQ(sample("Greeting"), QString::fromUtf8("Grüß dich"));
    // A key the German table lacks comes from the English one.
    EXPECT_EQ(sample("OnlyInEnglish"), "English only");
    // The environment is read per lookup, not cached.
    set(nullptr, nullptr, "C");
    EXPECT_EQ(sample("Greeting"), "Hello");
}

TEST_F(Locale, TablesAreSeparate)
{
    set(nullptr, nullptr, "en_US.UTF-8");
    EXPECT_EQ(sample("Greeting", "Other"), "Hello from another table");
    EXPECT_EQ(sample("OnlyInEnglish", "Other"), "default");
}

TEST_F(Locale, MissingKeyTableOrBundleYieldsFallback)
{
    set(nullptr, nullptr, "de_DE.UTF-8");
    EXPECT_EQ(sample("NoSuchKey"), "default");
    EXPECT_EQ(sample("Greeting", "NoSuchTable"), "default");
    EXPECT_EQ(LocalizedStrings::lookup("noSuchBundle", "Sample", "Greeting", "fallback text"), "fallback text");
    // The fallback is returned as given, also when empty.
    EXPECT_EQ(LocalizedStrings::lookup("veltoTest", "Sample", "NoSuchKey", QString()), QString());
}

}  // namespace
