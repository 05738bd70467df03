/*
 * Works out what a supplier charges for a product and, once a line is saved, carries that line
 * back into the product, the supplier's tariff and the sale price. A search fills one record in
 * layers: the product card, then the variant's prices, which may end it, then the tariff rows.
 * ActualizarDatosCompra repeats that search, hands the result to the tariff update and then picks
 * a sale-price dialog by the product's cost base. The data components are created on first use and
 * shared, so a select in one method moves the record the others see; the sale-price methods expect
 * the product to be loaded already.
 */
#include "purchases/pcComunDocumentosCompras.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosTarifas.h"
#include "products/dmProductosVariantes.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "purchases/purchasesOptions.h"

namespace purchases {

namespace {

const QString kCcCRLF = QStringLiteral("\r\n");

TField* CcF(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }
Money CcCur(const TkxDataComponent& dc, const char* name) { return CcF(dc, name)->AsCurrency(); }
QString CcStr(const TkxDataComponent& dc, const char* name) { return CcF(dc, name)->AsString(); }
Money CcAbs(Money m) { return m < Money() ? -m : m; }
// A quantity kept as a float, to four decimals.
Money CcRound4(double value) { return Money::FromDouble(value); }

void CcEditIfBrowsing(TkxDataComponent& dc)
{
    // A record already in edit or insert state keeps its pending values and is not put into edit
    // again.
    if (dc.GetState() != TDataSetState::Edit && dc.GetState() != TDataSetState::Insert) dc.Edit();
}

} // namespace

void AplicarTramosTarifaCompra(TTarifaCompra& t, const QList<TTramoTarifaCompra>& tramos, Money cantidad, bool referenciaDeVariante,
                               const std::function<Money(const QString& unidad)>& cantPorUnidad)
{
    if (tramos.isEmpty()) return;
    // A single row applies even below its minimum: with a minimum of 10 and a quantity of 3 its
    // price is still taken, and CantMinima = 10 in the result is what shows it.
    if (tramos.size() == 1) t.CantMinima = CcRound4(tramos.first().CantMinima);
    else t.VariosTramos = true;
    for (qsizetype i = 0; i < tramos.size(); ++i) {
        const TTramoTarifaCompra& r = tramos[i];
        // Stopping at the first minimum not reached relies on ascending order. With minimums 1, 10
        // and 50 and a quantity of 12, the rows for 1 and 10 are applied in turn and the one for
        // 50 ends the walk, so the row for 10 wins. Unsorted rows could hide a break that was
        // reached.
        if (i > 0 && cantidad < CcRound4(r.CantMinima)) break;
        t.Clave = r.Clave;
        t.Precio = r.Precio;
        t.Dto1 = r.Dto1;
        t.Dto2 = r.Dto2;
        // Price and discounts are overwritten by every row applied, but a blank reference or unit
        // leaves the value of a lower row, or of the card, in place.
        if (!r.Referencia.trimmed().isEmpty() && !referenciaDeVariante) t.Referencia = r.Referencia;
        const QString unidad = r.UnidadMedida.trimmed();
        if (!unidad.isEmpty()) {
            t.UnidadMedida = unidad;
            t.CantPorUnidadMedida = cantPorUnidad ? cantPorUnidad(unidad) : Money();
        }
    }
}

TComunDocumentosCompras::TComunDocumentosCompras(QObject* owner, TkxConnection* connection) : QObject(owner), m_connection(connection) {}

TComunDocumentosCompras::~TComunDocumentosCompras() = default;

products::TdcProductos* TComunDocumentosCompras::GetProductos()
{
    // Created once and then reused, so references taken from here all point at the same loaded
    // record. The busy status lasts until this block ends.
    if (!m_productos) {
        TkxBusyStatus busy(QString());
        m_productos = CreateDataComponent<products::TdcProductos>(this, m_connection);
        // Edits made here are passed on like the product card's.
        m_productos->SincronizarECommerce = true;
    }
    return m_productos;
}

products::TdcProductosProveedores* TComunDocumentosCompras::GetProductosProveedores()
{
    if (!m_tarifas) m_tarifas = CreateDataComponent<products::TdcProductosProveedores>(this, m_connection);
    return m_tarifas;
}

products::TdcProductosUnidadesMed* TComunDocumentosCompras::GetProductosUnidadesMed()
{
    if (!m_unidades) m_unidades = CreateDataComponent<products::TdcProductosUnidadesMed>(this, m_connection);
    return m_unidades;
}

TTarifaCompra TComunDocumentosCompras::BuscarTarifaCompra(const QString& producto, const QString& atributo1, const QString& atributo2,
                                                          const QString& atributo3, Money cantPorUnidadMedida, Money cantidad,
                                                          int proveedor)
{
    // 1, 2. The cleared record.
    TTarifaCompra t;
    // Set ahead of the early returns, so an empty or unknown product still gives back the line's
    // quantity per unit, with price and discounts at zero.
    t.CantPorUnidadMedida = cantPorUnidadMedida;
    if (producto.trimmed().isEmpty()) return t;
    // 3. The product.
    products::TdcProductos& p = *GetProductos();
    if (!p.SelectByPK(Variant(producto))) return t;
    t.Referencia = CcStr(p, "Referencia");
    t.CodEAN = CcStr(p, "CodBarras");
    // 4. The card's price: its usual supplier's, or anyone's when it has none.
    const int habitual = CcF(p, "PreveedorHabitual")->AsInteger();
    // Without CosteFichaParaTodos, a product whose usual supplier is 7 gives supplier 9 no card
    // price: it stays at zero unless the variant or a tariff row fills it. With the flag, a zero
    // standard cost leads to the last cost below, without discounts.
    const bool deFicha = CosteFichaParaTodos ? !CcCur(p, "TCCosteEstandard").IsZero() : (proveedor == habitual || habitual == 0);
    if (deFicha) {
        t.Precio = CcCur(p, "TCCosteEstandard");
        t.Dto1 = CcCur(p, "TCDto1");
        t.Dto2 = CcCur(p, "TCDto2");
    } else if (CosteFichaParaTodos) {
        t.Precio = CcCur(p, "UltimoCoste");
    }
    // 5. In the unit of measure.
    if (cantPorUnidadMedida > Money()) t.Precio = CcAbs(cantPorUnidadMedida * t.Precio);
    else if (cantPorUnidadMedida < Money()) t.Precio = CcAbs(t.Precio);
    // 6. The variant's prices end the search.
    bool referenciaDeVariante = false;
    if (CcF(p, "DimVariantes")->AsInteger() >= 1) {
        const QString clave = products::JoinAtributosVariante(atributo1, atributo2, atributo3);
        if (!clave.isEmpty()) {
            if (!m_variantes) m_variantes = CreateDataComponent<products::TdcProductosVariantesPrecios>(this, m_connection);
            if (m_variantes->SelectByPK(VarArrayOf({Variant(producto), Variant(clave)}))) {
                const TkxDataComponent& v = *m_variantes;
                // Set by a price or a discount only. A variant that has just a barcode or a
                // reference passes those on and the search continues with the tariff rows; one
                // that has just a discount ends the search with the card's price still in Precio.
                bool encontrado = false;
                if (CcCur(v, "PrecioCoste") > Money()) {
                    t.Precio = CcCur(v, "PrecioCoste");
                    encontrado = true;
                }
                if (!CcCur(v, "DtoCoste1").IsZero()) {
                    t.Dto1 = CcCur(v, "DtoCoste1");
                    encontrado = true;
                }
                if (!CcCur(v, "DtoCoste2").IsZero()) {
                    t.Dto2 = CcCur(v, "DtoCoste2");
                    encontrado = true;
                }
                if (!CcStr(v, "CodBarras").trimmed().isEmpty()) t.CodEAN = CcStr(v, "CodBarras");
                if (!CcStr(v, "Referencia").trimmed().isEmpty()) {
                    t.Referencia = CcStr(v, "Referencia");
                    // Keeps the tariff walk from replacing the variant's reference with the one of
                    // a row.
                    referenciaDeVariante = true;
                }
                if (encontrado) {
                    t.PrecioVariante = true;
                    return t;
                }
            }
        }
    }
    // 7 to 9. The supplier's tariff rows by ascending minimum.
    QList<TTramoTarifaCompra> tramos;
    // Rows given by the callback replace the stored ones entirely and must come in ascending order
    // of minimum. Their Clave matters later: ActualizarTarifaProveedor selects the row to change
    // by it, and takes an empty one as no row applied.
    if (TramosTarifa) tramos = TramosTarifa(producto, proveedor);
    else tramos = LeerTramosTarifa(producto, proveedor);
    AplicarTramosTarifaCompra(t, tramos, cantidad, referenciaDeVariante, [&](const QString& unidad) {
        products::TdcProductosUnidadesMed& u = *GetProductosUnidadesMed();
        return u.SelectByPK(VarArrayOf({Variant(producto), Variant(unidad)})) ? u.GetCantidad() : Money();
    });
    return t;
}

QList<TTramoTarifaCompra> TComunDocumentosCompras::LeerTramosTarifa(const QString& producto, int proveedor)
{
    products::TdcProductosProveedores& r = *GetProductosProveedores();
    r.SelectWhere({QStringLiteral("Producto"), QStringLiteral("Proveedor")}, 0, QStringLiteral("CantMinima"),
                  VarArrayOf({Variant(producto), Variant(proveedor)}), VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    QList<TTramoTarifaCompra> tramos;
    for (r.First(); !r.Eof(); r.Next())
        tramos << TTramoTarifaCompra{VarArrayOf({CcF(r, "Producto")->Value(), CcF(r, "Proveedor")->Value()}),
                                     CcF(r, "CantMinima")->AsFloat(),
                                     CcCur(r, "TCCosteEstandard"),
                                     CcCur(r, "TCDto1"),
                                     CcCur(r, "TCDto2"),
                                     CcStr(r, "Referencia"),
                                     CcStr(r, "UnidadMedida")};
    return tramos;
}

void TComunDocumentosCompras::ActualizarDatosCompra(const TLineaCompraGuardada& l)
{
    // 1. The product.
    if (l.Producto.trimmed().isEmpty()) return;
    products::TdcProductos& p = *GetProductos();
    if (!p.SelectByPK(Variant(l.Producto))) return;
    // 2. Its last supplier, and its usual one when it has none.
    if (CcF(p, "ProveedorUltimo")->AsInteger() != l.Proveedor || CcF(p, "ProveedorUltimo")->IsNull()) {
        p.Edit();
        CcF(p, "ProveedorUltimo")->SetAsInteger(l.Proveedor);
        p.Post();
    }
    // Posted before step 3 reads the field again, so the supplier who becomes the usual one here
    // can also give the product his reference in the same call.
    if (CcF(p, "PreveedorHabitual")->AsInteger() == 0) {
        p.Edit();
        CcF(p, "PreveedorHabitual")->SetAsInteger(l.Proveedor);
        p.Post();
    }
    // 3. The usual supplier's reference, on a product without variants that has none.
    if (CcF(p, "PreveedorHabitual")->AsInteger() == l.Proveedor && CcF(p, "DimVariantes")->AsInteger() == 0 &&
        CcStr(p, "Referencia").trimmed().isEmpty() && !l.Referencia.trimmed().isEmpty()) {
        p.Edit();
        CcF(p, "Referencia")->SetAsString(l.Referencia);
        p.Post();
    }
    // 4. The price of one base unit.
    const Money precioBase = l.CantPorUnidadMedida > Money() ? products::CalcCociente(l.Precio, l.CantPorUnidadMedida) : l.Precio;
    // 5. The supplier's tariff.
    const TTarifaCompra tarifa =
        BuscarTarifaCompra(l.Producto, l.Atributo1, l.Atributo2, l.Atributo3, l.CantPorUnidadMedida, l.Cantidad, l.Proveedor);
    ActualizarTarifaProveedor(tarifa, l, precioBase);
    // 6. The sale price, by the product's cost base.
    if (tarifa.PrecioVariante) return;
    // Lines with a zero or negative quantity or net price have updated the suppliers and the
    // tariff by now, but never lead to a sale-price question.
    if (!(l.Cantidad > Money()) || !(l.PrecioNeto > Money())) return;
    // The component is shared and the steps above have worked on it, so the line's product is
    // selected again before its costs are compared.
    p.SelectByPK(Variant(l.Producto));
    const Money coste = CcCur(p, "TCCosteEstandard");
    const bool mismosDtos = CcCur(p, "TCDto1") == l.Dto1 && CcCur(p, "TCDto2") == l.Dto2;
    switch (p.GetBaseCalculo()) {
    case 1:
        if (coste != precioBase) ProponerPrecioVenta(l.IPV, l.PrecioNeto, l.Dto2, l.Dto1, precioBase);
        break;
    case 2:
        if (coste != precioBase || !mismosDtos) ProponerPrecioVenta(l.IPV, l.PrecioNeto, l.Dto2, l.Dto1, precioBase);
        else if (products::ProductsOptions().TratarRAEEComoCoste && CcCur(p, "IPV") != l.IPV)
            ProponerPrecioVenta(l.IPV, l.PrecioNeto, l.Dto2, l.Dto1, precioBase);
        break;
    case 3:
        ProponerPrecioVenta(l.IPV, l.PrecioNeto, l.Dto2, l.Dto1, precioBase);
        break;
    default:
        // With no calculated sale price there is only a review to offer. A card without a standard
        // cost is judged by the last cost from before the save, and only if the product has a sale
        // price to review.
        if (!coste.IsZero()) {
            if (precioBase != coste || !mismosDtos) RevisarPrecioVenta(l.PrecioNeto);
        } else if (l.PrecioNeto != l.UltimoCosteAnterior && !CcCur(p, "TVTarifaVenta").IsZero()) {
            RevisarPrecioVenta(l.PrecioNeto);
        }
        break;
    }
}

void TComunDocumentosCompras::ActualizarTarifaProveedor(const TTarifaCompra& tarifa, const TLineaCompraGuardada& l, Money precioBase)
{
    if (precioBase.IsZero() || !PurchasesOptions().ComprasActualizarTarifasProveedores) return;
    products::TdcProductosProveedores& r = *GetProductosProveedores();
    // Expects r in edit or insert state, as both callers below leave it, and posts the row itself.
    const auto escribir = [&] {
        CcF(r, "TCCosteEstandard")->SetAsCurrency(precioBase);
        CcF(r, "TCDto1")->SetAsCurrency(l.Dto1);
        CcF(r, "TCDto2")->SetAsCurrency(l.Dto2);
        CcF(r, "FechaActualizacion")->SetAsDateTime(QDateTime(l.Fecha, QTime(0, 0)));
        CcF(r, "Referencia")->SetAsString(l.Referencia);
        CcF(r, "UnidadMedida")->SetAsString(l.UnidadMedida);
        r.Post();
    };
    if (tarifa.Clave.IsEmpty()) {
        // A variant price ends the search before the tariff is read, so the empty key does not
        // mean that the supplier has no row; without this return a row would be appended for it.
        if (tarifa.PrecioVariante) return;
        r.SelectByPK(VarArrayOf({Variant(l.Producto), Variant(l.Proveedor)}));
        // The new row is added without a question, and its CantMinima is not set here.
        r.AppendRecord();
        CcF(r, "Producto")->SetAsString(l.Producto);
        CcF(r, "Proveedor")->SetAsInteger(l.Proveedor);
        escribir();
        return;
    }
    if (!r.SelectByPK(tarifa.Clave)) return;
    // Only cost and discounts count as a difference. A line that brings just another reference or
    // unit leaves the row untouched.
    if (CcCur(r, "TCCosteEstandard") == precioBase && CcCur(r, "TCDto1") == l.Dto1 && CcCur(r, "TCDto2") == l.Dto2) return;
    const TField* fecha = CcF(r, "FechaActualizacion");
    // Saving an older document must not put back an older price. Only the day is compared, so a
    // row dated the same day as the document, or without a date, goes on to the question.
    if (!fecha->IsNull() && fecha->AsDateTime().date() > l.Fecha) return;
    if (ShowMessageDlgEx(QStringLiteral("¿Desea actualizar la Tarifa de Compra del Proveedor ") + QString::number(l.Proveedor) + u'?',
                         QString(), TMsgDlgType::mtConfirmation, mbYesNo, 1, false, 0) != mrYes)
        return;
    CcEditIfBrowsing(r);
    escribir();
}

QString TComunDocumentosCompras::FormatoConIVA(Money importe) const
{
    if (!products::ProductsOptions().VentasConIVAIncluido) return QString();
    // GetProductos is not const and cannot be called from here, so the field that gives the
    // display format is used only if the product component already exists; otherwise the amount is
    // written as plain text.
    const TField* conIVA = m_productos ? CcF(*m_productos, "CALPrecioConIVA") : nullptr;
    const QString texto = conIVA ? products::PrecioMostrado(conIVA, importe) : importe.ToSqlText();
    return QStringLiteral(" (con IVA: ") + texto + u')';
}

// Takes the second discount before the first. Both are Money, so swapped arguments compile without
// notice.
void TComunDocumentosCompras::ProponerPrecioVenta(Money ipv, Money precioNeto, Money dto2, Money dto1, Money precioBase)
{
    products::TdcProductos& p = *GetProductos();
    const uint8_t base = p.GetBaseCalculo();
    // 1. Quotes and orders leave the last cost alone.
    if (OmitirBaseUltimoCoste && base == 3) return;
    // 2. The new cost.
    const bool raeeCoste = products::ProductsOptions().TratarRAEEComoCoste;
    Money coste;
    if (base == 1) coste = precioBase;
    else if (base == 2) coste = products::ApplyDescuentos({dto1, dto2}, precioBase) + (raeeCoste ? ipv : Money());
    else if (base == 3) coste = CcCur(p, "UltimoCoste");
    // 3. The new sale price, by the company's kind of margin.
    const Money actual = CcCur(p, "TVTarifaVenta");
    Money nueva = actual;
    if (base != 0) {
        const uint8_t redondeo = static_cast<uint8_t>(products::ClampRedondeo(CcF(p, "TVRedondeo")->AsInteger()));
        const uint8_t tipo = products::ProductsOptions().TipoCalculoMArgen;
        if (tipo == 1) nueva = products::CalcPrecioVentaMargenCoste(redondeo, coste, CcCur(p, "TVMargen"), p.GetPctIVA());
        else if (tipo == 2) nueva = products::CalcPrecioVentaMargenVenta(redondeo, coste, CcCur(p, "TVMargen"), p.GetPctIVA());
        else return;
    }
    // 4. The last cost that gives the same price asks nothing.
    if (base == 3 && nueva == actual) return;
    // 5. With VAT.
    const Money nuevaConIVA = nueva * (Money::FromInt(1) + CcCur(p, "CALIVA") / 100);
    // 6. The question.
    TkxOptionsRequest ask;
    ask.kind = TMsgDlgType::mtConfirmation;
    ask.message = QStringLiteral("El Coste del Producto ha Cambiado.\r\n¿Desea Actualizar el Precio de Venta en la Ficha del Producto?");
    ask.caption = QStringLiteral("Actualizar Ficha Producto: ") + CcStr(p, "Codigo");
    // The position in this list is the answer tested below, and descriptions runs parallel to it:
    // only the second option shows the current and new prices. Reordering one means changing all
    // three.
    ask.options = {QStringLiteral("Manualmente"), QStringLiteral("Automaticamente"), QStringLiteral("No")};
    const TField* tarifa = CcF(p, "TVTarifaVenta");
    ask.descriptions = {QString(),
                        QStringLiteral("Actual: ") + products::PrecioMostrado(tarifa, actual) + FormatoConIVA(CcCur(p, "CALPrecioConIVA")) +
                            kCcCRLF + QStringLiteral("Nueva: ") + products::PrecioMostrado(tarifa, nueva) + FormatoConIVA(nuevaConIVA),
                        QString()};
    ask.optionIndex = 0;
    const int answer = AskOptions(ask);
    // 7. What the answer does.
    if (answer == 0) {
        AbrirFichaProducto();
        return;
    }
    if (answer == 1) {
        // The new cost is posted first because the recalculations receive no cost and work on the
        // product itself. Base 3 needs no saving here, since its cost was read from the product.
        if (base == 1 || base == 2) GuardarCosteProducto(precioBase, dto1, dto2, ipv);
        p.RecalcTarifaVenta(false, true);
        p.RecalcTarifasEspeciales(false);
    }
    AvisarMargenMinimo(precioNeto);
}

void TComunDocumentosCompras::GuardarCosteProducto(Money precioBase, Money dto1, Money dto2, Money ipv)
{
    products::TdcProductos& p = *GetProductos();
    // Writes to whichever product is loaded, so the caller must have selected the right one.
    CcEditIfBrowsing(p);
    CcF(p, "TCCosteEstandard")->SetAsCurrency(precioBase);
    CcF(p, "TCDto1")->SetAsCurrency(dto1);
    CcF(p, "TCDto2")->SetAsCurrency(dto2);
    if (products::ProductsOptions().TratarRAEEComoCoste) CcF(p, "IPV")->SetAsCurrency(ipv);
    p.Post();
}

void TComunDocumentosCompras::RevisarPrecioVenta(Money precioNeto)
{
    products::TdcProductos& p = *GetProductos();
    TkxOptionsRequest ask;
    ask.kind = TMsgDlgType::mtConfirmation;
    ask.message = QStringLiteral("El Coste del Producto ha Cambiado.\r\n¿Revisar Precio Venta?");
    ask.caption = QStringLiteral("Revisar Tarifas: ") + CcStr(p, "Codigo");
    ask.options = {QStringLiteral("&Si"), QStringLiteral("&No")};
    ask.optionIndex = 0;
    // As in ProponerPrecioVenta, opening the card skips the margin check; any answer but the first
    // goes to it.
    if (AskOptions(ask) == 0) AbrirFichaProducto();
    else AvisarMargenMinimo(precioNeto);
}

void TComunDocumentosCompras::AvisarMargenMinimo(Money precioNeto)
{
    products::TdcProductos& p = *GetProductos();
    if (CcCur(p, "TVTarifaVenta").IsZero() || !PurchasesOptions().AvisaMargenMinimo) return;
    // Selects the loaded product again by its own code, so the margin is taken after any
    // recalculation ProponerPrecioVenta has just made.
    p.SelectByPK(CcF(p, "Codigo")->Value());
    const Money margen = products::CalcMargenPct(products::ProductsOptions().TipoCalculoMArgen, precioNeto, CcCur(p, "TVTarifaVenta"));
    // A margin equal to the minimum does not warn: with a minimum of 20, 20 is silent and 19.99
    // warns.
    if (PurchasesOptions().MargenMinimo > margen) ShowWarning(QStringLiteral("El Margen de Venta es inferior al Permitido"));
}

void TComunDocumentosCompras::AbrirFichaProducto()
{
    // With no hook installed the answer opens nothing and the calling method simply ends.
    if (TkxLookUpList::OpenModuleHook())
        TkxLookUpList::OpenModuleHook()(QStringLiteral("TqzPR002"), Variant(CcStr(*GetProductos(), "Codigo")));
}

QString TComunDocumentosCompras::BuscarProductoPorReferencia(int proveedor, const QString& referencia)
{
    const Variant iguales = VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
    products::TdcProductosProveedores& r = *GetProductosProveedores();
    // If the supplier's reference is on several products, the first in product order is returned.
    // Both searches move the shared components, so a product or tariff row loaded earlier has to
    // be selected again afterwards.
    if (r.SelectWhere({QStringLiteral("Referencia"), QStringLiteral("Proveedor")}, 1, QStringLiteral("Producto"),
                      VarArrayOf({Variant(referencia), Variant(proveedor)}), iguales))
        return CcStr(r, "Producto");
    products::TdcProductos& p = *GetProductos();
    if (p.SelectWhere({QStringLiteral("Referencia"), QStringLiteral("PreveedorHabitual")}, 1, QStringLiteral("Codigo"),
                      VarArrayOf({Variant(referencia), Variant(proveedor)}), iguales))
        return CcStr(p, "Codigo");
    return QString();
}

} // namespace purchases
