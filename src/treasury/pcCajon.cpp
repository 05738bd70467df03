/*
 * Opens a cash drawer by one of two routes, chosen by the first character of the trimmed device
 * text; a blank text gives false.
 */
#include "treasury/pcCajon.h"

#include <QFile>
#include <QProcess>

namespace treasury {

QByteArray BytesAperturaCajon()
{
    // The zero goes in as a char because a C string would end there.
    return QByteArray("\x1b" "p", 2) + char(0) + char(100) + char(250);
}

bool AbrirCajon(const QString& dispositivo)
{
    const QString destino = dispositivo.trimmed();
    if (destino.isEmpty()) return false;
    if (destino.startsWith(u'/')) {
        QFile device(destino);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
        return device.write(BytesAperturaCajon()) == BytesAperturaCajon().size();
    }
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), destino, QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-s")});
    if (!lp.waitForStarted(5000)) return false;
    lp.write(BytesAperturaCajon());
    // lp reads its job from standard input up to end of file, so it would not finish without this.
    lp.closeWriteChannel();
    return lp.waitForFinished(10000) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
}

} // namespace treasury
