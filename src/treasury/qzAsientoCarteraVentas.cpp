/*
 * Builds the journal entries for collecting bills and for a collected bill that comes back unpaid.
 * Both builders take their input from public fields set beforehand, start the entry, select the
 * bank, write lines from the selected bill and publish last. A collection gathers its bills into
 * one bank debit; a return handles a single bill and credits the bank for it and for its charges.
 */
#include "treasury/qzAsientoCarteraVentas.h"

#include "accounting/accountingOptions.h"
#include "accounting/qzIVACaja.h"
#include "framework/data/kxDataSet.h"
#include "portfolio/dmBancos.h"

namespace treasury {

namespace {

// Origins of the entries (ZEVAsientosCab.Origen).
constexpr uint8_t kOrigenCarteraCobros = 3;
constexpr uint8_t kOrigenRemesaCobros = 5;

} // namespace

TAsientoCobro::TAsientoCobro(QObject* owner, TkxConnection* connection)
    : TAsientoCartera(owner, connection, portfolio::TCartera::Cobro)
{
}

void TAsientoCobro::Contabilizar()
{
    const accounting::TAccountingOptions& opciones = accounting::AccountingOptions();
    Empezar();
    SeleccionarBanco();
    Money total;
    // These outlive the loop because the single-bill branch below uses the last bill's values:
    // name and document on the bank line, series for the company, number for the origin.
    QString nombre, documento, numero;
    int serie = 0;
    for (qsizetype i = 0; i < Efectos.size(); ++i) {
        SeleccionarEfectoDeLista(Efectos, i);
        const Money importe = ImportePdte();
        nombre = DelEfecto("Nombre");
        documento = DelEfecto("Documento");
        numero = DelEfecto("Numero");
        serie = DcEfectos().FieldByName(QStringLiteral("Serie"))->AsInteger();
        AnadirCuentaDelEfecto();
        Linea(DelEfecto("Cuenta"), u'H', importe, QStringLiteral("COBRO FACTURA VTO: ") + Vencimiento(), documento,
              numero.toInt());
        // The pair debits and credits the same amount, so it shows the discount without changing
        // the balance or the bank total.
        if (Descuento) {
            // Name and date make a text of fixed width: 19 characters, a space and a 10-character
            // date, 30 in all. "TALLER" is padded with 13 spaces, and a name of 25 characters
            // loses its last 6.
            const QString concepto = nombre.left(19).leftJustified(19, u' ') + u' ' +
                                     DcEfectos().FieldByName(QStringLiteral("FechaVto"))->AsDateTime().date().toString(
                                         QStringLiteral("dd/MM/yyyy"));
            Linea(DelBanco("CuentaEfecDescontados"), u'D', importe, concepto, documento);
            Linea(DelBanco("CuentaDeudasPorEfectos"), u'H', importe, concepto, documento);
        }
        const Money iva = IVACaja().Registrar(DcEfectos());
        if (!iva.IsZero()) {
            Linea(opciones.ContableCuentaIVARepercutidoCriterioCaja, u'D', iva, nombre, documento);
            Linea(opciones.ContableCuentaIVARepercutidoCobradoCriterioCaja, u'H', iva, nombre, documento);
        }
        // Bills of 100 and 50 are credited separately and balanced by one bank debit of 150.
        total += importe;
    }
    OlvidarEfectos();
    if (!Remesa.isEmpty()) {
        Linea(DelBanco("CuentaContable"), u'D', total,
              QStringLiteral("REMESA COBRO ") + FechaRemesa.toString(QStringLiteral("dd-MM-yy")), Remesa);
        Publicar(0, kOrigenRemesaCobros, Remesa);
    } else {
        Linea(DelBanco("CuentaContable"), u'D', total, nombre, documento);
        Publicar(accounting::GetEmpresaContable(serie), kOrigenCarteraCobros, numero);
    }
}

void TAsientoCobro::Anular(int empresa, int ejercicio, int numero)
{
    AnularAsiento(Efectos, empresa, ejercicio, numero, true);
}

TAsientoImpagoCobro::TAsientoImpagoCobro(QObject* owner, TkxConnection* connection)
    : TAsientoCartera(owner, connection, portfolio::TCartera::Cobro)
{
}

void TAsientoImpagoCobro::Contabilizar()
{
    const accounting::TAccountingOptions& opciones = accounting::AccountingOptions();
    Empezar();
    SeleccionarBanco();
    SeleccionarEfecto(Efecto);
    const Money importe = ImportePdte();
    const QString cuenta = DelEfecto("Cuenta");
    const QString nombre = DelEfecto("Nombre");
    const QString documento = DelEfecto("Documento");
    AnadirCuentaDelEfecto();
    Linea(cuenta, u'D', importe, QStringLiteral("IMPAGO FACTURA VTO: ") + Vencimiento(), documento, Efecto);
    // Without charges there is no line here, and the bank line for them below has the same test,
    // so both exist or neither does. A bill of 100 with charges of 5 gives D 100 and D 5, then H
    // 100 and H 5 on the bank.
    if (!GastosImpago.IsZero())
        Linea(GastosACliente ? cuenta : CuentaGastos, u'D', GastosImpago, QStringLiteral("GASTOS IMPAGO: ") + nombre,
              documento);
    if (DcEfectos().FieldByName(QStringLiteral("FraContableNumero"))->AsInteger() != 0) {
        const Money iva = IVACaja().Impagar(DcEfectos());
        if (!iva.IsZero()) {
            Linea(opciones.ContableCuentaIVARepercutidoCriterioCaja, u'D', iva, nombre, documento);
            Linea(opciones.ContableCuentaIVARepercutidoCobradoCriterioCaja, u'H', iva, nombre, documento);
        }
    }
    const QString concepto = QStringLiteral("IMPAGO: ") + nombre;
    Linea(DelBanco("CuentaContable"), u'H', importe, concepto, documento);
    if (!GastosImpago.IsZero()) Linea(DelBanco("CuentaContable"), u'H', GastosImpago, concepto, documento);
    // The series is read from the bills component at this point, so the bill must still be the
    // selected one when the entry is published.
    Publicar(accounting::GetEmpresaContable(DcEfectos().FieldByName(QStringLiteral("Serie"))->AsInteger()),
             kOrigenCarteraCobros, QString::number(Efecto));
}

} // namespace treasury
