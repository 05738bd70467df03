// The line rules of the stock journals: numbering and defaults, the line
// before the edit handed to the stock check, the product and its copy into
// the line, the calculated stock and the regularisation's difference, the
// quantity, units and packages chain, the posting checks and the locations
// written back to the product's stock row.
#include "stock/pcEdicionDiariosMovProductos.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosVariantes.h"
#include "stock/dmDiarios.h"
#include "stock/dmMovimientos.h"
#include "stock/qmProductos.h"
#include "stock/qzStock.h"
#include "stock/stockLineas.h"

namespace stock {

namespace {

// Sets a flag for the length of a step.
class TGuardaDiario {
public:
    // The destructor lowers the flag to false whatever it was before, so two guards must not be
    // nested on the same flag: the inner one would end the outer one's protection early. Being a
    // destructor, it also runs when the step throws.
    explicit TGuardaDiario(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TGuardaDiario() { m_flag = false; }
    TGuardaDiario(const TGuardaDiario&) = delete;
    TGuardaDiario& operator=(const TGuardaDiario&) = delete;

private:
    // Held by reference, so the flag must outlive the guard; here the flags are members of the
    // component and the guards are locals of its methods and handlers.
    bool& m_flag;
};

// Turns a package size held as a floating-point field into Money, so that it is compared with
// zero, multiplied and divided in the same type as the units.
Money diarioPorEnvase(const TField* f) { return Money::FromDouble(f->AsFloat()); }

} // namespace

// Wires the line dataset to the rules below. A field's OnValidate may refuse a value by raising,
// and its OnChange then derives the other fields. Since those handlers write fields that have
// handlers of their own, the flags m_recalculando, m_sincCantidades, m_sincFisico and
// m_fijandoFisico cut the chains short. While m_masivo is set, the product validation, the line
// numbering and the clearing of a price without units are skipped.
void TpcEdicionDiariosMovProductos::InstalarLineas()
{
    TDataSet* ds = m_lin->DataSet();
    ds->BeforeInsert = [this](TDataSet*) { LinBeforeInsert(); };
    ds->AfterInsert = [this](TDataSet*) {
        if (m_masivo) return;
        // An empty remembered product makes the first product entered count as new, so RecalcLinea
        // copies its data into the line. An inserted line also has no earlier version to hand to
        // the stock check.
        m_productoRecordado.clear();
        m_stock->ClearLineaAnterior();
    };
    ds->BeforeEdit = [this](TDataSet*) { m_lin->RepostMaster(); };
    ds->AfterEdit = [this](TDataSet*) { LinAfterEdit(); };
    ds->BeforeDelete = [this](TDataSet*) { m_lin->RepostMaster(); };
    ds->BeforePost = [this](TDataSet*) { LinBeforePost(); };
    ds->AfterPost = [this](TDataSet*) { LinAfterPost(); };
    // Back in browse, the product record of the last line is let go; what
    // a line's rules read is read again in its next edit.
    ds->AddListener([this](TDataChange cambio, TField*) {
        if (cambio != TDataChange::StateChanged) return;
        // Emptying this key makes ProductoCargado answer false, so the next CargarProducto selects
        // the records again instead of relying on what an earlier edit read.
        m_leido.Producto.clear();
        m_leido.HayCoste = false;
        // In a bulk run the validated warehouse is kept across lines, so consecutive lines of the
        // same warehouse do not look it up again.
        if (!m_masivo) m_leido.AlmacenValidado.clear();
        // The notification does not say which state was left, so the last one seen is kept in
        // m_estadoLineas. It must be read before it is overwritten, or the move from editing to
        // browse could not be told apart from others.
        const int antes = m_estadoLineas;
        m_estadoLineas = static_cast<int>(m_lin->DataSet()->State());
        const bool editaba =
            antes == static_cast<int>(TDataSetState::Edit) || antes == static_cast<int>(TDataSetState::Insert);
        if (editaba && m_estadoLineas == static_cast<int>(TDataSetState::Browse) && m_productos)
            m_productos->SelectByPK(Variant(QString()));
    });
    m_lin->OnNewRecordHandler = [this](TkxDataComponent*) {
        // The figures start at the table's 0, so that a later change finds
        // the row it reads.
        TGuardaDiario fijando(m_fijandoFisico);
        // With m_fijandoFisico raised, UnidStockFisico can take its 0 in journals other than 1,
        // where its validation would otherwise raise. It also keeps CalcDiferencia from running on
        // half-filled figures. Values already present are kept.
        for (const char* cifra : {"Unidades", "Cantidad", "UnidStockFisico", "EnvasesStockFisico", "UnidStockCalculadas",
                                  "EnvasesStockCalculados", "Precio", "Importe", "PrecioNeto", "CantPorUnidadMedida",
                                  "Etiquetas"})
            if (LinCampo(cifra)->IsNull()) LinCampo(cifra)->SetAsInteger(0);
        // LinBeforeInsert has worked this number out; it does not do so in a bulk run, so there
        // the line's number is left alone.
        if (!m_masivo) LinCampo("Linea")->SetAsInteger(m_nuevaLinea);
        LinCampo("Almacen")->SetAsString(m_almacenDefecto);
    };

    TField* producto = LinCampo("Producto");
    producto->OnSetText = [this](TField* f, const QString& texto) { TextoProducto(f, texto); };
    // An empty product passes without a lookup. For any other, the records are loaded here, before
    // OnChange fires, so CambioProducto can usually reuse them.
    producto->OnValidate = [this](TField* f) {
        if (m_masivo || f->AsString().trimmed().isEmpty()) return;
        SetProducto(f->AsString(), LinCampo("Almacen")->AsString());
    };
    producto->OnChange = [this](TField*) { CambioProducto(); };
    LinCampo("UnidadMedida")->OnValidate = [this](TField*) {
        if (m_masivo || m_productoRecordado.isEmpty()) return;
        SetProducto(m_productoRecordado, LinCampo("Almacen")->AsString());
    };
    LinCampo("UnidadMedida")->OnChange = [this](TField*) { CambioUnidadMedida(); };
    LinCampo("Almacen")->OnValidate = [this](TField* f) {
        const QString almacen = f->AsString();
        if (almacen.isEmpty()) return;
        // The warehouse found last, still the warehouse component's record,
        // is not looked for again.
        if (almacen == m_leido.AlmacenValidado && m_almacenes->GetActive() && !m_almacenes->IsEmpty() &&
            m_almacenes->FieldByName(QStringLiteral("Codigo"))->AsString() == almacen)
            return;
        m_almacenes->SelectByPKOrRaise(Variant(almacen));
        m_leido.AlmacenValidado = almacen;
    };
    LinCampo("Almacen")->OnChange = [this](TField*) { RecalcLinea(); };
    // The batch and the expiry date are part of both the cost lookup and the calculated stock, so
    // a change in either needs the whole line recalculated.
    for (const char* nombre : {"NumeroSerie", "FechaCaducidad"})
        LinCampo(nombre)->OnChange = [this](TField*) {
            if (!m_recalculando) RecalcLinea();
        };
    // The attributes narrow the calculated stock by variant, which matters only when the line has
    // variant dimensions. RecalcLinea itself copies attributes from the product, hence the check
    // on m_recalculando.
    for (const char* nombre : {"Atributo1", "Atributo2", "Atributo3"})
        LinCampo(nombre)->OnChange = [this](TField*) {
            if (!m_recalculando && LinCampo("DimVariantes")->AsInteger() > 0) RecalcLinea();
        };
    LinCampo("Cantidad")->OnChange = [this](TField*) { CambioCantidades(true); };
    LinCampo("Unidades")->OnChange = [this](TField*) { CambioCantidades(false); };
    LinCampo("Envases")->OnChange = [this](TField*) { CambioEnvases(); };
    TField* porEnvase = LinCampo("CantPorEnvase");
    // Zero is accepted and means that no package size applies: the conversions below then skip the
    // package side instead of dividing by zero.
    porEnvase->OnValidate = [this](TField* f) {
        if (f->AsFloat() < 0) RaiseFieldError(f, QStringLiteral("Valor Incorrecto"), LinCampo("Linea"));
    };
    // A package size typed by the user rescales the units from the packages: 5 packages going from
    // 10 to 12 each become 60 units. When RecalcLinea sets the size, the units must stay, so
    // nothing happens.
    porEnvase->OnChange = [this](TField*) {
        if (!m_recalculando) CambioEnvases();
    };
    // RecalcLinea works out the amount itself when it ends, so its own price change does not need
    // to do it here.
    LinCampo("Precio")->OnChange = [this](TField*) {
        if (!m_recalculando) CalcImporte();
    };
    // The counted stock belongs to journal 1, the regularisation. Elsewhere a change is refused,
    // except for the initial value set under m_fijandoFisico.
    LinCampo("UnidStockFisico")->OnValidate = [this](TField* f) {
        if (m_diario != 1 && !m_fijandoFisico)
            RaiseStopFmt(QString::fromUtf8("El campo \"%s\" no se puede usar en esta situación"),
                         {Variant(f->DisplayName())});
    };
    LinCampo("UnidStockFisico")->OnChange = [this](TField*) { CambioStockFisico(); };
    LinCampo("EnvasesStockFisico")->OnChange = [this](TField*) { CambioEnvasesStockFisico(); };

    // The fields' buttons.
    GetFieldAnnex(LinCampo("Cantidad"))->OnEditButton = [this](TkxFieldAnnex*) { SelectVariantes(); };
    GetFieldAnnex(LinCampo("UnidStockFisico"))->OnEditButton = [this](TkxFieldAnnex*) { SelectVariantes(); };
    GetFieldAnnex(LinCampo("NumeroSerie"))->OnEditButton = [this](TkxFieldAnnex*) { SelectLote(); };
    GetFieldAnnex(LinCampo("FechaCaducidad"))->OnEditButton = [this](TkxFieldAnnex*) { SelectLote(); };
}

// ------------------------------------------------------------ events

void TpcEdicionDiariosMovProductos::LinBeforeInsert()
{
    if (m_masivo) return;
    // The number for the new line must be ready before the record is created, because
    // OnNewRecordHandler copies it from m_nuevaLinea. Steps of 10000 leave room for lines in
    // between: after 30000 comes 40000.
    ClearDataSetSort(m_lin->DataSet());
    const int ultima = UltimaLinea();
    m_nuevaLinea = ultima + 10000;
    m_lin->RepostMaster();
}

void TpcEdicionDiariosMovProductos::LinAfterEdit()
{
    const QString producto = LinCampo("Producto")->AsString();
    // Remembering the stored product lets later rules tell a real change of product from a
    // recalculation of the same one, which must not copy the product's defaults over the line
    // again.
    m_productoRecordado = producto;
    // Type 1 is an exit. Only then is the stored line handed over as the earlier movement; for an
    // entry, whatever was held before is cleared so that it cannot affect this line's check.
    if (LinCampo("Tipo")->AsInteger() == 1) m_stock->SetLineaAnterior(PartidaDeLinea(*m_lin));
    else m_stock->ClearLineaAnterior();
    if (!producto.isEmpty()) CargarProducto(producto, LinCampo("Almacen")->AsString());
}

// Matching keys are not enough: the product and stock components are shared, so their current
// records are compared as well. The stock row must match on both product and warehouse.
bool TpcEdicionDiariosMovProductos::ProductoCargado(const QString& producto, const QString& almacen) const
{
    if (m_leido.Producto.isEmpty() || m_leido.Producto != producto || m_leido.Almacen != almacen) return false;
    // Still the components' records (another step may have read others).
    const auto es = [](const TkxDataComponent* dc, const char* campo, const QString& valor) {
        return dc && dc->GetActive() && !dc->IsEmpty() && dc->FieldByName(QString::fromLatin1(campo))->AsString() == valor;
    };
    return es(m_productos, "Codigo", producto) && es(m_stocks, "Producto", producto) && es(m_stocks, "Almacen", almacen);
}

void TpcEdicionDiariosMovProductos::CargarProducto(const QString& producto, const QString& almacen)
{
    if (ProductoCargado(producto, almacen)) return;
    // The key is emptied before the selects and filled after them, so a select that raises or
    // finds nothing cannot leave it claiming records that are not there.
    m_leido.Producto.clear();
    Productos()->SelectByPKOrRaise(Variant(producto));
    // The journal reads the row's locations, never its stock figures.
    TdcProductosStocks* stocks = Stocks();
    stocks->CalcularCifras = false;
    // A product without a stock row in this warehouse is not an error. The key stays empty, so the
    // next call selects again, and RecalcLinea finds no locations to copy.
    if (!stocks->SelectByPK(VarArrayOf({Variant(producto), Variant(almacen)}))) return;
    m_leido.Producto = producto;
    m_leido.Almacen = almacen;
}

// Validates a product, or a unit against its product, by loading the records and showing the
// product's warnings. A call made while another is in progress returns at once.
void TpcEdicionDiariosMovProductos::SetProducto(const QString& producto, const QString& almacen)
{
    if (m_comprobandoProducto) return;
    TGuardaDiario guarda(m_comprobandoProducto);
    CargarProducto(producto, almacen);
    m_productos->ConfirmProductoWarnings();
    const QString unidad = LinCampo("UnidadMedida")->AsString();
    // For a product other than the remembered one the line's unit is not checked, because
    // RecalcLinea is about to replace it with the new product's base unit. The base unit needs no
    // row of its own, so only a different unit is looked up, and a missing row raises.
    if (producto != m_productoRecordado || unidad.isEmpty()) return;
    if (unidad == m_productos->FieldByName(QStringLiteral("UnidadMedidaBase"))->AsString()) return;
    UnidadesMed()->SelectByPKOrRaise(VarArrayOf({Variant(producto), Variant(unidad)}));
}

void TpcEdicionDiariosMovProductos::CambioProducto()
{
    // The order matters. RecalcLinea recognises a new product by comparing it with
    // m_productoRecordado, so the memory is updated after it; the other way round, no defaults
    // would be copied. The quantities are then reset, so code that fills a line must set Producto
    // before Cantidad or Unidades.
    RecalcLinea();
    m_productoRecordado = LinCampo("Producto")->AsString();
    LinCampo("Cantidad")->SetAsCurrency(Money());
    LinCampo("Unidades")->SetAsCurrency(Money());
}

// ------------------------------------------------------------ the line recalculated

void TpcEdicionDiariosMovProductos::RecalcLinea()
{
    if (m_recalculando) return;
    const QString producto = LinCampo("Producto")->AsString();
    if (producto.trimmed().isEmpty()) return;
    // Declared before the guard and therefore destroyed after it: the amount is worked out once
    // m_recalculando is down again, on each way out from this point, including an exception.
    struct TFinal {
        TpcEdicionDiariosMovProductos* c;
        ~TFinal() { c->CalcImporte(); }
    } importe{this};
    TGuardaDiario guarda(m_recalculando);
    const QString almacen = LinCampo("Almacen")->AsString();
    // 1. The product and its stock row.
    CargarProducto(producto, almacen);
    auto prod = [this](const char* nombre) { return m_productos->FieldByName(QString::fromLatin1(nombre)); };
    // 2. A new product is copied into the line.
    if (producto != m_productoRecordado) {
        LinCampo("Descripcion")->SetAsString(prod("Nombre")->AsString());
        // A product without variants brings its own attributes. One with variants brings its
        // number of dimensions, which switches on the recalculation when an attribute of the line
        // changes.
        if (prod("DimVariantes")->AsInteger() < 1) {
            for (const char* a : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) LinCampo(a)->SetValue(prod(a)->Value());
        } else {
            LinCampo("DimVariantes")->SetAsInteger(prod("DimVariantes")->AsInteger());
        }
        // Empty values in the product do not erase what the line already has; the locations below
        // follow the same rule.
        for (const char* libre : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
            if (!prod(libre)->IsNull()) LinCampo(libre)->SetValue(prod(libre)->Value());
        LinCampo("UnidadMedida")->SetAsString(prod("UnidadMedidaBase")->AsString());
        LinCampo("CantPorEnvase")->SetAsFloat(prod("CantPorEnvase")->AsFloat());
        if (!m_stocks->IsEmpty()) {
            for (const char* u : {"Ubicacion", "Ubicacion2"}) {
                const QString valor = m_stocks->FieldByName(QString::fromLatin1(u))->AsString();
                if (!valor.isEmpty()) LinCampo(u)->SetAsString(valor);
            }
        }
    }
    // 3. The unit of measure's factors.
    const QString unidad = LinCampo("UnidadMedida")->AsString();
    // The unit's own package size replaces the product's. Without a row for the unit, the factor
    // becomes 0, which the price step reads as no conversion, and the product's package size
    // applies.
    if (!unidad.isEmpty() && UnidadesMed()->SelectByPK(VarArrayOf({Variant(producto), Variant(unidad)}))) {
        LinCampo("CantPorEnvase")->SetAsFloat(m_unidadesMed->FieldByName(QStringLiteral("CantPorEnvase"))->AsFloat());
        LinCampo("CantPorUnidadMedida")->SetAsCurrency(m_unidadesMed->FieldByName(QStringLiteral("Cantidad"))->AsCurrency());
    } else {
        LinCampo("CantPorUnidadMedida")->SetAsCurrency(Money());
        LinCampo("CantPorEnvase")->SetAsFloat(prod("CantPorEnvase")->AsFloat());
    }
    // 4. The price: the movement's cost, per unit of measure (read once
    // for the same product, warehouse, batch and expiry date in the edit).
    const QString lote = LinCampo("NumeroSerie")->AsString();
    const QDateTime caducidad = LinCampo("FechaCaducidad")->AsDateTime();
    // The separator keeps different combinations apart: product "A1" in warehouse "2" and product
    // "A" in warehouse "12" would otherwise give the same key. An invalid date adds an empty part.
    const QString claveCoste = producto + u'\x1f' + almacen + u'\x1f' + lote + u'\x1f' +
                               (caducidad.isValid() ? caducidad.toString(Qt::ISODateWithMs) : QString());
    if (!m_leido.HayCoste || m_leido.ClaveCoste != claveCoste) {
        m_leido.Coste = m_stock->GetCosteMovimiento(producto, almacen, lote, caducidad);
        m_leido.ClaveCoste = claveCoste;
        m_leido.HayCoste = true;
    }
    const Money coste = m_leido.Coste;
    const Money factor = LinCampo("CantPorUnidadMedida")->AsCurrency();
    Money precio = coste;
    // A cost of 1.25 with a factor of 12 gives a price of 15, rounded to 4 decimals and with any
    // minus sign removed. With a factor of 0 the cost is used as it is, sign included.
    if (!factor.IsZero()) {
        precio = (coste * factor).Rounded(4);
        if (precio < Money()) precio = -precio;
    }
    LinCampo("Precio")->SetAsCurrency(precio);
    // 5. A regularisation: the stock up to and including the journal's
    // date, of the line's batch, expiry date and variant.
    if (m_diario == 1) {
        // The calculator keeps its settings between calls, so each criterion is set again before
        // Calcular, including those the line leaves blank; otherwise one from another line could
        // remain.
        m_calcularStock->Producto = producto;
        m_calcularStock->Almacen = almacen;
        m_calcularStock->SetFiltroFecha(FiltroHastaFecha(CabCampo("Fecha")->AsDateTime()));
        m_calcularStock->SetFiltroLote(LinCampo("NumeroSerie")->AsString());
        const QDateTime caducidad = LinCampo("FechaCaducidad")->AsDateTime();
        m_calcularStock->SetFiltroFechaCaducidad(
            caducidad.isValid() ? FormatDateTime(FormatSettings().ShortDateFormat, caducidad) : QString());
        m_calcularStock->SetDimVariantes(LinCampo("DimVariantes")->AsInteger());
        m_calcularStock->Atributo1 = LinCampo("Atributo1")->AsString();
        m_calcularStock->Atributo2 = LinCampo("Atributo2")->AsString();
        m_calcularStock->Atributo3 = LinCampo("Atributo3")->AsString();
        m_calcularStock->Calcular();
        const Money stock = m_calcularStock->GetStock();
        {
            // The inner block lowers m_fijandoFisico before CalcDiferencia is called, which
            // returns at once while that flag is up. For a stock of 30 and packages of 12, the
            // calculated packages are 2.5.
            TGuardaDiario fijando(m_fijandoFisico);
            LinCampo("UnidStockCalculadas")->SetAsCurrency(stock);
            const Money envase = diarioPorEnvase(LinCampo("CantPorEnvase"));
            if (envase > Money()) LinCampo("EnvasesStockCalculados")->SetAsCurrency(stock / envase);
        }
    }
    // 6. The movement that brings the stock to the count.
    CalcDiferencia();
}

void TpcEdicionDiariosMovProductos::CalcImporte()
{
    // This may be reached from the end of a recalculation or from a field change, so the state is
    // checked first: the amount belongs to the line and is left alone outside an edit.
    if (Editando(m_lin->DataSet())) m_lin->CalcImporte();
}

// The regularisation: counted less calculated, an entry when it is 0 or
// more, an exit otherwise; the quantity rules bring Cantidad to what the
// units stand for.
void TpcEdicionDiariosMovProductos::CalcDiferencia()
{
    if (m_diario != 1 || m_fijandoFisico) return;
    // Counting 8 where 12 were calculated gives -4: the line becomes an exit (Tipo 1) of 4 units.
    // Counting 15 gives an entry (Tipo 0) of 3. The units are stored without sign, and Tipo
    // carries the direction.
    const Money diferencia = LinCampo("UnidStockFisico")->AsCurrency() - LinCampo("UnidStockCalculadas")->AsCurrency();
    const bool entrada = diferencia >= Money();
    const Money unidades = entrada ? diferencia : -diferencia;
    LinCampo("Cantidad")->SetAsCurrency(unidades);
    LinCampo("Tipo")->SetAsInteger(entrada ? 0 : 1);
    // Units go last on purpose. Setting Cantidad above makes CambioCantidades derive units from
    // it, which may differ from the difference when a unit of measure applies; this write restores
    // the exact units and has Cantidad derived from them.
    LinCampo("Unidades")->SetAsCurrency(unidades);
}

// ------------------------------------------------------------ quantities

// Cantidad changed: the units it stands for; Unidades changed: the
// quantity they stand for; then the packages and the amount.
void TpcEdicionDiariosMovProductos::CambioCantidades(bool desdeCantidad)
{
    if (m_sincCantidades) return;
    {
        // Each of Cantidad, Unidades and Envases has a handler that rewrites the others. The flag
        // makes those nested calls return, so the field the user changed is not overwritten by a
        // value derived back from it.
        TGuardaDiario guarda(m_sincCantidades);
        if (desdeCantidad) LinCampo("Unidades")->SetAsCurrency(m_lin->UnidadesEsperadas());
        else LinCampo("Cantidad")->SetAsCurrency(m_lin->CantidadEsperada());
        CalcularEnvases();
    }
    CalcImporte();
}

void TpcEdicionDiariosMovProductos::CambioEnvases()
{
    if (m_sincCantidades) return;
    {
        TGuardaDiario guarda(m_sincCantidades);
        const Money envase = diarioPorEnvase(LinCampo("CantPorEnvase"));
        // With 12 per package, 3 packages make 36 units. With no package size the quantities stay
        // as they are and only the amount is refreshed.
        if (envase > Money()) {
            const Money unidades = envase * Money::FromDouble(LinCampo("Envases")->AsFloat());
            LinCampo("Unidades")->SetAsCurrency(unidades);
            LinCampo("Cantidad")->SetAsCurrency(unidades);
        }
    }
    CalcImporte();
}

void TpcEdicionDiariosMovProductos::CambioUnidadMedida()
{
    // RecalcLinea also writes UnidadMedida when it copies a product; that change must not convert
    // quantities, so it is ignored here.
    if (m_sincCantidades || m_recalculando) return;
    // The units and the old factor have to be read before RecalcLinea, which replaces the factors.
    // The aim is to keep the same units under the new measure. The package size takes precedence
    // over the unit's quantity as the factor.
    const Money unidades = LinCampo("Unidades")->AsCurrency();
    const Money porEnvase = diarioPorEnvase(LinCampo("CantPorEnvase"));
    const Money porUnidad = LinCampo("CantPorUnidadMedida")->AsCurrency();
    const Money factorAnterior = !porEnvase.IsZero() ? porEnvase : porUnidad;
    RecalcLinea();
    const Money nuevoEnvase = diarioPorEnvase(LinCampo("CantPorEnvase"));
    const Money nuevaUnidad = LinCampo("CantPorUnidadMedida")->AsCurrency();
    // For 24 units, moving to a package size of 12 sets Envases to 2, and CambioEnvases turns that
    // back into 24 units. If instead only the unit's quantity changes, to 6, Cantidad becomes 4
    // and CambioCantidades derives the rest.
    if (!nuevoEnvase.IsZero() && nuevoEnvase != factorAnterior)
        LinCampo("Envases")->SetAsFloat((unidades / nuevoEnvase).ToDouble());
    else if (!nuevaUnidad.IsZero() && nuevaUnidad != factorAnterior)
        LinCampo("Cantidad")->SetAsCurrency(unidades / nuevaUnidad);
    else
        LinCampo("Cantidad")->SetAsCurrency(unidades);
}

void TpcEdicionDiariosMovProductos::CambioStockFisico()
{
    if (m_diario != 1 || m_sincFisico) return;
    {
        // The two counted figures update each other, so m_sincFisico stops the second handler from
        // answering the first. A count of 30 units in packages of 12 gives 2.5 packages.
        TGuardaDiario guarda(m_sincFisico);
        const Money envase = diarioPorEnvase(LinCampo("CantPorEnvase"));
        if (envase > Money())
            LinCampo("EnvasesStockFisico")->SetAsCurrency(LinCampo("UnidStockFisico")->AsCurrency() / envase);
    }
    CalcDiferencia();
}

void TpcEdicionDiariosMovProductos::CambioEnvasesStockFisico()
{
    if (m_diario != 1 || m_sincFisico) return;
    {
        TGuardaDiario guarda(m_sincFisico);
        const Money envase = diarioPorEnvase(LinCampo("CantPorEnvase"));
        // The reverse conversion: 2.5 packages of 12 give 30 counted units. The difference is
        // worked out after this, from the updated units, since CalcDiferencia does not look at the
        // packages.
        if (envase > Money())
            LinCampo("UnidStockFisico")->SetAsCurrency(envase * LinCampo("EnvasesStockFisico")->AsCurrency());
    }
    CalcDiferencia();
}

// ------------------------------------------------------------ posting

void TpcEdicionDiariosMovProductos::ComprobarVariantes()
{
    // Reads the product component's current record, so CargarProducto must have run for the line's
    // product first, as LinBeforePost does. Products without variant dimensions pass unchecked.
    if (m_productos->FieldByName(QStringLiteral("DimVariantes"))->AsInteger() < 1) return;
    ComprobarVariantesLinea(LinCampo("Producto"), LinCampo("Linea"), LinCampo("Atributo1")->AsString(),
                            LinCampo("Atributo2")->AsString(), LinCampo("Atributo3")->AsString(),
                            LinCampo("DimVariantes")->AsInteger(), *ExisteVariante());
}

void TpcEdicionDiariosMovProductos::LinBeforePost()
{
    // 1. A price without units goes.
    if (!m_masivo && !LinCampo("Precio")->AsCurrency().IsZero() && LinCampo("Unidades")->AsCurrency().IsZero())
        LinCampo("Precio")->SetAsCurrency(Money());
    const QString producto = LinCampo("Producto")->AsString();
    // A line without a product is posted without the variant, traceability or stock checks, none
    // of which would have a product to work on.
    if (producto.trimmed().isEmpty()) return;
    CargarProducto(producto, LinCampo("Almacen")->AsString());
    // 2. Variants.
    ComprobarVariantes();
    if (m_diario == 1) {
        // 3. A regularisation moves no stock check; a traced product is
        // confirmed without its batch or expiry date.
        const bool trazado = m_productos->FieldByName(QStringLiteral("Trazabilidad"))->AsInteger() == 1;
        // The question is asked when either the batch or the expiry date is missing, and not for a
        // zero quantity, which moves nothing. Declining raises EAbort, which stops the post.
        if (!LinCampo("Cantidad")->AsCurrency().IsZero() && trazado &&
            (LinCampo("NumeroSerie")->AsString().trimmed().isEmpty() || !LinCampo("FechaCaducidad")->AsDateTime().isValid()) &&
            !ConfirmYesNo(QString::fromUtf8("Esta producto tiene activada la Trazabilidad y no ha indicado el Numero de "
                                            "Lote o la Fecha de Caducidad. ¿Confirma la Regularización?"),
                          QString(), 2))
            throw EAbort(QString());
        return;
    }
    // 4. Entries and exits pass the stock check, the line before the edit
    // given back.
    TMovimientoStock movimiento = MovimientoDeLinea(*m_lin);
    const Money unidades = LinCampo("Unidades")->AsCurrency();
    // The check takes exits as positive units and entries as negative ones: an exit of 5 is passed
    // as 5, an entry of 5 as -5. This is the opposite of the regularisation's difference, where a
    // positive result is an entry.
    movimiento.Unidades = LinCampo("Tipo")->AsInteger() == 1 ? unidades : -unidades;
    movimiento.Fecha = CabCampo("Fecha")->AsDateTime();
    movimiento.Informar = true;
    movimiento.ComprobarStock = true;
    // A refused movement raises from within BeforePost, so the line is not posted, and the user
    // gets the messages the check collected.
    if (!m_stock->CheckMovimiento(movimiento)) throw EStop(m_stock->Mensajes());
}

// The line's locations go to the product's stock row when they differ.
void TpcEdicionDiariosMovProductos::LinAfterPost()
{
    if (LinCampo("Cantidad")->AsCurrency().IsZero()) return;
    TField* u1 = LinCampo("Ubicacion");
    TField* u2 = LinCampo("Ubicacion2");
    if (u1->IsNull() && u2->IsNull()) return;
    TdcProductosStocks* stocks = Stocks();
    // The stock component may be on another row by now, so the posted line's own row is selected
    // before its locations are compared.
    stocks->SelectByPKOrRaise(VarArrayOf({LinCampo("Producto")->Value(), LinCampo("Almacen")->Value()}));
    TField* s1 = stocks->FieldByName(QStringLiteral("Ubicacion"));
    TField* s2 = stocks->FieldByName(QStringLiteral("Ubicacion2"));
    // A null location on the line means none was given: it counts as equal and leaves the stock
    // row's value alone. A location that is empty but not null does count, and clears the one in
    // the stock row.
    const bool iguales = (u1->IsNull() || u1->AsString() == s1->AsString()) && (u2->IsNull() || u2->AsString() == s2->AsString());
    if (iguales) return;
    stocks->Edit();
    if (!u1->IsNull()) s1->SetAsString(u1->AsString());
    if (!u2->IsNull()) s2->SetAsString(u2->AsString());
    stocks->Post();
}

} // namespace stock
