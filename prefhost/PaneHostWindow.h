// The host's main window: shows one pane's main view and drives the pane's
// selection from the window's visibility.
//
// didSelect() runs once the window has become visible, willUnselect() before
// it is hidden or closed, exactly once per showing. closePane() (also run by
// the destructor) unselects, destroys the pane and unloads its plug-in.
#pragma once

#include <velto/PaneLoader.h>

#include <QMainWindow>

namespace velto {

class PreferencePane;

class PaneHostWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PaneHostWindow(QWidget *parent = nullptr);
    ~PaneHostWindow() override;

    // Loads the bundle, makes its pane with this window as host window and
    // shows the pane's view in it. False with error()/errorString() set when
    // any step fails; the window then holds no pane.
    bool openBundle(const QString &bundlePath);
    void closePane();

    PreferencePane *pane() const;
    const PaneBundle &bundle() const;
    PaneLoader::Error error() const;
    QString errorString() const;

    // Shows the window (again) in front, also when minimised.
    void bringToFront();

    void setVisible(bool visible) override;

signals:
    // The pane's first firstStatusShown(), relayed once per opened pane.
    void firstStatusShown();

private:
    PaneLoader m_loader;
    bool m_firstStatusSeen = false;
};

}  // namespace velto
