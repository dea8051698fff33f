#pragma once

#include <QIcon>
#include <QString>

/// An icon that draws the given pixmaps and also carries an icon theme
/// name (QIcon::name()). Qt's StatusNotifierItem tray exports a non-empty
/// name as the item's IconName beside the pixmaps, so a panel can take the
/// installed themed icon at the size it needs; the X tray, which has no
/// names, draws the pixmaps as before.
namespace ThemeNamedIcon {

/// `pixmaps` under `themeName`; `pixmaps` unchanged when it is empty or the
/// icon theme has no icon of that name (a host could not resolve it).
QIcon make(const QIcon &pixmaps, const QString &themeName);

}  // namespace ThemeNamedIcon
