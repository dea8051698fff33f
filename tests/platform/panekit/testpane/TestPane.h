// A pane that records what its host does to it, one line per call, in the
// file named by VELTO_TEST_PANE_LOG (appended and flushed at once, so the log
// survives a crash of the host).
//
// A reveal request is logged with its anchor and whether the pane was
// selected then.
//
// It runs a 50 ms timer while selected and emits firstStatusShown() at its
// first tick, as the adaptor pane does after its first status refresh.
// Info.plist key VeltoTestNoView (true): createMainView() makes nothing.
#pragma once

#include <velto/PreferencePane.h>

#include <QTimer>

class TestPane : public velto::PreferencePane {
    Q_OBJECT
    Q_PROPERTY(int ticks READ ticks)

public:
    TestPane(const velto::PaneBundle &bundle, QWidget *hostWindow);
    ~TestPane() override;

    int ticks() const;

    void didSelect() override;
    void willUnselect() override;

protected:
    QWidget *createMainView() override;

private:
    void log(const QString &line) const;
    bool viewVisible() const;

    QTimer m_timer;
    int m_ticks = 0;
};
