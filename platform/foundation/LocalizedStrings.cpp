/*
 * Resolves a localized text by trying a translation table for each preferred language in turn,
 * falling back to a given text when none has it. languages() derives the order from the
 * environment's locale: the full locale, then its language part, then "en". lookup() builds one
 * resource path per language and fetches each through a process-wide cache guarded by a mutex, so
 * each table file is opened at most once.
 */
#include "velto/LocalizedStrings.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>

#include <memory>

namespace velto {
namespace {

// Qt's own system locale caches its answer at first use; reading the
// environment on every lookup lets a process (and its tests) follow changes.
QString localeFromEnvironment()
{
    // The first non-empty variable wins, so LC_ALL overrides LC_MESSAGES, which overrides LANG; an
    // empty result means no locale is set.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

struct TableCache {
    QMutex mutex;
    // Resource path -> loaded table, or null when the file does not exist.
    QHash<QString, std::shared_ptr<QTranslator>> tables;
};

TableCache &cache()
{
    static TableCache instance;
    return instance;
}

std::shared_ptr<QTranslator> table(const QString &path)
{
    TableCache &c = cache();
    QMutexLocker lock(&c.mutex);
    auto it = c.tables.constFind(path);
    if (it != c.tables.constEnd())
        return *it;
    // A null entry is cached too, so a path that does not exist or fails to load is not probed
    // again on later lookups.
    std::shared_ptr<QTranslator> loaded;
    if (QFile::exists(path)) {
        loaded = std::make_shared<QTranslator>();
        if (!loaded->load(path))
            loaded.reset();
    }
    c.tables.insert(path, loaded);
    return loaded;
}

}  // namespace

QStringList LocalizedStrings::languages()
{
    QString locale = localeFromEnvironment();
    // "de_DE.UTF-8@euro" -> "de_DE"
    const qsizetype cut = locale.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        locale.truncate(cut);

    QStringList result;
    // "C" and "POSIX" name no language and add nothing; "de_DE" gives de_DE, de, en, and "en_US"
    // gives en_US, en without a second "en".
    if (!locale.isEmpty() && locale != QLatin1String("C") && locale != QLatin1String("POSIX")) {
        result.append(locale);
        const qsizetype underscore = locale.indexOf(QLatin1Char('_'));
        if (underscore > 0)
            result.append(locale.left(underscore));
    }
    if (!result.contains(QLatin1String("en")))
        result.append(QStringLiteral("en"));
    return result;
}

QString LocalizedStrings::lookup(const QString &bundle, const QString &tableName, const QString &key,
                                 const QString &fallback)
{
    const QByteArray context = tableName.toUtf8();
    const QByteArray source = key.toUtf8();
    for (const QString &language : languages()) {
        const QString path = QStringLiteral(":/velto/l10n/%1/%2_%3.qm").arg(bundle, tableName, language);
        const std::shared_ptr<QTranslator> t = table(path);
        if (!t)
            continue;
        const QString text = t->translate(context.constData(), source.constData());
        // An empty translation counts as missing, so the next language is tried.
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

}  // namespace velto
