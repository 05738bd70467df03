/*
 * Builds the journal entry that pays the bills listed in Efectos and undoes it again. Contabilizar
 * selects the bank, walks the bills one by one to write their lines, releases them, and publishes
 * the entry under the origin of a payment run or of single bills. The caller sets the public
 * fields, with the date and bank, before the call, since they are its only input.
 */
#include "treasury/qzAsientoCarteraPagos.h"

#include "accounting/accountingOptions.h"
#include "accounting/qzIVACaja.h"
#include "framework/data/kxDataSet.h"
#include "portfolio/dmBancos.h"

namespace treasury {

namespace {

// Origins of the entries (ZEVAsientosCab.Origen).
constexpr uint8_t kOrigenCarteraPagos = 4;
constexpr uint8_t kOrigenRemesaPagos = 6;

} // namespace

TAsientoPago::TAsientoPago(QObject* owner, TkxConnection* connection)
    : TAsientoCartera(owner, connection, portfolio::TCartera::Pago)
{
}

void TAsientoPago::Contabilizar()
{
    const accounting::TAccountingOptions& opciones = accounting::AccountingOptions();
    SeleccionarBanco();
    Empezar();
    Money total;
    QString numero;
    for (qsizetype i = 0; i < Efectos.size(); ++i) {
        SeleccionarEfectoDeLista(Efectos, i);
        const Money importe = ImportePdte();
        const QString nombre = DelEfecto("Nombre");
        const QString documento = DelEfecto("Documento");
        numero = DelEfecto("Numero");
        AnadirCuentaDelEfecto();
        Linea(DelEfecto("Cuenta"), u'D', importe, QStringLiteral("PAGO FACTURA VTO: ") + Vencimiento(), documento,
              numero.toInt());
        const Money iva = IVACaja().Registrar(DcEfectos());
        // The two VAT lines carry the same amount on opposite sides, so the entry stays balanced:
        // a bill of 121 with 21 of VAT gives D 121, H 21, D 21 and H 121.
        if (!iva.IsZero()) {
            Linea(opciones.ContableCuentaIVASoportadoCriterioCaja, u'H', iva, nombre, documento);
            Linea(opciones.ContableCuentaIVASoportadoPagoCriterioCaja, u'D', iva, nombre, documento);
        }
        // Bills of 100 and 50 in a run add up to one bank credit of 150 after the loop; with
        // BancoPorEfecto they give credits of 100 and 50 here and total stays zero.
        if (EsRemesa && !BancoPorEfecto)
            total += importe;
        else
            Linea(DelBanco("CuentaContable"), u'H', importe, nombre, documento);
    }
    OlvidarEfectos();
    if (EsRemesa) {
        if (!BancoPorEfecto) Linea(DelBanco("CuentaContable"), u'H', total, QStringLiteral("REMESA PAGOS"), Documento);
        Publicar(0, kOrigenRemesaPagos, Documento);
    } else {
        // Single bills are posted as single collections are: from the bills'
        // portfolio, so that the origin opens the last bill.
        Publicar(0, kOrigenCarteraPagos, numero);
    }
}

void TAsientoPago::Anular(int empresa, int ejercicio, int numero)
{
    AnularAsiento(Efectos, empresa, ejercicio, numero, false);
}

} // namespace treasury
