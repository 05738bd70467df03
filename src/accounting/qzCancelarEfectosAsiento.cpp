/*
 * Settles a list of bills into an existing accounting entry. Ejecutar does the whole job in one
 * transaction: it loads the entry header, finds the last line number, then cancels each bill and
 * appends its lines, and finally appends one closing line per kind of bill. The data components
 * and the running state (entry key, model, last line number) live in TDatos, and every line is
 * written through Linea_, which depends on Ejecutar having set that state first.
 */
#include "accounting/qzCancelarEfectosAsiento.h"

#include "accounting/accountingOptions.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/qzIVACaja.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "portfolio/dmBancos.h"

namespace accounting {

namespace {
// An aggregate without GROUP BY returns one row even when the entry has no lines, and its value is
// then null; UltimaLinea tests for that.
const QString kSqlUltimaLineaCancelar = QStringLiteral(
    "SELECT MAX(Linea) FROM ZEVAsientosLin WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Numero = :NUMERO");
const QString kSqlCuentaExiste =
    QStringLiteral("SELECT COUNT(*) FROM ZEVCuentas WHERE Empresa = :EMPRESA AND Cuenta = :CUENTA");
// Neighbouring lines end up 10000 apart, so 9999 numbers stay free between them.
constexpr int kPasoLineaCancelar = 10000;
} // namespace

// Ejercicio, Numero, Linea and Modelo belong to the run in progress and are set again by each
// Ejecutar, so one object can serve several entries in turn. Connection is borrowed and must
// outlive the components created on it.
struct TpuCancelarEfectosAsiento::TDatos {
    TkxConnection* Connection = nullptr;
    std::unique_ptr<TdcZEVAsientosCab> Cab;
    std::unique_ptr<TdcZEVAsientosLin> Lin;
    std::unique_ptr<portfolio::TdcEfectos> Efectos;
    // Created by the first Ejecutar and kept for the following ones.
    std::unique_ptr<TqzZEVRegistrarMovimientoIVACaja> IVACaja;
    int Ejercicio = 0;
    int Numero = 0;
    // The number of the last line in the entry. Linea_ raises it before use, so it must hold the
    // highest existing number before the first call.
    int Linea = 0;
    int Modelo = 0;

    bool CuentaExiste(const QString& cuenta) const
    {
        const QList<VariantList> filas = KxPreparedRows(
            *Connection, kSqlCuentaExiste, {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("CUENTA"), Variant(cuenta)}});
        return !filas.isEmpty() && !filas.first().isEmpty() && filas.first().first().ToInt() > 0;
    }

    int UltimaLinea() const
    {
        const QList<VariantList> filas =
            KxPreparedRows(*Connection, kSqlUltimaLineaCancelar,
                           {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                            {QStringLiteral("EJERCICIO"), Variant(Ejercicio)},
                            {QStringLiteral("NUMERO"), Variant(Numero)}});
        // An entry without lines counts from 0, so its first new line becomes 10000.
        if (filas.isEmpty() || filas.first().isEmpty() || filas.first().first().IsNull()) return 0;
        return filas.first().first().ToInt();
    }
    // Appends the next line of the entry; no account when `cuenta` is empty,
    // an account missing from the chart in CuentaError.
    void Linea_(const QString& cuenta, const QString& signo, Money importe, const QString& concepto,
                const QString& documento, int efecto)
    {
        Linea += kPasoLineaCancelar;
        Lin->AppendRecord();
        Lin->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(Ejercicio);
        Lin->FieldByName(QStringLiteral("Numero"))->SetAsInteger(Numero);
        Lin->FieldByName(QStringLiteral("Linea"))->SetAsInteger(Linea);
        // One of the two fields is filled, never both: a code missing from the chart is kept in
        // CuentaError instead of stopping the run.
        if (!cuenta.isEmpty())
            Lin->FieldByName(CuentaExiste(cuenta) ? QStringLiteral("Cuenta") : QStringLiteral("CuentaError"))->SetAsString(cuenta);
        if (Modelo != 0) Lin->FieldByName(QStringLiteral("Modelo"))->SetAsInteger(Modelo);
        Lin->FieldByName(QStringLiteral("Signo"))->SetAsString(signo);
        Lin->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(importe);
        Lin->FieldByName(QStringLiteral("Concepto"))->SetAsString(concepto);
        Lin->FieldByName(QStringLiteral("Documento"))->SetAsString(documento);
        // The VAT and closing lines pass 0 and so carry no link to a bill.
        if (efecto != 0) Lin->FieldByName(QStringLiteral("Efecto"))->SetAsInteger(efecto);
        Lin->Post();
    }
};

TpuCancelarEfectosAsiento::TpuCancelarEfectosAsiento(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->Connection = connection;
    d->Cab.reset(CreateDataComponent<TdcZEVAsientosCab>(nullptr, connection));
    d->Lin.reset(CreateDataComponent<TdcZEVAsientosLin>(nullptr, connection));
    d->Efectos.reset(CreateDataComponent<portfolio::TdcEfectos>(nullptr, connection));
    for (TkxDataComponent* c : {static_cast<TkxDataComponent*>(d->Cab.get()), static_cast<TkxDataComponent*>(d->Lin.get()),
                                static_cast<TkxDataComponent*>(d->Efectos.get())})
        c->DisableControls();
}

// Defined here because TDatos is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
TpuCancelarEfectosAsiento::~TpuCancelarEfectosAsiento() = default;

// The lines added balance among themselves. A bill to collect of 100 and one to pay of 40 give H
// 100 and D 40, then the closing D 100 and H 40. Each VAT pair is a debit and a credit of the same
// amount, so it does not alter the closing totals.
void TpuCancelarEfectosAsiento::Ejecutar(int ejercicio, int numero, const QList<int>& efectos, int modelo)
{
    RunInTransaction(*d->Connection, [&] {
        d->Ejercicio = ejercicio;
        d->Numero = numero;
        d->Modelo = modelo;
        if (!d->IVACaja) d->IVACaja = std::make_unique<TqzZEVRegistrarMovimientoIVACaja>(nullptr, d->Connection);
        const TAccountingOptions& opciones = AccountingOptions();
        // A missing entry raises here, before any bill has been changed.
        d->Cab->SelectByPKOrRaise(Variant(VariantList{Variant(ejercicio), Variant(numero)}));
        d->Cab->Edit();
        d->Cab->Post();
        const QDateTime fecha = d->Cab->FieldByName(QStringLiteral("Fecha"))->AsDateTime();
        // Read again on every run, since the counter may still hold the last line of another
        // entry.
        d->Linea = d->UltimaLinea();

        // Collections and payments are totalled apart and not netted, because each kind gets its
        // own closing line.
        Money cobrado, pagado;
        bool cobros = false, pagos = false;
        QString nombre, documento;
        portfolio::TdcEfectos& e = *d->Efectos;
        for (int efecto : efectos) {
            e.SelectByPKOrRaise(Variant(efecto));
            e.Edit();
            e.FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(1);
            e.FieldByName(QStringLiteral("FechaCancel"))->SetAsDateTime(CurrentDateTime());
            e.FieldByName(QStringLiteral("FechaCobroPago"))->SetAsDateTime(fecha);
            e.FieldByName(QStringLiteral("Estado"))->SetAsInteger(static_cast<int>(portfolio::TEstadoEfecto::Contabilizado));
            e.Post();

            // Whatever is not Cobro is treated as a bill to pay.
            const bool cobro = e.FieldByName(QStringLiteral("Cartera"))->AsInteger() == static_cast<int>(portfolio::TCartera::Cobro);
            // Read after the Post above, so the line takes the pending amount as the saved record
            // shows it.
            const Money importe = e.FieldByName(QStringLiteral("ImportePdte"))->AsCurrency();
            const QString vto = e.FieldByName(QStringLiteral("FechaVto"))->AsDateTime().date().toString(QStringLiteral("dd-MM-yy"));
            // Document and name are overwritten on each turn; after the loop they hold those of
            // the last bill, which the closing lines use.
            documento = e.FieldByName(QStringLiteral("Documento"))->AsString();
            nombre = e.FieldByName(QStringLiteral("Nombre"))->AsString();
            if (cobro) {
                cobros = true;
                cobrado += importe;
            } else {
                pagos = true;
                pagado += importe;
            }
            d->Linea_(e.FieldByName(QStringLiteral("Cuenta"))->AsString(), cobro ? QStringLiteral("H") : QStringLiteral("D"),
                      importe, (cobro ? QStringLiteral("COBRO FACTURA VTO: ") : QStringLiteral("PAGO FACTURA VTO: ")) + vto,
                      documento, efecto);
            // The cash-basis VAT of the bill's book invoice, moved from the
            // pending to the collected (paid) account.
            if (e.FieldByName(QStringLiteral("FraContableNumero"))->AsInteger() != 0) {
                // The register works on the bill the component stands on, so this must come before
                // the next bill is selected. A zero result writes no VAT lines.
                const Money iva = d->IVACaja->Registrar(e);
                if (!iva.IsZero()) {
                    if (cobro) {
                        d->Linea_(opciones.ContableCuentaIVARepercutidoCriterioCaja, QStringLiteral("D"), iva, nombre, documento, 0);
                        d->Linea_(opciones.ContableCuentaIVARepercutidoCobradoCriterioCaja, QStringLiteral("H"), iva, nombre, documento, 0);
                    } else {
                        d->Linea_(opciones.ContableCuentaIVASoportadoCriterioCaja, QStringLiteral("H"), iva, nombre, documento, 0);
                        d->Linea_(opciones.ContableCuentaIVASoportadoPagoCriterioCaja, QStringLiteral("D"), iva, nombre, documento, 0);
                    }
                }
            }
            if (OnEfectoCancelado) OnEfectoCancelado(efecto);
        }
        // With an empty list this also sets the text, but neither flag below is set and no line is
        // written.
        if (efectos.size() != 1) documento = QStringLiteral("VARIOS");
        // The flag decides, not the total: bills whose amounts add up to zero still get their
        // closing line.
        if (cobros) d->Linea_(QString(), QStringLiteral("D"), cobrado, nombre, documento, 0);
        if (pagos) d->Linea_(QString(), QStringLiteral("H"), pagado, nombre, documento, 0);
    });
}

} // namespace accounting
