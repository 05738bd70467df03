/*
 * Collects the lines of a cash movement into one entry held in memory and posts it at the end.
 * EmpezarAsiento must come first, as it empties the entry that LineaDocumento and LineaDinero then
 * fill and Contabilizar hands to the accounting engine. The VAT registrar and the engine are
 * created on first use and kept for later movements. RegisterCajaRegistar gives portfolio a
 * factory, so that it can create this class through its own interface.
 */
#include "treasury/qzCajaRegistar.h"

#include "accounting/accountingOptions.h"
#include "accounting/qzAsiento.h"
#include "accounting/qzIVACaja.h"
#include "masters/qzRegistroEmpresaActiva.h"

namespace treasury {

// The state kept between calls. The connection is a plain pointer that is not owned here and must
// outlive the object; the registrar and the engine are owned and go with it.
struct TqzCajaRegistar::TDatos {
    TkxConnection* Connection = nullptr;
    accounting::TAsiento Asiento;
    std::unique_ptr<accounting::TqzZEVRegistrarMovimientoIVACaja> IVACaja;
    std::unique_ptr<accounting::TNURAsiento> Motor;

    void Linea(const QString& cuenta, const QString& centro, QChar signo, Money importe, const QString& concepto,
               const QString& documento)
    {
        accounting::TLineaAsiento* l = Asiento.AddLinea();
        l->Cuenta = cuenta;
        l->Centro = centro;
        l->Signo = signo;
        l->Importe = importe;
        l->Concepto = concepto;
        l->Documento = documento;
    }
};

TqzCajaRegistar::TqzCajaRegistar(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->Connection = connection;
}

TqzCajaRegistar::~TqzCajaRegistar() = default;

void TqzCajaRegistar::EmpezarAsiento(const QDate& fecha)
{
    // The same entry object serves one movement after another, so without this the lines of the
    // previous one would be posted again.
    d->Asiento.Clear();
    d->Asiento.SetFecha(fecha);
}

Money TqzCajaRegistar::RegistrarIVACaja(portfolio::TdcEfectos& efectos)
{
    if (!d->IVACaja) d->IVACaja = std::make_unique<accounting::TqzZEVRegistrarMovimientoIVACaja>(nullptr, d->Connection);
    return d->IVACaja->Registrar(efectos);
}

void TqzCajaRegistar::LineaDocumento(const QString& cuenta, const QString& centro, const QString& concepto,
                                     const QString& documento, bool ingreso, Money importe, Money iva)
{
    // Documents and money take opposite sides. Money in of 121 with 21 of VAT gives H 121, D 21
    // and H 21 here, and LineaDinero's D 121 brings both sides to 142.
    d->Linea(cuenta, centro, ingreso ? u'H' : u'D', importe, concepto, documento);
    if (iva.IsZero()) return;
    const accounting::TAccountingOptions& o = accounting::AccountingOptions();
    if (ingreso) {
        d->Linea(o.ContableCuentaIVARepercutidoCriterioCaja, centro, u'D', iva, concepto, documento);
        d->Linea(o.ContableCuentaIVARepercutidoCobradoCriterioCaja, centro, u'H', iva, concepto, documento);
    } else {
        d->Linea(o.ContableCuentaIVASoportadoCriterioCaja, centro, u'H', iva, concepto, documento);
        d->Linea(o.ContableCuentaIVASoportadoPagoCriterioCaja, centro, u'D', iva, concepto, documento);
    }
}

void TqzCajaRegistar::LineaDinero(const QString& cuenta, const QString& centro, const QString& concepto,
                                  const QString& documento, bool ingreso, Money importe)
{
    d->Linea(cuenta, centro, ingreso ? u'D' : u'H', importe, concepto, documento);
}

bool TqzCajaRegistar::Contabilizar(int serie, const QString& numero, int& ejercicio, int& asiento)
{
    if (!d->Motor) d->Motor = std::make_unique<accounting::TNURAsiento>(nullptr, d->Connection);
    accounting::TAsientoContabilizado resultado;
    const int empresa = accounting::GetEmpresaContable(serie);
    // Both branches pass the same company, entry, origin and number; only the engine's method
    // depends on the analytic accounting setting.
    if (masters::RegistroEmpresaActiva().ContableAnaliticaActivada)
        d->Motor->ContabilizarEnEmpresa(empresa, d->Asiento, kOrigenMovimientoCaja, numero, resultado);
    else
        d->Motor->ContabilizarYDiagnosticar(empresa, d->Asiento, kOrigenMovimientoCaja, numero, resultado);
    ejercicio = resultado.Ejercicio;
    asiento = resultado.Numero;
    return true;
}

void RegisterCajaRegistar()
{
    portfolio::RegisterRegistroCaja([](TkxConnection* connection) -> std::unique_ptr<portfolio::TRegistroMovimientoCaja> {
        return std::make_unique<TqzCajaRegistar>(nullptr, connection);
    });
}

} // namespace treasury
