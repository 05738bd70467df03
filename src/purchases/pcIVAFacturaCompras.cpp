/*
 * Carries the VAT rows' total into the purchase invoice and then compares the invoice with its
 * bills. The sum from SumaCuotasIVA is what AjustarImporteIVA expects as its amount.
 * AvisoEfectosFactura reads TotalFactura from the invoice's dataset, so it has to come after the
 * adjustment to judge the new total.
 */
#include "purchases/pcIVAFacturaCompras.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "products/kxPrecios.h"
#include "purchases/dmFacturasCompras.h"

namespace purchases {

const QString kEfectosNoSumanTotal = QStringLiteral("Los Efectos de la Factura no suman el Total Factura. Revise los Efectos.");

namespace {
Money CampoMoney(const TDataSet* ds, const char* campo) { return ds->FieldByName(QString::fromLatin1(campo))->AsCurrency(); }
} // namespace

Money SumaCuotasIVA(TDataSet* iva)
{
    Money suma;
    // A missing, closed or empty dataset gives zero, the same result as rows whose quotas cancel
    // out.
    if (!iva || !iva->Active() || iva->IsEmpty()) return suma;
    iva->DisableControls();
    // The destructor enables the controls again even when reading a field throws.
    struct Reactivar {
        TDataSet* ds;
        ~Reactivar() { ds->EnableControls(); }
    } reactivar{iva};
    // Taken before First moves the cursor, so that the scan can end on the row where it began.
    const int fila = iva->RecNo();
    for (iva->First(); !iva->Eof(); iva->Next()) suma += CampoMoney(iva, "CuotaIVA") + CampoMoney(iva, "CuotaRE");
    iva->SetRecNo(fila);
    return suma;
}

bool AjustarImporteIVA(TdcFacturasCompras& factura, Money cuotas)
{
    TDataSet* ds = factura.DataSet();
    // Equal amounts leave the record untouched: no edit, no save, and TotalFactura is not
    // recomputed either.
    if (!ds->Active() || ds->IsEmpty() || CampoMoney(ds, "ImporteIVA") == cuotas) return false;
    factura.Edit();
    try {
        ds->FieldByName(QStringLiteral("ImporteIVA"))->SetAsCurrency(cuotas);
        ds->FieldByName(QStringLiteral("TotalFactura"))
            ->SetAsCurrency(products::CalcTotalFactura(CampoMoney(ds, "ImporteNeto"), cuotas, CampoMoney(ds, "ImporteIRPF"),
                                                       CampoMoney(ds, "ImporteFinan"), CampoMoney(ds, "ImporteSuplidos")));
        factura.Post();
    } catch (...) {
        // A failed Post can leave the record in edit, so the change is dropped before the error
        // goes on to the caller.
        if (ds->State() != TDataSetState::Browse) factura.Cancel();
        throw;
    }
    return true;
}

Money SumaEfectosFactura(TkxConnection* connection, int empresa, const QString& numero, bool& hay)
{
    TkxQuery efectos;
    efectos.SetConnection(connection);
    efectos.SetSQL({QStringLiteral("SELECT ImporteInicial FROM Efectos"),
                    QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cartera = 1 AND Factura = :PARAM_FACTURA")});
    efectos.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    efectos.ParamByName(QStringLiteral("PARAM_FACTURA")).SetAsString(numero);
    efectos.Open();
    Money suma;
    hay = false;
    for (efectos.First(); !efectos.Eof(); efectos.Next()) {
        // Tells an invoice without bills from one whose bills add up to zero.
        hay = true;
        suma += efectos.FieldByName(QStringLiteral("ImporteInicial"))->AsCurrency();
    }
    return suma;
}

QString AvisoEfectosFactura(TdcFacturasCompras& factura)
{
    TDataSet* ds = factura.DataSet();
    if (!ds->Active() || ds->IsEmpty()) return QString();
    bool hay = false;
    const Money efectos = SumaEfectosFactura(factura.Connection(), ds->FieldByName(QStringLiteral("Empresa"))->AsInteger(),
                                             ds->FieldByName(QStringLiteral("Numero"))->AsString(), hay);
    // Bills of 60 and 50 against a total of 121 give the warning; no bills at all give none,
    // whatever the total.
    return hay && efectos != CampoMoney(ds, "TotalFactura") ? kEfectosNoSumanTotal : QString();
}

} // namespace purchases
