/*
 * Settles how an invoice is paid: which payment method its amount takes, and which due dates and
 * amounts follow from a method's instalments. The first function follows replacements through a
 * reader the caller supplies, so it runs no query itself; the second hands plain values to the
 * due-date calculator and copies out its results. They share no state.
 */
#include "documents/kxFacturacionDocumentos.h"

#include "framework/data/kxExceptions.h"
#include "portfolio/kxCalculoVtos.h"

#include <QStringList>

namespace documents {

QString FormaPagoPorImporte(const QString& codigo, Money importe,
                            const std::function<std::optional<TMinimoFormaPago>(const QString& codigo)>& leer)
{
    QStringList cadena;
    QString actual = codigo;
    for (;;) {
        // Checking before the read ends a cycle here instead of looping for ever. If A below 100
        // gives B and B below 50 gives A, an amount of 70 stops at B, while 30 goes A, B, A and
        // raises.
        for (const QString& visto : std::as_const(cadena))
            if (visto.compare(actual.trimmed(), Qt::CaseInsensitive) == 0)
                throw EkxException(QStringLiteral("Las Formas de Pago por Importe Mínimo forman un ciclo: ") +
                                   (cadena + QStringList{actual.trimmed()}).join(QStringLiteral(" -> ")));
        cadena << actual.trimmed();
        const std::optional<TMinimoFormaPago> fp = leer(actual);
        if (!fp) throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"Formas de Pago\".").arg(actual.trimmed()));
        const QString otra = fp->SiMinimoCambiarPor.trimmed();
        // An amount equal to the minimum keeps the method. A method that names itself also ends
        // the chain, so it does not raise as a cycle.
        if (fp->ImporteMinimo != Money() && importe < fp->ImporteMinimo && !otra.isEmpty() &&
            otra.compare(actual.trimmed(), Qt::CaseInsensitive) != 0) {
            actual = otra;
            continue;
        }
        return actual.trimmed();
    }
}

QList<std::pair<QDate, Money>> PlazosFactura(Money importe, const QDate& fecha, const TPlazosFormaPago& forma,
                                             const TDiasPagoTitular& titular)
{
    portfolio::TkxCalculoVtos calculo;
    calculo.Importe = importe;
    calculo.Fecha = fecha;
    calculo.NumeroRecibos = forma.NumeroPlazos;
    calculo.PrimerPlazo = forma.PrimerPlazo;
    calculo.RestoPlazos = forma.RestoPlazos;
    calculo.DiaPago1 = titular.DiaPago1;
    calculo.DiaPago2 = titular.DiaPago2;
    calculo.DiaPago3 = titular.DiaPago3;
    calculo.Vacaciones = titular.Vacaciones;
    calculo.Prorroga = titular.Prorroga;
    calculo.Calcular();
    QList<std::pair<QDate, Money>> plazos;
    for (int i = 0; i < calculo.NumeroVencimientos(); ++i) {
        const portfolio::TkxVencimiento v = calculo.GetVencimiento(i);
        plazos.append({v.Fecha, v.Importe});
    }
    return plazos;
}

} // namespace documents
