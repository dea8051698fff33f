#include "velto/SystemLog.h"

#include <cerrno>
#include <cstdio>
#include <syslog.h>

namespace velto {

void systemLog(const QString &line)
{
    const QByteArray text = line.toUtf8();
    // openlog keeps the ident pointer: program_invocation_short_name lives
    // as long as the process.
    openlog(program_invocation_short_name, LOG_PID, LOG_USER);
    syslog(LOG_NOTICE, "%s", text.constData());
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.constData());
    std::fflush(stderr);
}

}  // namespace velto
