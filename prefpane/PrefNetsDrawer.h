#pragma once

#include <QFrame>
#include <QPointer>

class QPropertyAnimation;

/// The panel that slides out beside the pane's main view and holds the
/// preferred networks. It has four states; the toggle button's title is
/// chosen from them, so a press while it moves reverses the movement.
class PrefNetsDrawer final : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int revealedWidth READ revealedWidth WRITE setRevealedWidth)
public:
    enum State { Closed = 0, Opening = 1, Open = 2, Closing = 3 };
    Q_ENUM(State)

    explicit PrefNetsDrawer(QWidget *parent = nullptr);

    State state() const { return m_state; }
    /// The window the drawer belongs to (the host's main window).
    void setParentWindow(QWidget *window) { m_parentWindow = window; }
    QWidget *parentWindow() const { return m_parentWindow; }

    /// Opens when closed or closing, closes otherwise.
    void toggle();
    void open();
    /// Starts closing (no-op when closed or closing).
    void close();
    /// Closes at once, without the slide (used when the pane is hidden).
    void closeNow();

    /// Length of the slide; 0 moves at once.
    void setAnimationDuration(int ms) { m_durationMs = ms; }

    int revealedWidth() const { return m_revealedWidth; }
    void setRevealedWidth(int width);

signals:
    void stateChanged(PrefNetsDrawer::State state);

private:
    void slideTo(int width, State moving, State done);
    void setState(State state);
    int fullWidth() const;

    State m_state = Closed;
    int m_revealedWidth = 0;
    int m_durationMs = 180;
    QPointer<QWidget> m_parentWindow;
    QPropertyAnimation *m_animation = nullptr;
};
