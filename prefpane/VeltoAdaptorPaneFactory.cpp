/*
 * Builds the pane for a bundle whose principal class is CVNVeltoPrefPane.
 */
#include "VeltoAdaptorPaneFactory.h"

#include "CVNVeltoPrefPane.h"

QStringList VeltoAdaptorPaneFactory::principalClasses() const
{
    return {QStringLiteral("CVNVeltoPrefPane")};
}

velto::PreferencePane *VeltoAdaptorPaneFactory::createPane(const velto::PaneBundle &bundle, QWidget *hostWindow)
{
    // Any other class gets null.
    if (bundle.principalClass() != QLatin1String("CVNVeltoPrefPane"))
        return nullptr;
    return new CVNVeltoPrefPane(bundle, hostWindow);
}
