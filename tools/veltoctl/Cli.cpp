/*
 * Shared plumbing for veltoctl's commands: exit-status tokens, an Output that sends text or
 * compact JSON to standard output and diagnostics to standard error, a column formatter, and a
 * CommandLine that wraps a parser with --help and --json. A command builds a CommandLine and calls
 * parse(), and goes on only when that returns no status. output() then picks the Output mode from
 * a --json given on either side of the command's name.
 */
#include "Cli.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace veltoctl {

namespace {

// Flushed after each write so that text on standard output and standard error appears in the order
// it was written, even when both go to one terminal or pipe.
void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    fflush(stream);
}

}  // namespace

QString exitName(Exit code)
{
    switch (code) {
    case ExitOk:
        return QStringLiteral("ok");
    case ExitDriver:
        return QStringLiteral("driver");
    case ExitUsage:
        return QStringLiteral("usage");
    case ExitNoCard:
        return QStringLiteral("no-card");
    case ExitNotFound:
        return QStringLiteral("not-found");
    case ExitPrefsFile:
        return QStringLiteral("prefs-file");
    }
    // Reached for an int outside the enumerators.
    return QStringLiteral("unknown");
}

void Output::printJson(const QJsonObject &object) const
{
    write(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}

void Output::print(const QString &text) const
{
    write(stdout, text);
}

int Output::fail(Exit code, const QString &message) const
{
    warn(message);
    if (m_json)
        printJson({{QStringLiteral("error"),
                    QJsonObject{{QStringLiteral("code"), exitName(code)},
                                {QStringLiteral("status"), int(code)},
                                {QStringLiteral("message"), message}}}});
    return code;
}

void Output::warn(const QString &message)
{
    write(stderr, QStringLiteral("veltoctl: ") + message + QLatin1Char('\n'));
}

QString table(const QStringList &header, const std::vector<QStringList> &rows)
{
    // Only as many columns as the header has are measured; e.g. header {"#","NAME"} and row
    // {"1","Home"} give widths 1 and 4 and the text "#  NAME\n1  Home\n".
    std::vector<qsizetype> widths(size_t(header.size()), 0);
    auto measure = [&](const QStringList &row) {
        for (qsizetype i = 0; i < row.size() && i < header.size(); ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], row[i].size());
    };
    measure(header);
    for (const QStringList &row : rows)
        measure(row);
    QString text;
    auto line = [&](const QStringList &row) {
        QString l;
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                l += QStringLiteral("  ");
            l += i + 1 < row.size() ? row[i].leftJustified(widths[size_t(i)]) : row[i];
        }
        text += l + QLatin1Char('\n');
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
    return text;
}

CommandLine::CommandLine(const QString &description)
{
    parser.setApplicationDescription(description);
    // Lets -json mean --json.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addOption(json);
}

std::optional<int> CommandLine::parse(const QStringList &args)
{
    if (!parser.parse(args)) {
        Output::warn(parser.errorText());
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        write(stdout, parser.helpText());
        return ExitOk;
    }
    return std::nullopt;
}

}  // namespace veltoctl
