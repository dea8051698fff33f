/*
 * Builds a QMenu from a JSON layout file: load reads the root's "title" and "items", addItems
 * walks the items recursively for submenus, and every title passes through localize. Any error
 * stops loading and returns null, discarding what was built; error is set only when it is
 * non-null.
 */
#include "MenuLayout.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMetaObject>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool addItems(QMenu *menu, const QJsonArray &items, QObject *target, const MenuLayout::Localize &localize,
              QString *error)
{
    for (const QJsonValue &value : items) {
        if (!value.isObject())
            return fail(error, QStringLiteral("an item is not an object"));
        const QJsonObject item = value.toObject();
        // A separator item is taken as a separator whatever other members it has.
        if (item.value(QLatin1String("separator")).toBool()) {
            menu->addSeparator();
            continue;
        }
        const QString title = localize(item.value(QLatin1String("title")).toString());
        // Any item with "items" becomes a submenu, even if it also names an action; a failure deep
        // inside aborts the whole load.
        if (item.contains(QLatin1String("items"))) {
            QMenu *sub = menu->addMenu(title);
            if (!addItems(sub, item.value(QLatin1String("items")).toArray(), target, localize, error))
                return false;
            continue;
        }
        QAction *action = menu->addAction(title);
        const QJsonValue tag = item.value(QLatin1String("tag"));
        if (!tag.isUndefined()) {
            if (!tag.isDouble())
                return fail(error, QStringLiteral("tag of \"%1\" is not a number").arg(title));
            action->setData(tag.toInt());
        }
        // An action is wired only when target has a slot of that name taking no arguments, and it
        // is invoked by name when triggered. Otherwise the action stays in the menu but does
        // nothing.
        const QByteArray slot = item.value(QLatin1String("action")).toString().toLatin1();
        if (!slot.isEmpty() && target &&
            target->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot + "()")) >= 0) {
            QObject::connect(action, &QAction::triggered, target,
                             [target, slot] { QMetaObject::invokeMethod(target, slot.constData()); });
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<QMenu> MenuLayout::load(const QString &path, QObject *target, const Localize &localize, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return nullptr;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        fail(error, QStringLiteral("%1: %2").arg(path, parseError.errorString()));
        return nullptr;
    }
    const QJsonObject root = doc.object();
    auto menu = std::make_unique<QMenu>();
    const QString title = localize(root.value(QLatin1String("title")).toString());
    menu->setTitle(title);
    menu->setAccessibleName(title);
    // A missing "items" reads as an empty array and yields an empty menu with its title.
    if (!addItems(menu.get(), root.value(QLatin1String("items")).toArray(), target, localize, error))
        return nullptr;
    return menu;
}
