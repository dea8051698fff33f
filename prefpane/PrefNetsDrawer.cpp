/*
 * A side panel whose visible width is the animated revealedWidth property. open() and close() go
 * through slideTo(), which either jumps at once when the duration is 0 or less, or runs the
 * animation and sets the end state when it finishes. stateChanged is emitted only when the state
 * really changes.
 */
#include "PrefNetsDrawer.h"

#include <QLayout>
#include <QPropertyAnimation>

PrefNetsDrawer::PrefNetsDrawer(QWidget *parent) :
    QFrame(parent), m_animation(new QPropertyAnimation(this, "revealedWidth", this))
{
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(0);
    hide();
}

int PrefNetsDrawer::fullWidth() const
{
    const int hint = layout() ? layout()->sizeHint().width() : sizeHint().width();
    // The drawer is never less than 240 wide, even when the layout asks for less.
    return qMax(hint, 240);
}

void PrefNetsDrawer::setRevealedWidth(int width)
{
    m_revealedWidth = width;
    setFixedWidth(width);
    setVisible(width > 0);
}

void PrefNetsDrawer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void PrefNetsDrawer::slideTo(int width, State moving, State done)
{
    m_animation->stop();
    // Drops the finished handler of a slide being replaced, so that its end state cannot land
    // after the new slide's.
    m_animation->disconnect(this);
    if (m_durationMs <= 0) {
        setRevealedWidth(width);
        setState(done);
        return;
    }
    setState(moving);
    m_animation->setDuration(m_durationMs);
    // Starts from the current width, so a slide reversed midway goes on from where it stopped.
    m_animation->setStartValue(m_revealedWidth);
    m_animation->setEndValue(width);
    connect(m_animation, &QPropertyAnimation::finished, this, [this, done] { setState(done); });
    if (width > 0)
        show();
    m_animation->start();
}

void PrefNetsDrawer::toggle()
{
    if (m_state == Closed || m_state == Closing)
        open();
    else
        close();
}

void PrefNetsDrawer::open()
{
    if (m_state == Open || m_state == Opening)
        return;
    slideTo(fullWidth(), Opening, Open);
}

void PrefNetsDrawer::close()
{
    if (m_state == Closed || m_state == Closing)
        return;
    slideTo(0, Closing, Closed);
}

void PrefNetsDrawer::closeNow()
{
    m_animation->stop();
    m_animation->disconnect(this);
    setRevealedWidth(0);
    setState(Closed);
}
