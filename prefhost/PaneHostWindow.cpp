#include "PaneHostWindow.h"

#include <velto/PreferencePane.h>

namespace velto {

PaneHostWindow::PaneHostWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(tr("Velto Preferences"));
}

PaneHostWindow::~PaneHostWindow()
{
    closePane();
}

bool PaneHostWindow::openBundle(const QString &bundlePath)
{
    closePane();
    if (!m_loader.load(bundlePath))
        return false;
    PreferencePane *pane = m_loader.createPane(this);
    if (!pane) {
        m_loader.unload();
        return false;
    }
    m_firstStatusSeen = false;
    connect(pane, &PreferencePane::firstStatusShown, this, [this] {
        if (m_firstStatusSeen)
            return;
        m_firstStatusSeen = true;
        emit firstStatusShown();
    });
    setWindowTitle(m_loader.bundle().name());
    setCentralWidget(pane->mainView());
    // A pane opened into a window already on screen is selected at once;
    // the layout would show the new view only later, from the event loop.
    if (isVisible()) {
        pane->mainView()->show();
        pane->select();
    }
    return true;
}

void PaneHostWindow::closePane()
{
    PreferencePane *pane = m_loader.pane();
    if (pane) {
        pane->unselect();
        // The view is the pane's: take it back before the pane goes, so the
        // window never deletes widgets whose code is about to be unloaded.
        if (centralWidget() == pane->mainView())
            takeCentralWidget();
    }
    m_loader.unload();
}

PreferencePane *PaneHostWindow::pane() const
{
    return m_loader.pane();
}

const PaneBundle &PaneHostWindow::bundle() const
{
    return m_loader.bundle();
}

PaneLoader::Error PaneHostWindow::error() const
{
    return m_loader.error();
}

QString PaneHostWindow::errorString() const
{
    return m_loader.errorString();
}

void PaneHostWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void PaneHostWindow::setVisible(bool visible)
{
    PreferencePane *pane = m_loader.pane();
    // Every way of hiding or closing the window comes through here, before
    // the window goes; every way of showing it, before it is on screen.
    if (!visible && pane)
        pane->unselect();
    QMainWindow::setVisible(visible);
    if (visible && pane && isVisible())
        pane->select();
}

}  // namespace velto
