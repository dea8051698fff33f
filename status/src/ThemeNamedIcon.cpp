/*
 * Wraps a pixmap icon in an engine that only adds an icon name. Every drawing and size query is
 * forwarded to the wrapped QIcon. make applies the wrapper only when the name is non-empty and the
 * current theme can resolve it.
 */
#include "ThemeNamedIcon.h"

#include <QIconEngine>
#include <QPainter>

namespace {

class NamedEngine final : public QIconEngine {
public:
    NamedEngine(const QIcon &pixmaps, const QString &name) : m_pixmaps(pixmaps), m_name(name) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_pixmaps.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_pixmaps.actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_pixmaps.pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Uses the QIcon::pixmap overload that takes a device pixel ratio, so high-density
        // requests come from the same pixmaps.
        return m_pixmaps.pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_pixmaps.availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("VeltoThemeNamedIcon"); }
    // The name is copied into the clone so that copies of the icon still report it.
    QIconEngine *clone() const override { return new NamedEngine(m_pixmaps, m_name); }
    QString iconName() override { return m_name; }
    bool isNull() override { return m_pixmaps.isNull(); }

private:
    QIcon m_pixmaps;
    QString m_name;
};

}  // namespace

QIcon ThemeNamedIcon::make(const QIcon &pixmaps, const QString &themeName)
{
    // An empty name also leaves the icon as given.
    if (pixmaps.isNull() || themeName.isEmpty() || !QIcon::hasThemeIcon(themeName))
        return pixmaps;
    return QIcon(new NamedEngine(pixmaps, themeName));
}
