/*
 * Fills and checks the fields of a document line from barcodes, product codes, variants and units,
 * reaching them by field name so that different line datasets can share the code. Typed text is
 * decoded by TextoProducto or CodigoBarrasTecleado, which call the caller's actions; the
 * RellenarLinea functions write the line and TerminarLineaPorCodigo closes it with an abort. For a
 * change of unit the calls have an order: FactorUnidad before the new factors are loaded, then
 * AsignarFactoresUnidad, then AjustarANuevaUnidad. The company's settings are read afresh on each
 * call.
 */
#include "documents/kxEdicionLineas.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosVariantes.h"
#include "products/dmVariantes.h"
#include "stock/qmStock.h"

#include <algorithm>

namespace documents::edicion {

namespace {

TField* CampoLin(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

const QString kSinCodigoBarras = QStringLiteral("No existe ningun Producto con el Código de Barras: %s");

} // namespace

TEANPeso LeerEANPeso(const QString& codigo)
{
    // With a prefix of 2 digits, a product length of 5, a weight length of 5 and decimal position
    // 3, "2112345012503" gives product "12345" and weight text "01250", read as 01.250, that is
    // 1.25. Whatever follows the weight is ignored.
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    const int prefijo = static_cast<int>(empresa.EANPesoDigitosPrefijo.size());
    const int largoCodigo = std::max<int>(0, empresa.EANPesoCodigoLong);
    TEANPeso r;
    r.Producto = codigo.mid(prefijo, largoCodigo);
    const QString pesoTexto = codigo.mid(prefijo + largoCodigo, std::max<int>(0, empresa.EANPesoPesoLong));
    // The separator goes before the character at the decimal position.
    const int enteros = std::clamp<int>(empresa.EANPesoPesoPosDecimales - 1, 0, static_cast<int>(pesoTexto.size()));
    const QString entera = pesoTexto.left(enteros);
    const QString decimales = pesoTexto.mid(enteros);
    r.Peso = Money::FromSqlText(QStringLiteral("%1.%2").arg(entera.isEmpty() ? QStringLiteral("0") : entera,
                                                            decimales.isEmpty() ? QStringLiteral("0") : decimales))
                 .value_or(Money());
    return r;
}

TProductoEAN ProductoDeEAN(const stock::TqzBuscarPorEAN& buscador)
{
    // The finder holds its last result, so this is to be called right after a successful Buscar.
    // The variant key splits into the three attributes, in order.
    const auto atributos = products::SplitClaveVariante(buscador.ClaveVariante());
    return {buscador.Producto(), buscador.UnidadMedida(), atributos[0], atributos[1], atributos[2]};
}

void TextoProducto(const QString& texto, stock::TqzBuscarPorEAN& buscador, const TAccionesCodigo& acciones)
{
    const QString lector = masters::RegistroEmpresaActiva().TPVCharLectorOptico;
    if (!lector.isEmpty() && !texto.isEmpty() && texto.at(0) == lector.at(0)) {
        // At most 20 characters after the reader's prefix are looked up, and this branch raises
        // when nothing is found: scanned text is never taken as a product code.
        const QString codigo = texto.mid(1, 20);
        if (!buscador.Buscar(codigo)) RaiseStopFmt(kSinCodigoBarras, {Variant(codigo)});
        acciones.Anadir(ProductoDeEAN(buscador), texto);
    } else if (IsValidEAN(texto)) {
        const QString codigo = texto.trimmed();
        // The actions raise, so reaching the next line means that the code was not a weight
        // barcode. A valid EAN that the finder does not know falls through, and the function
        // returns normally.
        if (IsCompanyEan13(codigo)) acciones.AnadirPeso(codigo);
        if (buscador.Buscar(codigo)) acciones.Anadir(ProductoDeEAN(buscador), codigo);
    }
}

void CodigoBarrasTecleado(const QString& codigo, stock::TqzBuscarPorEAN& buscador, products::TdcProductos& productos,
                          const TAccionesCodigo& acciones)
{
    // The tests run from the most specific to the least, and each action leaves by raising. One
    // that returned would let the code run on to the later tests and end in the refusal at the
    // bottom.
    if (IsCompanyEan13(codigo)) acciones.AnadirPeso(codigo);
    if (buscador.Buscar(codigo)) acciones.Anadir(ProductoDeEAN(buscador), codigo);
    if (productos.SelectByPK(Variant(codigo))) {
        TProductoEAN p;
        p.Producto = codigo;
        // SelectByPK has moved `productos` to this product, so the unit read is its own sales
        // unit. Attributes stay empty.
        p.UnidadMedida = productos.FieldByName(QStringLiteral("UnidadMedidaVenta"))->AsString();
        acciones.Anadir(p, codigo);
    }
    RaiseStopFmt(kSinCodigoBarras, {Variant(codigo)});
}

void RellenarLineaEAN(const TkxDataComponent& lin, const TProductoEAN& producto, const QString& codEAN)
{
    // Producto goes first: with the rules of InstalarReglasProducto in place, writing it applies
    // the product, and the barcode's unit and attributes must be written over what that leaves.
    CampoLin(lin, "Producto")->SetAsString(producto.Producto);
    CampoLin(lin, "CodEAN")->SetAsString(codEAN);
    if (!producto.UnidadMedida.trimmed().isEmpty()) CampoLin(lin, "UnidadMedida")->SetAsString(producto.UnidadMedida);
    CampoLin(lin, "Atributo1")->SetAsString(producto.Atributo1);
    CampoLin(lin, "Atributo2")->SetAsString(producto.Atributo2);
    CampoLin(lin, "Atributo3")->SetAsString(producto.Atributo3);
    TField* cantidad = CampoLin(lin, "Cantidad");
    if (cantidad->AsCurrency().IsZero()) cantidad->SetAsCurrency(Money::FromInt(1));
}

void RellenarLineaEANPeso(const TkxDataComponent& lin, const QString& codigo)
{
    const TEANPeso leido = LeerEANPeso(codigo);
    CampoLin(lin, "Producto")->SetAsString(leido.Producto);
    CampoLin(lin, "CodEAN")->SetAsString(codigo);
    CampoLin(lin, "Unidades")->SetAsCurrency(Money::FromInt(1));
    CampoLin(lin, "Cantidad")->SetAsCurrency(leido.Peso);
}

bool AnadirProductosALineas(TkxDataComponent& lin, const QString& lista)
{
    TDataSet* ds = lin.DataSet();
    TField* producto = CampoLin(lin, "Producto");
    bool anadidas = false;
    for (const QString& parte : lista.split(u'|')) {
        const QString codigo = parte.trimmed();
        if (codigo.isEmpty()) continue;
        // A line already being edited takes the first code; a new one is appended only when none
        // is open. For "A1| |B2" the blank part is skipped and two lines are stored.
        if (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert) lin.Append();
        // A code that differs only in case is not written again, so the product's change handler
        // does not run a second time.
        if (producto->AsString().compare(codigo, Qt::CaseInsensitive) != 0) producto->SetAsString(codigo);
        CampoLin(lin, "Cantidad")->SetAsCurrency(Money::FromInt(1));
        lin.AppendRecord();
        anadidas = true;
    }
    return anadidas;
}

bool AnadirVariantesALineas(TkxDataComponent& lin, const QString& producto, const QList<products::TVarianteSeleccionada>& variantes)
{
    TDataSet* ds = lin.DataSet();
    TField* campoProducto = CampoLin(lin, "Producto");
    bool anadidas = false;
    for (const products::TVarianteSeleccionada& v : variantes) {
        // Only zero is skipped; a negative quantity makes a line too.
        if (v.Unidades == 0) continue;
        if (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert) lin.Append();
        if (campoProducto->AsString().compare(producto, Qt::CaseInsensitive) != 0) campoProducto->SetAsString(producto);
        CampoLin(lin, "Atributo1")->SetAsString(v.Atributo1);
        CampoLin(lin, "Atributo2")->SetAsString(v.Atributo2);
        CampoLin(lin, "Atributo3")->SetAsString(v.Atributo3);
        CampoLin(lin, "Cantidad")->SetAsCurrency(Money::FromDouble(v.Unidades));
        lin.AppendRecord();
        anadidas = true;
    }
    return anadidas;
}

void TerminarLineaPorCodigo(TkxDataComponent& lin, const std::function<void(const QString&)>& enfocarColumna)
{
    // Post stands outside the try, so a line that fails its checks raises its own error and no new
    // line is begun. Only the move of the focus may fail quietly, since the line is stored by
    // then.
    lin.Post();
    lin.Append();
    try {
        if (enfocarColumna) enfocarColumna(QString());
    } catch (...) {
    }
    throw EAbort(QString());
}

void InstalarReglasProducto(const TkxDataComponent& lin, const TReglasProducto& reglas)
{
    // The handlers hold copies of `reglas`, but Aplicando and Anterior are pointers into the
    // caller, which must outlive them. Aplicar runs before Anterior is updated, so it can still
    // compare with the old product, and if it raises the old one stays remembered.
    CampoLin(lin, "Producto")->OnChange = [reglas](TField* f) {
        reglas.Aplicar();
        *reglas.Anterior = f->AsString();
    };
    TField* dimensiones = CampoLin(lin, "DimVariantes");
    for (const char* atributo : {"Atributo1", "Atributo2", "Atributo3"})
        CampoLin(lin, atributo)->OnChange = [reglas, dimensiones](TField*) {
            // Applying a product may write the attributes itself; without this test each such
            // write would start another application inside the first.
            if (*reglas.Aplicando) return;
            if (dimensiones->AsInteger() > 0) reglas.Aplicar();
        };
    CampoLin(lin, "UnidadMedida")->OnValidate = [reglas](TField*) { reglas.Validar(*reglas.Anterior); };
}

void ComprobarUnidadProducto(const TkxDataComponent& lin, products::TdcProductos& productos,
                             products::TdcProductosUnidadesMed& unidadesMed, const QString& producto,
                             const QString& productoAnterior, const char* campoUnidad)
{
    // The base unit needs no row of its own in the units table, so only another unit is looked up.
    // A new product sold in "CAJA" with base "UN" must have a "CAJA" row; one with a blank sales
    // unit falls back to "UN" and passes. A line without a unit passes as well.
    const QString base = productos.FieldByName(QStringLiteral("UnidadMedidaBase"))->AsString();
    QString unidad;
    if (producto != productoAnterior) {
        unidad = productos.FieldByName(QString::fromLatin1(campoUnidad))->AsString();
        if (unidad.trimmed().isEmpty()) unidad = base;
    } else {
        unidad = CampoLin(lin, "UnidadMedida")->AsString();
    }
    if (!unidad.trimmed().isEmpty() && unidad != base)
        unidadesMed.SelectByPKOrRaise(VarArrayOf({Variant(producto), Variant(unidad)}));
}

void AsignarFactoresUnidad(const TkxDataComponent& lin, products::TdcProductos& productos,
                           products::TdcProductosUnidadesMed& unidadesMed)
{
    const QString producto = CampoLin(lin, "Producto")->AsString();
    const QString unidad = CampoLin(lin, "UnidadMedida")->AsString();
    // Both branches write both factors, so nothing of the previous unit is left behind. A unit
    // without a row, such as a base unit, takes the second branch.
    if (!unidad.trimmed().isEmpty() && unidadesMed.SelectByPK(VarArrayOf({Variant(producto), Variant(unidad)}))) {
        CampoLin(lin, "CantPorEnvase")->SetAsFloat(unidadesMed.GetCantPorEnvase());
        CampoLin(lin, "CantPorUnidadMedida")->SetAsCurrency(unidadesMed.GetCantidad());
    } else {
        CampoLin(lin, "CantPorUnidadMedida")->SetAsCurrency(Money());
        CampoLin(lin, "CantPorEnvase")->SetAsFloat(productos.FieldByName(QStringLiteral("CantPorEnvase"))->AsFloat());
    }
}

void IPVDeProducto(const TkxDataComponent& lin, const TkxDataComponent& cab, const products::TdcProductos& productos)
{
    // When the header does not apply it, the line's IPV is left as it was, not set to zero.
    if (CampoLin(cab, "AplicarIPV")->AsInteger() == 1)
        CampoLin(lin, "IPV")->SetAsCurrency(CampoLin(productos, "IPV")->AsCurrency());
}

void PesosDeProducto(const TkxDataComponent& lin, const products::TdcProductos& productos)
{
    for (const char* peso : {"PesoBruto", "PesoNeto", "Volumen"}) CampoLin(lin, peso)->SetValue(CampoLin(productos, peso)->Value());
}

double FactorUnidad(const TkxDataComponent& lin)
{
    // The packages factor wins when both are present. Read this before AsignarFactoresUnidad,
    // which overwrites the two fields.
    const double envase = CampoLin(lin, "CantPorEnvase")->AsFloat();
    return envase != 0 ? envase : CampoLin(lin, "CantPorUnidadMedida")->AsCurrency().ToDouble();
}

void AjustarANuevaUnidad(const TkxDataComponent& lin, Money unidades, double factorAnterior)
{
    const double cantPorEnvase = CampoLin(lin, "CantPorEnvase")->AsFloat();
    const Money cantPorUnidad = CampoLin(lin, "CantPorUnidadMedida")->AsCurrency();
    // With 24 units and an earlier factor of 1, a packages factor of 12 gives 2 packages; without
    // one, a unit factor of 6 gives quantity 4. If neither applies, the quantity becomes 24. The
    // zero tests also guard the divisions. `unidades` is the value from before the change, since
    // writing these fields may recalculate the line.
    if (cantPorEnvase != 0 && cantPorEnvase != factorAnterior)
        CampoLin(lin, "Envases")->SetAsFloat(unidades.ToDouble() / cantPorEnvase);
    else if (!cantPorUnidad.IsZero() && cantPorUnidad.ToDouble() != factorAnterior)
        CampoLin(lin, "Cantidad")->SetAsCurrency(unidades / cantPorUnidad);
    else
        CampoLin(lin, "Cantidad")->SetAsCurrency(unidades);
}

void CantidadesIntrastat(const TkxDataComponent& lin, const char* cantidad, const char* unidades)
{
    const Money c = CampoLin(lin, cantidad)->AsCurrency();
    const Money u = CampoLin(lin, unidades)->AsCurrency();
    CampoLin(lin, "IntrastatMasaNeta")->SetAsCurrency(c);
    // Quantity 10 with 120 units gives mass 10 and supplementary 120; 10 with 10 gives 10 and 0.
    CampoLin(lin, "IntrastatUnidadSuplementaria")->SetAsCurrency(u != c ? u : Money());
}

void ImporteIntrastat(const TkxDataComponent& lin)
{
    const Money importe = CampoLin(lin, "Importe")->AsCurrency();
    CampoLin(lin, "IntrastatImporteFacturado")->SetAsCurrency(importe);
    CampoLin(lin, "IntrastatValorEstadistico")->SetAsCurrency(importe);
}

void ValidarCantPorEnvase(const TkxDataComponent& lin, TField* campo)
{
    // Zero is accepted, as FactorUnidad reads it as no packages factor.
    if (campo->AsFloat() < 0) RaiseFieldError(campo, QStringLiteral("Valor Incorrecto"), CampoLin(lin, "Producto"));
}

void AsignarLote(TkxDataComponent& lin, const QString& lote, const QDate& caducidad)
{
    const TDataSetState st = lin.GetState();
    // Fields can only be written in edit or insert state. The line is not posted here, so the
    // caller decides when the batch is stored.
    if (st != TDataSetState::Edit && st != TDataSetState::Insert) lin.Edit();
    CampoLin(lin, "NumeroSerie")->SetAsString(lote);
    TField* fecha = CampoLin(lin, "FechaCaducidad");
    if (caducidad.isValid()) fecha->SetAsDateTime(QDateTime(caducidad, QTime(0, 0)));
    else fecha->Clear();
}

void MemoEnUnaLinea(TField* memo)
{
    memo->OnGetText = [](TField* f, QString& texto, bool mostrar) {
        texto = f->AsString();
        // Outside display the text keeps its real line breaks, so editing the memo does not
        // replace them with bars.
        if (!mostrar) return;
        // The pair goes first: replaced one by one, its two characters would give two bars for a
        // single break.
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
        texto.replace(u'\n', QStringLiteral(" | "));
        texto.replace(u'\r', QStringLiteral(" | "));
    };
}

} // namespace documents::edicion
