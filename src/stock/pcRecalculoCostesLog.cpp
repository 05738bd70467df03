/*
 * Turns the texts of a recalculation run into values, formats its times and appends its log lines.
 * The functions keep no state between calls: the hour from HoraInicioRecalculo can go to
 * ProximoInicioRecalculo, and a line from LineaLogRecalculo to EscribirLogRecalculo, which adds
 * the line end.
 */
#include "stock/pcRecalculoCostesLog.h"

#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"

#include <QFile>

namespace stock {

const QString kNingunaEmpresa = QStringLiteral("No ha indicado ninguna empresa");

QStringList EmpresasRecalculo(const QString& texto)
{
    QStringList empresas;
    for (const QString& parte : texto.split(u'|')) {
        const QString item = parte.trimmed();
        if (item.isEmpty()) continue;
        bool ok = false;
        const int numero = item.toInt(&ok);
        // Both ends are accepted, 0 and 32767; "12|40000" stops the whole list, not just the
        // second item.
        if (!ok || numero < 0 || numero > 32767) RaiseStop(QStringLiteral("La empresa \"%1\" no es un número de empresa").arg(item));
        empresas << QString::number(numero);
    }
    if (empresas.isEmpty()) RaiseStop(kNingunaEmpresa);
    return empresas;
}

QTime HoraInicioRecalculo(const QString& texto)
{
    bool ok = false;
    int horas = texto.mid(0, 2).toInt(&ok);
    if (!ok) horas = 0;
    int minutos = texto.mid(3, 2).toInt(&ok);
    if (!ok) minutos = 0;
    // The remainder wraps values past the clock: "25:75" gives 01:15.
    return QTime(horas % 24, minutos % 60);
}

QDateTime ProximoInicioRecalculo(const QDateTime& ahora, const QTime& hora)
{
    const QDateTime hoy(ahora.date(), hora);
    // An hour equal to the present time counts as passed and goes to tomorrow.
    return hora > ahora.time() ? hoy : hoy.addDays(1);
}

QString TiempoRecalculo(qint64 milisegundos)
{
    // Whole seconds only: 93784999 ms are 93784 s, shown as "026:03:04".
    const qint64 segundos = milisegundos / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 3, 10, QLatin1Char('0'))
        .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString RecalculoCostesLogPath()
{
    return WindowsFolder() + QStringLiteral("/Recalculo Costes.Log");
}

QString LineaLogRecalculo(const QDateTime& momento, const QString& usuario, const QString& texto)
{
    return QStringLiteral("%1\t%2\t%3").arg(momento.toString(QStringLiteral("dd/MM/yy hh:mm")), usuario, texto);
}

bool EscribirLogRecalculo(const QString& fichero, const QString& linea)
{
    QFile f(fichero);
    // Opened without the text flag, so the line end below is written as it stands on every
    // platform.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray datos = (linea + QStringLiteral("\r\n")).toUtf8();
    return f.write(datos) == datos.size();
}

} // namespace stock
