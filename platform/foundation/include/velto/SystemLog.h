#pragma once

#include <QString>

namespace velto {

/// Writes one line to the system log (syslog, with the program's name as its
/// ident, so it reaches the journal) and the same line to standard error.
void systemLog(const QString &line);

}  // namespace velto
