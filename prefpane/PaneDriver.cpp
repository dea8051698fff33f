/*
 * Creates the driver session and initial snapshot; destruction stops the session.
 */
#include "PaneDriver.h"

PaneDriver::PaneDriver() : m_session(std::make_unique<DriverSession>()), m_snapshot(NicSnapshot::initial())
{
}

PaneDriver::~PaneDriver()
{
    m_session->stop();
}
