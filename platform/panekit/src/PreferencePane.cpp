/*
 * Holds what every pane shares: its bundle, a guarded pointer to the host window, a main view
 * built once on demand, and the selection flag the host moves through select() and unselect().
 */
#include <velto/PreferencePane.h>

namespace velto {

PreferencePane::PreferencePane(const PaneBundle &bundle, QWidget *hostWindow, QObject *parent) :
    QObject(parent), m_bundle(bundle), m_hostWindow(hostWindow)
{
}

PreferencePane::~PreferencePane()
{
    discardMainView();
}

const PaneBundle &PreferencePane::bundle() const
{
    return m_bundle;
}

QWidget *PreferencePane::hostWindow() const
{
    return m_hostWindow;
}

QWidget *PreferencePane::mainView()
{
    if (!m_viewCreated) {
        // Set before building, so a null result is not retried and a nested mainView() call during
        // createMainView() returns null.
        m_viewCreated = true;
        m_mainView = createMainView();
    }
    return m_mainView;
}

bool PreferencePane::isMainViewLoaded() const
{
    return m_mainView != nullptr;
}

void PreferencePane::discardMainView()
{
    // Deleting through the QPointer nulls it, so a second call deletes nothing.
    delete m_mainView.data();
}

bool PreferencePane::isSelected() const
{
    return m_selected;
}

void PreferencePane::didSelect()
{
}

void PreferencePane::willUnselect()
{
}

void PreferencePane::select()
{
    if (m_selected)
        return;
    // The flag changes before the hook, so isSelected() is true inside didSelect() and already
    // false inside willUnselect().
    m_selected = true;
    didSelect();
}

void PreferencePane::unselect()
{
    if (!m_selected)
        return;
    m_selected = false;
    willUnselect();
}

void PreferencePane::reveal(const QString &anchor)
{
    emit revealRequested(anchor);
}

}  // namespace velto
