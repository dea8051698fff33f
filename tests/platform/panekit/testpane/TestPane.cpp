#include "TestPane.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

TestPane::TestPane(const velto::PaneBundle &bundle, QWidget *hostWindow) : velto::PreferencePane(bundle, hostWindow)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (++m_ticks == 1)
            emit firstStatusShown();
    });
    connect(this, &PreferencePane::revealRequested, this, [this](const QString &anchor) {
        log(QStringLiteral("reveal %1 selected=%2").arg(anchor).arg(int(isSelected())));
    });
    log(QStringLiteral("construct"));
}

TestPane::~TestPane()
{
    log(QStringLiteral("destroy"));
}

int TestPane::ticks() const
{
    return m_ticks;
}

void TestPane::log(const QString &line) const
{
    const QString path = qEnvironmentVariable("VELTO_TEST_PANE_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

bool TestPane::viewVisible() const
{
    auto *self = const_cast<TestPane *>(this);
    return self->isMainViewLoaded() && self->mainView()->isVisible();
}

QWidget *TestPane::createMainView()
{
    if (bundle().infoValue(QStringLiteral("VeltoTestNoView")).toBool())
        return nullptr;
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(
        bundle().localizedString(QStringLiteral("Greeting"), QStringLiteral("default"), QStringLiteral("Velto"))));
    return view;
}

void TestPane::didSelect()
{
    log(QStringLiteral("didSelect visible=%1").arg(int(viewVisible())));
    m_timer.start();
}

void TestPane::willUnselect()
{
    m_timer.stop();
    log(QStringLiteral("willUnselect visible=%1 ticks=%2").arg(int(viewVisible())).arg(m_ticks));
}
