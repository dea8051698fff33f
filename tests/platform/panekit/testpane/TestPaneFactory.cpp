#include "TestPaneFactory.h"

#include "TestPane.h"

QStringList TestPaneFactory::principalClasses() const
{
    return {QStringLiteral("VeltoTestPane")};
}

velto::PreferencePane *TestPaneFactory::createPane(const velto::PaneBundle &bundle, QWidget *hostWindow)
{
    if (bundle.principalClass() != QLatin1String("VeltoTestPane"))
        return nullptr;
    if (bundle.infoValue(QStringLiteral("VeltoTestRefuseConstruction")).toBool())
        return nullptr;
    return new TestPane(bundle, hostWindow);
}
