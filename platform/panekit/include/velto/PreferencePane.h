// Base class of every preference pane.
//
// A pane lives in a plug-in inside a pane bundle (see PaneBundle.h). The host
// program drives it, always on the GUI thread, in this order:
//
//   1. construction, through the plug-in's PreferencePaneFactory::createPane(),
//      with the pane's own bundle and the host's main window. A constructor
//      touches no widget and makes no driver call; it sets up fields only.
//   2. mainView(), once, before the pane is first shown. The host puts the
//      view into its window; the view stays the pane's.
//   3. didSelect() once the view has become visible, then willUnselect()
//      before it is hidden or the window closes. The pair can repeat any
//      number of times; willUnselect() is never called without a matching
//      didSelect() before it, and a pane is never destroyed while selected.
//   4. discardMainView(), then destruction, while the plug-in is still
//      loaded. Destructors must not touch the view's widgets.
//
// Timers started with the pane (or a child) as context run on the host's
// main event loop; stop them in willUnselect().
//
// Panes report the moment their first status is on screen with
// firstStatusShown(); the host uses it for start-up time measurements.
//
// A host may ask a pane to show one of its parts, named by an anchor the
// pane defines (velto-prefs --reveal ANCHOR): reveal() emits
// revealRequested(), which a pane that has anchors connects to. Any time
// after construction, also before the pane is selected.
#pragma once

#include <velto/PaneBundle.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velto {

class PreferencePane : public QObject {
    Q_OBJECT

public:
    // bundle: the pane's own bundle, kept for the pane's lifetime (texts,
    // resources). hostWindow: the host's main window, the parent for
    // window-modal dialogs and sheets; may be null when no host window exists.
    PreferencePane(const PaneBundle &bundle, QWidget *hostWindow, QObject *parent = nullptr);
    ~PreferencePane() override;

    const PaneBundle &bundle() const;
    QWidget *hostWindow() const;

    // The widget the host shows. Built by createMainView() on first call and
    // kept; null when createMainView() made nothing.
    QWidget *mainView();
    bool isMainViewLoaded() const;

    // Deletes the main view now, while the pane is whole, so that signals the
    // view's widgets send while being destroyed still reach a complete pane.
    // The host calls it just before destroying the pane; the base destructor
    // does the same for a view still alive then.
    void discardMainView();

    // True between didSelect() and willUnselect() as called by the host.
    bool isSelected() const;

    // The pane's view has become visible. Default: nothing.
    virtual void didSelect();
    // The pane's view is about to be hidden. Default: nothing.
    virtual void willUnselect();

    // Called by the host only: run didSelect()/willUnselect() and keep
    // isSelected() in step. Calls that would not change the state are ignored.
    void select();
    void unselect();

    // Asks the pane to show the part `anchor` names; emits revealRequested().
    void reveal(const QString &anchor);

signals:
    // Emitted by the pane when it first shows a current status (for the
    // adaptor pane: after its first status refresh). Later emissions are
    // allowed and ignored by the host.
    void firstStatusShown();
    // The host asked to show the part `anchor` names; a pane ignores an
    // anchor it does not know.
    void revealRequested(const QString &anchor);

protected:
    // Builds the pane's main view (with no parent; the host reparents it).
    virtual QWidget *createMainView() = 0;

private:
    PaneBundle m_bundle;
    QPointer<QWidget> m_hostWindow;
    QPointer<QWidget> m_mainView;
    bool m_viewCreated = false;
    bool m_selected = false;
};

}  // namespace velto
