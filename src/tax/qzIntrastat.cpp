#include "tax/qzIntrastat.h"

#include "framework/data/kxExceptions.h"

namespace tax {

namespace {

const QString kSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");
const QString kNoCero = QStringLiteral("No puede ser 0");
const QString kIncorrecto = QStringLiteral("Valor Incorrecto");
const QString kDebeSerCero = QStringLiteral("El valor debe ser 0");

[[noreturn]] void RaiseIntrastatError(const QString& caption, const QString& message)
{
    throw EkxDCError(caption + QStringLiteral(": ") + message);
}

void Rellenado(const QString& value, const QString& caption)
{
    if (value.trimmed().isEmpty()) RaiseIntrastatError(caption, kSinRellenar);
}

bool SignosOpuestos(Money a, Money b) { return (a > Money() && b < Money()) || (a < Money() && b > Money()); }

// The value when the reference asks for one (not 0, of the reference's
// sign), else 0.
void SegunReferencia(bool pedido, Money valor, Money referencia, const QString& caption)
{
    if (pedido) {
        if (valor.IsZero()) RaiseIntrastatError(caption, kNoCero);
        if (SignosOpuestos(valor, referencia)) RaiseIntrastatError(caption, kIncorrecto);
    } else if (!valor.IsZero()) {
        RaiseIntrastatError(caption, kDebeSerCero);
    }
}

} // namespace

void CheckIntrastatCabecera(const QString& incoterms, const QString& naturaleza, const QString& modoTransporte,
                            const QString& /*puerto*/)
{
    Rellenado(incoterms, QStringLiteral("Incoterms (Intrastat)"));
    Rellenado(naturaleza, QStringLiteral("Intrastat - Naturaleza Transacción"));
    Rellenado(modoTransporte, QStringLiteral("Intrastat - Modo Transporte"));
}

void CheckIntrastatLinea(const QString& codigoNC, const QString& paisOrigen, int regimenEstadistico, Money unidades,
                         Money cantidad, Money importe, Money unidadSuplementaria, Money masaNeta, Money importeFacturado,
                         Money /*valorEstadistico*/)
{
    if (codigoNC.trimmed().isEmpty()) return;
    Rellenado(paisOrigen, QStringLiteral("Intrastat - País Origen"));
    if (regimenEstadistico == 0) RaiseIntrastatError(QStringLiteral("Intrastat - Rég. Estadís."), kSinRellenar);
    SegunReferencia(!cantidad.IsZero(), masaNeta, cantidad, QStringLiteral("Intrastat - Masa Neta"));
    SegunReferencia(cantidad != unidades, unidadSuplementaria, unidades, QStringLiteral("Intrastat - Und. Suplementaria"));
    SegunReferencia(!importe.IsZero(), importeFacturado, importe, QStringLiteral("Intrastat - Imp. Facturado"));
}

} // namespace tax
