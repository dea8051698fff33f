// veltoctl's common parts: exit statuses, the output (tables for people,
// JSON for scripts) and the options every command shares.
#pragma once

#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace veltoctl {

/// Exit statuses; documented in the manual page and the README.
enum Exit : int {
    ExitOk = 0,
    /// The driver refused or failed a call (also: a join that failed).
    ExitDriver = 1,
    /// Wrong arguments or a value the command does not take (a key of the
    /// wrong length, a network that needs a key, a name already there).
    ExitUsage = 2,
    /// No adaptor present.
    ExitNoCard = 3,
    /// The network named is not in the preferred list, nor in range.
    ExitNotFound = 4,
    /// The preferred networks file could not be locked or written.
    ExitPrefsFile = 5,
};

/// The error token a --json reply names for each exit status.
QString exitName(Exit code);

class Output {
public:
    explicit Output(bool json) : m_json(json) { }

    bool json() const { return m_json; }
    /// One JSON document on standard output (compact, one line).
    void printJson(const QJsonObject &object) const;
    /// Text on standard output, as it is.
    void print(const QString &text) const;
    /// "veltoctl: message" on standard error; with --json also
    /// {"error": {"code", "status", "message"}} on standard output. Returns
    /// `code`, for `return out.fail(...)`.
    int fail(Exit code, const QString &message) const;
    /// "veltoctl: message" on standard error only.
    static void warn(const QString &message);

private:
    bool m_json;
};

/// Columns padded to their widest cell, two spaces apart; the last column
/// is not padded.
QString table(const QStringList &header, const std::vector<QStringList> &rows);

/// The parser of one command, with the options every command takes.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Print JSON for scripts.")};

    explicit CommandLine(const QString &description);
    /// Parses `args` (the command's name first). The exit status to end
    /// with, or none to go on: ExitUsage, with the message on standard
    /// error, for an unknown option or a missing value; ExitOk after
    /// printing the command's help for --help.
    std::optional<int> parse(const QStringList &args);
    /// JSON when --json came before the command's name or after it.
    Output output(bool jsonAlready) const { return Output(jsonAlready || parser.isSet(json)); }
};

/// The commands; each takes its own name and arguments after it, and
/// `jsonAlready` when --json came before the command's name.
int statusCommand(const QStringList &args, bool jsonAlready);
int scanCommand(const QStringList &args, bool jsonAlready);
int joinCommand(const QStringList &args, bool jsonAlready);
int setCommand(const QStringList &args, bool jsonAlready);
int watchCommand(const QStringList &args, bool jsonAlready);
int networksCommand(const QStringList &args, bool jsonAlready);

}  // namespace veltoctl
