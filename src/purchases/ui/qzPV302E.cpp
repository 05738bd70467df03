/*
 * Prints labels for delivery-note lines on top of the shared stock label report. The constructor
 * gives the base the lines table, its key and the line and note components; the base calls back
 * through Etiquetas and SeleccionarCabecera for what is particular to purchases. AcceptRecord lets
 * the base prepare a record first, then adds the stock row and rewrites the calculated texts.
 */
#include "purchases/ui/qzPV302E.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcInformesAlbaranesCompras.h"
#include "stock/dmMovimientos.h"

namespace purchases {

namespace qzPV302E {

TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner)
    : TqrEtiquetasLineasStock(owner, QStringLiteral("Etiquetas Compras"), QStringLiteral("AlbaranesComprasLin"),
                              {QStringLiteral("Numero"), QStringLiteral("Linea")}, true)
{
    dcLineas = CreateDataComponent<TdcAlbaranesComprasLin>(this, Conexion(), QStringLiteral("dcAlbaranesComprasLin"));
    dcCabecera = CreateDataComponent<TdcAlbaranesComprasCab>(this, Conexion(), QStringLiteral("dcAlbaranesComprasCab"));
    // Line and note must exist before they are handed to the base. The stock component is not part
    // of that call, so it is created afterwards and added to DataSets by hand.
    Iniciar(dcLineas, dcCabecera);
    dcStocks = CreateDataComponent<stock::TdcProductosStocks>(this, Conexion(), QStringLiteral("dcProductosStocks"));
    DataSets.Add(dcStocks->DataSet());
}

int TqrLiniaEtiquetas::Etiquetas() const
{
    return EtiquetasLineaAlbaranCompra(dcLineas->FieldByName(QStringLiteral("Descripcion"))->AsString(),
                                       dcLineas->FieldByName(QStringLiteral("Unidades"))->AsCurrency());
}

void TqrLiniaEtiquetas::SeleccionarCabecera()
{
    // A line whose note is missing raises an error here instead of printing a label without its
    // note.
    dcCabecera->SelectByPKOrRaise(Variant(dcLineas->FieldByName(QStringLiteral("Numero"))->AsString()));
}

void TqrLiniaEtiquetas::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    // The base call has to come first: nothing below selects the line or fills Calculados, and
    // both are read as it leaves them.
    TqrEtiquetasLineasStock::AcceptRecord(keyValues, currentCopy, copies, skip);
    if (skip || currentCopy > 1) return;
    const auto texto = [this](const char* campo) { return dcLineas->FieldByName(QString::fromLatin1(campo))->AsString(); };
    dcStocks->SelectByPK(VarArrayOf({Variant(texto("Producto")), Variant(texto("Almacen"))}));
    // The purchase label's own texts.
    const TField* caducidad = dcLineas->FieldByName(QStringLiteral("FechaCaducidad"));
    TDataSet* c = Calculados->DataSet();
    // Alergenos is both input and output: the base's text goes in and the result replaces it.
    // Running this again for a second copy would feed it its own result, which the check on
    // currentCopy prevents. A null expiry date is passed as an invalid QDate.
    const TCalculadosEtiquetaCompra calculados =
        CalculadosEtiquetaCompra(texto("Producto"), texto("NumeroSerie"), caducidad->IsNull() ? QDate() : caducidad->AsDateTime().date(),
                                 c->FieldByName(QStringLiteral("Alergenos"))->AsString());
    c->Edit();
    c->FieldByName(QStringLiteral("ProductoYLote"))->SetAsString(calculados.ProductoYLote);
    c->FieldByName(QStringLiteral("ProductoLoteYFechaCaducidad"))->SetAsString(calculados.ProductoLoteYFechaCaducidad);
    c->FieldByName(QStringLiteral("Alergenos"))->SetAsString(calculados.Alergenos);
    c->Post();
}

} // namespace qzPV302E

void TqzPV302E::mfOnCreate()
{
    SetTitle(QStringLiteral("Etiquetas Compras"));
    report = new qzPV302E::TqrLiniaEtiquetas(this);
    report->ReportName = Title();
    AskPrinter = false;
    SetReport(report);
}

} // namespace purchases
