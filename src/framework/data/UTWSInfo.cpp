#include "framework/data/UTWSInfo.h"

#include "framework/data/kxUtils.h"

#include <QSysInfo>

namespace {

// Kept for the life of the program once known.
QString g_workstationName;
bool g_known = false;

} // namespace

QString TWorkStationInfo::GetName()
{
    if (!g_known) {
        g_workstationName = IsRemoteSession() ? GetTerminalClientName().toUpper()
                                              : QSysInfo::machineHostName().left(15).toUpper();
        g_known = true;
    }
    return g_workstationName;
}

bool TWorkStationInfo::IsRemoteSession()
{
    return IsRemoteDesktop();
}

QString TWorkStationInfo::GetTerminalClientName()
{
    // "client-address client-port server-address server-port"
    const QString ssh = qEnvironmentVariable("SSH_CONNECTION").trimmed();
    if (!ssh.isEmpty()) return ssh.section(u' ', 0, 0, QString::SectionSkipEmpty);
    // "host:display[.screen]"; a local display has no host part.
    const QString display = qEnvironmentVariable("DISPLAY").trimmed();
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon <= 0) return {};
    QString host = display.left(colon);
    // "unix:0" is a local socket, not a client.
    if (host.compare(QStringLiteral("unix"), Qt::CaseInsensitive) == 0) return {};
    return host;
}
