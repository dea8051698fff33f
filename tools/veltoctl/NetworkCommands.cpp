// `networks`: the preferred networks file, read as the pane reads it and
// changed only through PreferredNetworks::edit(), so that a change made by
// the pane meanwhile is never lost.
#include "Cli.h"
#include "Records.h"

#include "velto/PreferredNetworks.h"

#include <QJsonArray>

#include <algorithm>

namespace veltoctl {

namespace {

// Passed to PreferredNetworks::edit() as its lock timeout.
constexpr int kLockTimeoutMs = 5000;

// Zero-based index of the first record whose name equals `name` exactly, or -1; null entries are
// skipped. Callers add one to get the 1-based positions shown to the user.
int positionOf(const PreferredNetworks::List &list, const QString &name)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto &r) { return r && *r == name; });
    return found == list.end() ? -1 : int(found - list.begin());
}

QString notFound(const QString &name)
{
    return QStringLiteral("%1 is not a preferred network").arg(name);
}

// Runs `change` under the file's lock. `failure`, set by the change when it
// declines, is the command's answer then; a lock or write failure is
// ExitPrefsFile.
int edit(const Output &out, const std::function<bool(PreferredNetworks::List &)> &change, const int &failure,
         const QString &failureText)
{
    // `failure` and `failureText` are taken by reference and read only after the change has run,
    // so values the lambda sets inside the lock reach the Unchanged case; a change that returns
    // false without setting them gives the caller's defaults.
    const QString path = PreferredNetworks::defaultPath();
    switch (PreferredNetworks::edit(change, path, kLockTimeoutMs)) {
    case PreferredNetworks::EditResult::Saved:
        return ExitOk;
    case PreferredNetworks::EditResult::Unchanged:
        // Reached when the change returned false and nothing was written; the reply is the status
        // the change chose.
        return out.fail(Exit(failure), failureText);
    case PreferredNetworks::EditResult::Busy:
        return out.fail(ExitPrefsFile,
                        QStringLiteral("another program holds the preferred networks file (%1)")
                            .arg(PreferredNetworks::lockPath(path)));
    case PreferredNetworks::EditResult::LockFailed:
        return out.fail(
            ExitPrefsFile,
            QStringLiteral("cannot lock the preferred networks file (%1)").arg(PreferredNetworks::lockPath(path)));
    case PreferredNetworks::EditResult::WriteFailed:
        // WriteFailed leaves the switch and ends in the write-failure reply below, as does any
        // value not listed.
        break;
    }
    return out.fail(ExitPrefsFile, QStringLiteral("cannot write the preferred networks file %1").arg(path));
}

QString recordText(const NetProperties &r, int position, bool showKey)
{
    // Example: a WEP record at key index 1 with a 40-bit hex key reads "wep (hex40, key index 1)";
    // when the index is not used, ", default" follows the number. The key is read only when
    // privacy is WEP, so a key kept after --no-wep shows as "(none)".
    QString security = privacyName(r.privacy());
    const std::shared_ptr<WEPKey> key = r.privacy() == PrivacyWEP ? r.wepKey() : nullptr;
    if (key)
        security += QStringLiteral(" (%1, key index %2%3)")
                        .arg(keyTypeName(key->displayType()))
                        .arg(r.wepKeyIndex())
                        .arg(r.useWepKeyIndex() ? QString() : QStringLiteral(", default"));
    QString text = QStringLiteral("Name:       %1\nPosition:   %2\nType:       %3\nChannel:    %4\nSecurity:   %5\n")
                       .arg(r.name())
                       .arg(position)
                       .arg(typeName(r.type()))
                       .arg(r.channel())
                       .arg(security);
    if (showKey)
        text += QStringLiteral("Key:        %1\n").arg(key ? key->keyAsString() : QStringLiteral("(none)"));
    return text;
}

int list(const QStringList &args, bool jsonAlready)
{
    CommandLine cl(QStringLiteral("The preferred networks, most preferred first."));
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    // Any positional argument is refused, so `networks list foo` ends with ExitUsage.
    if (!cl.parser.positionalArguments().isEmpty())
        return out.fail(ExitUsage, QStringLiteral("networks list takes no arguments"));
    const PreferredNetworks::List networks = PreferredNetworks::load();
    // The JSON reply is an array even when empty; only the text form has a separate message for no
    // networks.
    if (out.json()) {
        QJsonArray array;
        int position = 0;
        // Positions count from 1, in file order.
        for (const auto &r : networks)
            array.append(recordJson(*r, ++position, false));
        out.printJson({{QStringLiteral("networks"), array}});
        return ExitOk;
    }
    if (networks.empty()) {
        out.print(QStringLiteral("No preferred networks.\n"));
        return ExitOk;
    }
    std::vector<QStringList> rows;
    int position = 0;
    for (const auto &r : networks)
        rows.push_back({QString::number(++position), r->name(), typeName(r->type()), QString::number(r->channel()),
                        privacyName(r->privacy())});
    out.print(table({QStringLiteral("#"), QStringLiteral("NAME"), QStringLiteral("TYPE"), QStringLiteral("CHANNEL"),
                     QStringLiteral("SECURITY")},
                    rows));
    return ExitOk;
}

int show(const QStringList &args, bool jsonAlready)
{
    CommandLine cl(QStringLiteral("One preferred network; its key only with --show-key."));
    cl.parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("The network's name."));
    const QCommandLineOption showKey(QStringLiteral("show-key"), QStringLiteral("Print the WEP key too."));
    cl.parser.addOption(showKey);
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    const QStringList positional = cl.parser.positionalArguments();
    if (positional.size() != 1)
        return out.fail(ExitUsage, QStringLiteral("networks show takes one network name"));
    const PreferredNetworks::List networks = PreferredNetworks::load();
    // The list is read without the lock, since nothing is written.
    const int position = positionOf(networks, positional.first());
    if (position < 0)
        return out.fail(ExitNotFound, notFound(positional.first()));
    const NetProperties &r = *networks[size_t(position)];
    if (out.json())
        out.printJson({{QStringLiteral("network"), recordJson(r, position + 1, cl.parser.isSet(showKey))}});
    else
        out.print(recordText(r, position + 1, cl.parser.isSet(showKey)));
    return ExitOk;
}

// add and edit: the sheet's fields as options.
int addOrEdit(const QStringList &args, bool jsonAlready, bool adding)
{
    CommandLine cl(adding ? QStringLiteral("Adds a preferred network at the top, as the pane's + does.")
                          : QStringLiteral("Changes a preferred network, as its properties sheet does; it keeps "
                                           "its place."));
    cl.parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("The network's name."));
    const NetworkOptions options;
    options.addTo(cl.parser);
    const QCommandLineOption rename(QStringLiteral("name"), QStringLiteral("A new name."), QStringLiteral("NEW"));
    const QCommandLineOption noWep(QStringLiteral("no-wep"), QStringLiteral("WEP off (the keys are kept)."));
    const QCommandLineOption noIndex(QStringLiteral("no-index"), QStringLiteral("Use no key index (key 0)."));
    const QCommandLineOption infrastructure(QStringLiteral("infrastructure"),
                                            QStringLiteral("An infrastructure network (through an access point)."));
    // The rename, WEP-off, no-index and infrastructure options exist only for edit, so parse()
    // rejects them as unknown options for `networks add`.
    if (!adding)
        cl.parser.addOptions({rename, noWep, noIndex, infrastructure});
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    const QStringList positional = cl.parser.positionalArguments();
    if (positional.size() != 1)
        return out.fail(ExitUsage,
                        QStringLiteral("networks %1 takes one network name")
                            .arg(adding ? QStringLiteral("add") : QStringLiteral("edit")));
    const QString name = positional.first();
    // For add the positional name is the new name; for edit the name changes only with --name, and
    // an empty --name value is refused below.
    const QString newName = adding ? name : cl.parser.value(rename);
    // Checked before taking the lock; e.g. a 33-character name ends with ExitUsage and the file
    // untouched.
    if ((adding || cl.parser.isSet(rename)) && (newName.isEmpty() || newName.size() > 32))
        return out.fail(ExitUsage, QStringLiteral("a network name has 1 to 32 characters"));
    // Contradictory pairs are refused here, before the lock; conflicts among the key options
    // themselves are left to NetworkOptions::read().
    if (!adding) {
        const int keyOptions = int(cl.parser.isSet(options.key)) + int(cl.parser.isSet(options.text)) +
            int(cl.parser.isSet(options.passphrase));
        if (cl.parser.isSet(noWep) && keyOptions > 0)
            return out.fail(ExitUsage, QStringLiteral("--no-wep takes no key"));
        if (cl.parser.isSet(noIndex) && cl.parser.isSet(options.index))
            return out.fail(ExitUsage, QStringLiteral("give one of --index and --no-index"));
        if (cl.parser.isSet(infrastructure) && cl.parser.isSet(options.adhoc))
            return out.fail(ExitUsage, QStringLiteral("give one of --adhoc and --infrastructure"));
    }

    // Filled in by the change under the lock and used only after edit() returns: `failure` and
    // `failureText` when it declines, `shown` and `done` when it saves.
    int failure = ExitOk;
    QString failureText;
    QJsonObject shown;
    QString done;
    const int result = edit(
        out,
        [&](PreferredNetworks::List &networks) {
            // Looked up again on the list handed to the change under the lock, so a network added,
            // removed or moved by another program since the command started is seen.
            const int position = positionOf(networks, name);
            if (adding && position >= 0) {
                failure = ExitUsage;
                failureText = QStringLiteral("%1 is a preferred network already").arg(name);
                return false;
            }
            if (!adding && position < 0) {
                failure = ExitNotFound;
                failureText = notFound(name);
                return false;
            }
            // A rename to a name another record already has is refused; renaming to the same name
            // skips the check.
            if (!adding && newName != name && cl.parser.isSet(rename) && positionOf(networks, newName) >= 0) {
                failure = ExitUsage;
                failureText = QStringLiteral("%1 is a preferred network already").arg(newName);
                return false;
            }
            // Edited in a copy, so that a refused option leaves the list as
            // it was.
            std::shared_ptr<NetProperties> record =
                adding ? std::make_shared<NetProperties>() : networks[size_t(position)]->deepCopy();
            if (adding) {
                record->setName(name);
                // The new-network sheet's channel: the first it offers.
                if (const auto channels = record->allowedChannels(); channels && !channels->empty())
                    record->setChannel(channels->front());
            }
            // Channels are checked against the edited record's own allowed list; on a refusal
            // read() has already written failureText.
            std::optional<RecordChange> change = options.read(cl.parser, record->allowedChannels(), &failureText);
            if (!change) {
                failure = ExitUsage;
                return false;
            }
            if (!adding) {
                if (cl.parser.isSet(rename))
                    change->name = newName;
                // --no-wep only lowers privacy; applyChange() leaves the stored keys in place.
                if (cl.parser.isSet(noWep))
                    change->wepOff = true;
                // An index of -1 tells applyChange() to stop using a key index without changing
                // the stored one.
                if (cl.parser.isSet(noIndex))
                    change->index = -1;
                if (cl.parser.isSet(infrastructure))
                    change->type = NetTypeESS;
                // For add an empty change is accepted, since the name alone makes the new record.
                if (change->empty()) {
                    failure = ExitUsage;
                    failureText = QStringLiteral("nothing to change (see veltoctl networks edit --help)");
                    return false;
                }
            }
            // The type checked is the one the record will have: --adhoc or --infrastructure in
            // this command wins over the stored type, so --channel with --infrastructure is
            // refused even on an ad hoc record.
            if (change->channel && change->type.value_or(record->type()) != NetTypeIBSS) {
                failure = ExitUsage;
                failureText = QStringLiteral("--channel is for ad hoc networks (--adhoc)");
                return false;
            }
            applyChange(*record, *change);
            // New networks go to position 1; an edited one replaces the original at its place.
            if (adding)
                networks.insert(networks.begin(), record);
            else
                networks[size_t(position)] = record;
            // Built here because the record exists only inside the change; printed only if edit()
            // then saves.
            shown = recordJson(*record, adding ? 1 : position + 1, false);
            // The text names the record after any rename, e.g. "Changed Home2.".
            done = adding ? QStringLiteral("Added %1 at position 1.\n").arg(name)
                          : QStringLiteral("Changed %1.\n").arg(record->name());
            return true;
        },
        failure, failureText);
    if (result != ExitOk)
        return result;
    // JSON gets the saved record with its 1-based position and without its key; text gets a
    // one-line confirmation.
    if (out.json())
        out.printJson({{QStringLiteral("network"), shown}});
    else
        out.print(done);
    return ExitOk;
}

int remove(const QStringList &args, bool jsonAlready)
{
    CommandLine cl(QStringLiteral("Removes a preferred network."));
    cl.parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("The network's name."));
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    const QStringList positional = cl.parser.positionalArguments();
    if (positional.size() != 1)
        return out.fail(ExitUsage, QStringLiteral("networks remove takes one network name"));
    const QString name = positional.first();
    // The only way this change declines is a missing name, so ExitNotFound and its message are
    // fixed before the lock.
    const int failure = ExitNotFound;
    const int result = edit(
        out,
        [&](PreferredNetworks::List &networks) {
            const int position = positionOf(networks, name);
            if (position < 0)
                return false;
            networks.erase(networks.begin() + position);
            return true;
        },
        failure, notFound(name));
    if (result != ExitOk)
        return result;
    if (out.json())
        out.printJson({{QStringLiteral("removed"), name}});
    else
        out.print(QStringLiteral("Removed %1.\n").arg(name));
    return ExitOk;
}

int move(const QStringList &args, bool jsonAlready)
{
    CommandLine cl(QStringLiteral("Moves a preferred network to a position (1 is the most preferred), as a drag in "
                                  "the pane's list does."));
    cl.parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("The network's name."));
    cl.parser.addPositionalArgument(QStringLiteral("POSITION"), QStringLiteral("1 to the number of networks."));
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    const QStringList positional = cl.parser.positionalArguments();
    if (positional.size() != 2)
        return out.fail(ExitUsage, QStringLiteral("networks move takes a network name and a position"));
    const QString name = positional[0];
    bool ok = false;
    const int to = positional[1].toInt(&ok);
    // Only the lower bound can be checked here; the upper one depends on the list read under the
    // lock.
    if (!ok || to < 1)
        return out.fail(ExitUsage, QStringLiteral("a position is a number from 1"));
    int failure = ExitNotFound;
    QString failureText = notFound(name);
    const int result = edit(
        out,
        [&](PreferredNetworks::List &networks) {
            const int from = positionOf(networks, name);
            if (from < 0)
                return false;
            // Compared before the record is taken out, so the last position allowed is the list's
            // size.
            if (to > int(networks.size())) {
                failure = ExitUsage;
                failureText =
                    QStringLiteral("a position is 1 to %1, the number of preferred networks").arg(networks.size());
                return false;
            }
            // Example: with A, B, C and `move A 3`, erasing gives B, C and inserting before index
            // 2 gives B, C, A; moving to its own position leaves the order as it was but still
            // returns true and saves.
            auto record = networks[size_t(from)];
            networks.erase(networks.begin() + from);
            networks.insert(networks.begin() + (to - 1), record);
            return true;
        },
        failure, failureText);
    if (result != ExitOk)
        return result;
    if (out.json())
        out.printJson({{QStringLiteral("moved"), name}, {QStringLiteral("position"), to}});
    else
        out.print(QStringLiteral("Moved %1 to position %2.\n").arg(name).arg(to));
    return ExitOk;
}

}  // namespace

int networksCommand(const QStringList &args, bool jsonAlready)
{
    const std::map<QString, std::function<int(const QStringList &, bool)>> commands = {
        {QStringLiteral("list"), list},
        {QStringLiteral("show"), show},
        {QStringLiteral("add"), [](const QStringList &a, bool j) { return addOrEdit(a, j, true); }},
        {QStringLiteral("edit"), [](const QStringList &a, bool j) { return addOrEdit(a, j, false); }},
        {QStringLiteral("remove"), remove},
        {QStringLiteral("move"), move},
    };
    // `networks` alone lists them.
    QStringList rest = args.mid(1);
    // With no subcommand, or an option first, list is assumed: `networks --json` becomes `networks
    // list --json`.
    if (rest.isEmpty() || rest.first().startsWith(QLatin1Char('-')))
        rest.prepend(QStringLiteral("list"));
    const auto command = commands.find(rest.first());
    // No parser has run yet, so --json is looked for directly in the rest of the arguments.
    if (command == commands.end())
        return Output(jsonAlready || rest.contains(QStringLiteral("--json")))
            .fail(ExitUsage,
                  QStringLiteral("no command networks %1 (list, show, add, edit, remove, move)").arg(rest.first()));
    // The parser skips its first argument as the program's name; here that becomes "veltoctl
    // networks <command>".
    rest.first().prepend(QStringLiteral("veltoctl networks "));
    return command->second(rest, jsonAlready);
}

}  // namespace veltoctl
