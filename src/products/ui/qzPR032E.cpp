/*
 * Shows the stock rows of one product, one line per warehouse, and hands back the warehouse of the
 * row chosen. The link's key drives the reading: its first element sets the company and its second
 * the product. The product and its rows are both read through Empresa(), so they belong to the
 * same company.
 */
#include "products/ui/qzPR032E.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "stock/dmMovimientos.h"

namespace products {

void TqzPR032E::mfOnCreate()
{
    dcStocks = CreateDataComponent<stock::TdcProductosStocks>(this, ConexionPropia());
    SetUp(dcStocks, QStringLiteral("Stocks"), QStringLiteral("Almacen;StockActual;Ubicacion;StockMinimo;StockPdtServir;StockPdtRecibir"),
          QStringLiteral("Codigo;Nombre"));
    SetGridMode(1);
    for (const char* name : {"CosteMedio", "CALValorExistencias"}) dcStocks->FieldByName(QString::fromLatin1(name))->SetVisible(false);
    // Pairs a field with the class name of the window its button opens. The name is captured by
    // value below because the button is pressed long after the loop has ended.
    const std::pair<const char*, const char*> detalles[] = {{"StockActual", "TqzPR002S"},
                                                            {"CosteMedio", "TqzPR002H"},
                                                            {"StockPdtServir", "TqzPR002P"},
                                                            {"StockPdtRecibir", "TqzPR002R"}};
    for (const auto& [field, window] : detalles)
        if (TkxFieldAnnex* annex = GetFieldAnnex(dcStocks->FieldByName(QString::fromLatin1(field))))
            annex->OnEditButton = [this, className = QString::fromLatin1(window)](TkxFieldAnnex*) { AbrirDetalle(className); };
}

// A key of [3, "A10"] gives company 3; an empty key falls back to the open company.
int TqzPR032E::Empresa() const
{
    const VariantList key = Link().InputValue.Elements();
    return key.isEmpty() ? Session().CurrentCompany : key.value(0).ToInt();
}

void TqzPR032E::SelectProducto()
{
    const VariantList key = Link().InputValue.Elements();
    dcProductos->SelectByPKForCompany(Empresa(), key.value(1));
}

void TqzPR032E::LoadRows(const QString& codigo)
{
    dcStocks->SelectWhereForCompany(Empresa(), {QStringLiteral("Producto")}, 0, QStringLiteral("Almacen"), Variant(codigo),
                                    Variant(QStringLiteral("=")));
}

// Without a current row the window stays open and no result is set. The result is stored before
// the modal result, so the caller finds it once the window closes.
void TqzPR032E::OpenRecord()
{
    if (!dcStocks->GetActive() || dcStocks->IsEmpty()) return;
    AlmacenElegido = dcStocks->FieldByName(QStringLiteral("Almacen"))->AsString();
    Link().ResultValue = AlmacenElegido;
    SetModalResult(mrOk);
}

void TqzPR032E::AbrirDetalle(const QString& className)
{
    if (!dcStocks->GetActive() || dcStocks->IsEmpty()) return;
    TkxHourglass hourglass;
    TkxModuleForm* window = CreateModule(className, this);
    // The detail windows get their key as [product, warehouse], in that order, and before they are
    // shown.
    window->Link().InputValue = VarArrayOf({Variant(Codigo()), dcStocks->FieldByName(QStringLiteral("Almacen"))->Value()});
    window->ShowModule();
}

} // namespace products
