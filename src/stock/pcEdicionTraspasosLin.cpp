// The line rules of the warehouse transfers: numbering, the header's
// defaults, the barcodes typed as the product, the copy of the product into
// the line, the price at the movement's cost, units of measure, quantities
// and packages, the checks before a post (variants, the exit from the
// origin warehouse), "Insertar", the batch and variant pickers and the
// reader's rows.
#include "stock/pcEdicionTraspasos.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosVariantes.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/qmStock.h"
#include "stock/qzStock.h"
#include "stock/stockLineas.h"

#include <algorithm>

namespace stock {

namespace {

// Raises a flag for the length of a scope and then puts back the value it had, not simply false. A
// nested guard on the same flag therefore leaves it raised for the outer scope, and an exception
// restores it too.
class TGuarda {
public:
    explicit TGuarda(bool& flag) : m_flag(flag), m_antes(flag) { m_flag = true; }
    ~TGuarda() { m_flag = m_antes; }
    // A copy would restore the flag a second time, when its own scope ended, so copying is ruled
    // out.
    TGuarda(const TGuarda&) = delete;
    TGuarda& operator=(const TGuarda&) = delete;

private:
    bool& m_flag;
    bool m_antes;
};

Money PorEnvase(const TField* f) { return Money::FromDouble(f->AsFloat()); }

} // namespace

// Connects the line's events to the rules below. Many handlers write other fields and so set off
// further handlers; the flags m_convirtiendo, m_rellenandoProducto and m_rellenandoEAN keep those
// chains from looping or from undoing each other.
void TpcEdicionTraspasos::InstalarLineas()
{
    TDataSet* ds = m_lin->DataSet();
    // Runs before the new record handler, which needs the number that LinBeforeInsert leaves in
    // m_nuevaLinea.
    ds->BeforeInsert = [this](TDataSet*) { LinBeforeInsert(); };
    // A new line has no earlier units to give back, so what the last edited line left in m_stock
    // is cleared.
    ds->AfterInsert = [this](TDataSet*) { m_stock->ClearLineaAnterior(); };
    ds->BeforeEdit = [this](TDataSet*) {
        // The read-only check comes before the re-post, so that the preparation window does not
        // write the header for an edit that is refused anyway.
        ComprobarEditable();
        Repost();
    };
    ds->AfterEdit = [this](TDataSet*) { LinAfterEdit(); };
    // A line typed while another program finalised the transfer is not kept.
    ds->BeforePost = [this](TDataSet*) {
        ComprobarNoFinalizado();
        CheckLinea();
    };
    ds->AfterPost = [this](TDataSet*) { Repost(); };
    ds->BeforeDelete = [this](TDataSet*) {
        ComprobarEditable();
        // Asked directly as well as through the re-post, because Repost returns at once in an
        // import that has already re-posted the header.
        ComprobarNoFinalizado();
        Repost();
    };
    ds->AfterDelete = [this](TDataSet*) { Repost(); };
    m_lin->OnNewRecordHandler = [this](TkxDataComponent*) {
        // Sets to 0 only the figures that are null, so the calculations and comparisons start from
        // a number and a value already present is kept.
        for (const char* cifra : {"Unidades", "Cantidad", "Envases", "Precio", "Importe", "PrecioNeto", "CantPorUnidadMedida"})
            if (LinCampo(cifra)->IsNull()) LinCampo(cifra)->SetAsInteger(0);
        // ImportLector numbers its own lines, and m_nuevaLinea is not updated during an import.
        if (!m_importando) LinCampo("Linea")->SetAsInteger(m_nuevaLinea);
        // Setting the origin warehouse here also fires its validation and its price handler. With
        // no product yet, UpdatePrecio returns without doing anything.
        for (const char* almacen : {"AlmacenOrigen", "AlmacenDestino"})
            if (!CabCampo(almacen)->AsString().isEmpty()) LinCampo(almacen)->SetAsString(CabCampo(almacen)->AsString());
    };

    TField* producto = LinCampo("Producto");
    // The typed text is handled before it becomes the field's value, because it may be a barcode
    // and not a product code.
    producto->OnSetText = [this](TField* f, const QString& texto) { TextoProducto(f, texto); };
    producto->OnValidate = [this](TField* f) { ValidarProducto(f); };
    producto->OnChange = [this](TField*) { FillFromProducto(); };
    for (const char* nombre : {"Atributo1", "Atributo2", "Atributo3"})
        LinCampo(nombre)->OnChange = [this](TField*) {
            // FillFromProducto writes the attributes itself, so changes made during a fill must
            // not start another one.
            if (!m_rellenandoProducto && LinCampo("DimVariantes")->AsInteger() > 0) FillFromProducto();
        };
    LinCampo("UnidadMedida")->OnChange = [this](TField*) { CambioUnidadMedida(); };
    // The batch and the expiry date are part of the cost lookup, so changing either one changes
    // the price.
    for (const char* nombre : {"NumeroSerie", "FechaCaducidad"})
        LinCampo(nombre)->OnChange = [this](TField*) { UpdatePrecio(); };
    for (const char* nombre : {"AlmacenOrigen", "AlmacenDestino"}) {
        LinCampo(nombre)->OnValidate = [this](TField* f) {
            if (f->IsNull() || f->AsString().isEmpty()) return;
            // In an import the same warehouses come back on every line. Each is looked up once,
            // and its code is remembered only after the lookup has succeeded.
            if (m_importando && m_almacenesPasada.contains(f->AsString())) return;
            m_almacenes->SelectByPKOrRaise(Variant(f->AsString()));
            if (m_importando) m_almacenesPasada.insert(f->AsString());
        };
    }
    LinCampo("AlmacenOrigen")->OnChange = [this](TField*) { UpdatePrecio(); };
    LinCampo("Cantidad")->OnChange = [this](TField*) { CambioCantidad(); };
    LinCampo("Unidades")->OnChange = [this](TField*) { CambioUnidades(); };
    LinCampo("Envases")->OnChange = [this](TField*) { CambioEnvases(); };
    TField* porEnvase = LinCampo("CantPorEnvase");
    porEnvase->OnValidate = [this](TField* f) {
        if (f->AsFloat() < 0) RaiseFieldError(f, QStringLiteral("Valor Incorrecto"), LinCampo("Producto"));
    };
    // During a product fill the packages are left alone here; the fill goes on to the unit of
    // measure, which recalculates them.
    porEnvase->OnChange = [this](TField*) {
        if (!m_rellenandoProducto) CambioEnvases();
    };
    LinCampo("Precio")->OnChange = [this](TField*) {
        // UpdatePrecio writes Precio with m_convirtiendo raised and then calculates the amount
        // itself, so this handler serves prices typed by the user.
        if (!m_rellenandoProducto && !m_convirtiendo) CalcImporte();
    };

    GetFieldAnnex(LinCampo("Cantidad"))->OnEditButton = [this](TkxFieldAnnex*) { SelectVariantes(); };
    GetFieldAnnex(LinCampo("NumeroSerie"))->OnEditButton = [this](TkxFieldAnnex*) { SelectLote(); };
    GetFieldAnnex(LinCampo("FechaCaducidad"))->OnEditButton = [this](TkxFieldAnnex*) { SelectLote(); };
}

// ------------------------------------------------------------ events

void TpcEdicionTraspasos::ComprobarEditable()
{
    // Stops the operation with an empty EAbort, so no message text goes with it.
    if (m_soloLectura) throw EAbort(QString());
}

void TpcEdicionTraspasos::Repost()
{
    // An import re-posts the header at its first line and after its last.
    if (m_importando && m_reposteadoEnPasada) return;
    // While this flag is up, the header's handlers do not reload the lines, and
    // ComprobarNoFinalizado does not yet remember the state.
    TGuarda guarda(m_reposteando);
    m_lin->RepostMaster();
    // Set only after the re-post has succeeded: a refused one raises first and leaves the flag
    // down.
    if (m_importando) m_reposteadoEnPasada = true;
}

bool TpcEdicionTraspasos::LeerProductoLinea(const QString& codigo)
{
    products::TdcProductos* p = Productos();
    // Reader rows for the same product that follow one another need a single read. Outside an
    // import the row is always read again, so changes made to the product meanwhile are seen.
    if (m_importando && p->GetActive() && !p->IsEmpty() && p->FieldByName(QStringLiteral("Codigo"))->AsString() == codigo) return true;
    return p->SelectByPK(Variant(codigo));
}

void TpcEdicionTraspasos::LinBeforeInsert()
{
    ComprobarEditable();
    if (m_importando) {
        // The importer works out the numbers itself, so the scan for the highest line is skipped
        // for each row.
        Repost();
        return;
    }
    // Drops the sort the user may have put on the grid before the new row is added.
    ClearDataSetSort(m_lin->DataSet());
    m_nuevaLinea = UltimaLinea() + 10000;
    Repost();
}

void TpcEdicionTraspasos::LinAfterEdit()
{
    // AfterEdit runs before any field is changed, so this records the line as it was saved. The
    // stock check can then give back the old units and not count them twice against the origin
    // warehouse.
    TStrucStockPartida anterior;
    anterior.Producto = LinCampo("Producto")->AsString();
    anterior.Almacen = LinCampo("AlmacenOrigen")->AsString();
    anterior.Lote = LinCampo("NumeroSerie")->AsString();
    anterior.Atributo1 = LinCampo("Atributo1")->AsString();
    anterior.Atributo2 = LinCampo("Atributo2")->AsString();
    anterior.Atributo3 = LinCampo("Atributo3")->AsString();
    anterior.FechaCaducidad = LinCampo("FechaCaducidad")->AsDateTime();
    anterior.Unidades = LinCampo("Unidades")->AsCurrency();
    m_stock->SetLineaAnterior(anterior);
}

void TpcEdicionTraspasos::CheckLinea()
{
    // 1. The header first.
    if (Editando(m_cab->DataSet())) m_cab->Post();
    // 2. A price without quantity is asked about.
    if (!m_importando && !LinCampo("Precio")->AsCurrency().IsZero() && LinCampo("Cantidad")->AsCurrency().IsZero())
        ConfirmFieldWarning(LinCampo("Cantidad"), QStringLiteral("es 0"), 1);
    // 3. Negative units.
    if (LinCampo("Unidades")->AsCurrency() < Money())
        RaiseFieldError(LinCampo("Unidades"), QStringLiteral("No puede ser Negativo"), LinCampo("Producto"));
    // 4. One warehouse on both sides.
    if (LinCampo("AlmacenOrigen")->AsString().compare(LinCampo("AlmacenDestino")->AsString(), Qt::CaseInsensitive) == 0)
        RaiseStop(kAlmacenesIguales);
    // 5. A text line.
    TField* producto = LinCampo("Producto");
    // A line without a product moves no stock, so it ends here, having already passed the checks
    // on units and warehouses above.
    if (producto->AsString().isEmpty()) return;
    // 6. Variants.
    if (LinCampo("DimVariantes")->AsInteger() > 0)
        ComprobarVariantesLinea(producto, LinCampo("Linea"), LinCampo("Atributo1")->AsString(), LinCampo("Atributo2")->AsString(),
                                LinCampo("Atributo3")->AsString(), LinCampo("DimVariantes")->AsInteger(), *ExisteVariante());
    // 7. The exit from the origin warehouse (the entry is never checked).
    TMovimientoStock m;
    // The movement describes the exit only: the warehouse is the origin one, and the date is the
    // header's because the line's rules hold no date of their own.
    m.Producto = producto->AsString();
    m.Almacen = LinCampo("AlmacenOrigen")->AsString();
    m.Lote = LinCampo("NumeroSerie")->AsString();
    m.Atributo1 = LinCampo("Atributo1")->AsString();
    m.Atributo2 = LinCampo("Atributo2")->AsString();
    m.Atributo3 = LinCampo("Atributo3")->AsString();
    m.FechaCaducidad = LinCampo("FechaCaducidad")->AsDateTime();
    m.Unidades = LinCampo("Unidades")->AsCurrency();
    m.Fecha = CabCampo("Fecha")->AsDateTime();
    m.DimVariantes = LinCampo("DimVariantes")->AsInteger();
    m.Informar = true;
    m.ComprobarStock = true;
    // The messages gathered by the stock check become the text of the refusal, and the exception
    // keeps the line from being posted.
    if (!m_stock->CheckMovimiento(m)) throw EStop(m_stock->Mensajes());
}

// ------------------------------------------------------------ the product typed

void TpcEdicionTraspasos::TextoProducto(TField* campo, const QString& texto)
{
    // A true result means one of the two callbacks has filled the line, so the raw barcode must
    // not be written over it. While such a fill is running, text is taken as a plain product code.
    if (!m_rellenandoEAN &&
        TextoProductoLinea(texto, *BuscarEAN(), [this] { RellenarDesdeEAN(); },
                           [this](const QString& codigo) { RellenarDesdeEANPeso(codigo); }))
        return;
    campo->SetAsString(texto);
}

void TpcEdicionTraspasos::RellenarDesdeEAN()
{
    // Relies on TextoProducto having called BuscarEAN() just before, which both creates
    // m_buscarEAN and leaves the result read here.
    TGuarda guarda(m_rellenandoEAN);
    const TqzBuscarPorEAN& ean = *m_buscarEAN;
    // The product goes first: its change handler fills in the product's own unit and attributes,
    // and the barcode's more specific values then replace them.
    LinCampo("Producto")->SetAsString(ean.Producto());
    // A barcode without a unit keeps the base unit the product has just brought.
    if (!ean.UnidadMedida().trimmed().isEmpty()) LinCampo("UnidadMedida")->SetAsString(ean.UnidadMedida());
    LinCampo("Atributo1")->SetAsString(ean.Atributo1());
    LinCampo("Atributo2")->SetAsString(ean.Atributo2());
    LinCampo("Atributo3")->SetAsString(ean.Atributo3());
    // One scan means one piece, but a quantity the user has already typed is respected.
    if (LinCampo("Cantidad")->AsCurrency().IsZero()) LinCampo("Cantidad")->SetAsCurrency(Money::FromInt(1));
}

void TpcEdicionTraspasos::RellenarDesdeEANPeso(const QString& codigo)
{
    const TCodigoPeso leido = LeerCodigoPeso(codigo);
    {
        TGuarda guarda(m_rellenandoEAN);
        LinCampo("Producto")->SetAsString(leido.Producto);
        LinCampo("Unidades")->SetAsCurrency(Money::FromInt(1));
        // Written after Unidades, so its change handler has the last word and derives the units
        // again from the weight.
        LinCampo("Cantidad")->SetAsCurrency(leido.Peso);
    }
    // A weighed item is a complete line: it is posted and the next one is opened, ready for
    // another scan. The guard has ended by now, so the new line treats barcodes normally.
    m_lin->Post();
    m_lin->Append();
    if (EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
    // Ends the handling of the typed text, which would otherwise go on with a field that now
    // belongs to the new line.
    throw EAbort(QString());
}

void TpcEdicionTraspasos::ValidarProducto(TField* campo)
{
    // An import skips the product's warnings, so the run is not halted by questions. The other two
    // flags keep the check from running inside itself or during a fill.
    if (m_importando || m_comprobandoProducto || m_rellenandoProducto) return;
    const QString codigo = campo->AsString();
    if (codigo.isEmpty()) return;
    TGuarda guarda(m_comprobandoProducto);
    // An unknown code raises here and the product is refused; the warnings after it concern the
    // row this call selected.
    Productos()->SelectByPKOrRaise(Variant(codigo));
    m_productos->ConfirmProductoWarnings();
}

void TpcEdicionTraspasos::FillFromProducto()
{
    // The fill writes attributes, which call this method again through their change handlers; the
    // flag ends that second call at once.
    if (m_rellenandoProducto) return;
    const QString codigo = LinCampo("Producto")->AsString();
    if (codigo.isEmpty()) return;
    TGuarda guarda(m_rellenandoProducto);
    // With an unknown code nothing has been copied yet, so the line keeps what it had.
    if (!LeerProductoLinea(codigo)) return;
    auto prod = [this](const char* nombre) { return m_productos->FieldByName(QString::fromLatin1(nombre)); };
    LinCampo("Descripcion")->SetAsString(prod("Nombre")->AsString());
    // Without variants the attributes are fixed by the product and copied from it. With variants
    // they are the user's choice on the line, so only the number of dimensions is taken.
    if (prod("DimVariantes")->AsInteger() <= 0) {
        for (const char* a : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) LinCampo(a)->SetValue(prod(a)->Value());
    } else {
        LinCampo("DimVariantes")->SetAsInteger(prod("DimVariantes")->AsInteger());
    }
    LinCampo("CantPorEnvase")->SetAsFloat(prod("CantPorEnvase")->AsFloat());
    const QString unidad = prod("UnidadMedidaBase")->AsString();
    // Writing a different unit starts CambioUnidadMedida through the field's change handler. When
    // the unit is already right nothing is written, so the conversion is called directly to
    // refresh the factors.
    if (LinCampo("UnidadMedida")->AsString() != unidad) LinCampo("UnidadMedida")->SetAsString(unidad);
    else CambioUnidadMedida();
    // An empty free field in the product does not wipe out what the line holds.
    for (const char* libre : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
        if (!prod(libre)->IsNull()) LinCampo(libre)->SetValue(prod(libre)->Value());
    // Comes last because the price is multiplied by CantPorUnidadMedida, which the change of unit
    // has just settled.
    UpdatePrecio();
}

void TpcEdicionTraspasos::UpdatePrecio()
{
    // The price is written only while the line is in edit or insert; in any other state the call
    // has no effect.
    if (!Editando(m_lin->DataSet())) return;
    const QString almacen = LinCampo("AlmacenOrigen")->AsString();
    const QString producto = LinCampo("Producto")->AsString();
    if (almacen.isEmpty() || producto.isEmpty()) return;
    const Money coste =
        m_stock->GetCosteMovimiento(producto, almacen, LinCampo("NumeroSerie")->AsString(), LinCampo("FechaCaducidad")->AsDateTime());
    const Money factor = LinCampo("CantPorUnidadMedida")->AsCurrency();
    // The cost is per base unit: at 2.50 with a factor of 12 the price is 30.00, rounded to four
    // decimals. A factor of 0 means no conversion, and the price is the cost itself.
    Money precio = factor > Money() ? (coste * factor).Rounded(4) : coste;
    // The line's price is kept positive even when the cost comes back negative.
    if (precio < Money()) precio = -precio;
    {
        TGuarda guarda(m_convirtiendo);
        LinCampo("Precio")->SetAsCurrency(precio);
    }
    CalcImporte();
}

// Changes the unit while holding Unidades fixed: the factors are read again, and the packages or
// the quantity are then derived from the same units.
void TpcEdicionTraspasos::CambioUnidadMedida()
{
    if (!Editando(m_lin->DataSet())) return;
    const Money porEnvase = PorEnvase(LinCampo("CantPorEnvase"));
    const Money porUnidad = LinCampo("CantPorUnidadMedida")->AsCurrency();
    // Has to be read before the factors are overwritten below. The package size is preferred, then
    // the quantity per unit, and 0 stands for neither.
    const Money anterior = !porEnvase.IsZero() ? porEnvase : (!porUnidad.IsZero() ? porUnidad : Money());
    const QString producto = LinCampo("Producto")->AsString();
    const QString unidad = LinCampo("UnidadMedida")->AsString();
    {
        TGuarda guarda(m_convirtiendo);
        // The key is product plus unit. When the product has no such unit, the factor becomes 0
        // and the package size falls back to the product's own.
        if (!producto.isEmpty() && !unidad.isEmpty() && UnidadesMed()->SelectByPK(VarArrayOf({Variant(producto), Variant(unidad)}))) {
            LinCampo("CantPorEnvase")->SetAsFloat(m_unidadesMed->FieldByName(QStringLiteral("CantPorEnvase"))->AsFloat());
            LinCampo("CantPorUnidadMedida")->SetAsCurrency(m_unidadesMed->FieldByName(QStringLiteral("Cantidad"))->AsCurrency());
        } else {
            LinCampo("CantPorUnidadMedida")->SetAsCurrency(Money());
            if (!producto.isEmpty() && LeerProductoLinea(producto))
                LinCampo("CantPorEnvase")->SetAsFloat(m_productos->FieldByName(QStringLiteral("CantPorEnvase"))->AsFloat());
        }
        const Money unidades = LinCampo("Unidades")->AsCurrency();
        const Money nuevoEnvase = PorEnvase(LinCampo("CantPorEnvase"));
        const Money nuevaUnidad = LinCampo("CantPorUnidadMedida")->AsCurrency();
        // With 24 units, a package size going from 6 to 12 sets Envases to 2. If there is no
        // package size and the factor goes from 0 to 6, Cantidad becomes 4. If neither factor is
        // new, Cantidad equals the units.
        if (!nuevoEnvase.IsZero() && nuevoEnvase != anterior)
            LinCampo("Envases")->SetAsFloat((unidades / nuevoEnvase).ToDouble());
        else if (!nuevaUnidad.IsZero() && nuevaUnidad != anterior)
            LinCampo("Cantidad")->SetAsCurrency(unidades / nuevaUnidad);
        else
            LinCampo("Cantidad")->SetAsCurrency(unidades);
    }
    // Called after the guard has ended, when the new factor is in place, because the price is
    // expressed in the chosen unit.
    UpdatePrecio();
}

// The quantity leads: units are derived from it, then packages from the units. The guard keeps the
// writes to Unidades and Envases from starting their own conversions back.
void TpcEdicionTraspasos::CambioCantidad()
{
    if (m_convirtiendo) return;
    {
        TGuarda guarda(m_convirtiendo);
        LinCampo("Unidades")->SetAsCurrency(m_lin->UnidadesEsperadas());
        CalcularEnvases();
    }
    CalcImporte();
}

// The reverse of CambioCantidad: the units lead, and the quantity and the packages follow.
void TpcEdicionTraspasos::CambioUnidades()
{
    if (m_convirtiendo) return;
    {
        TGuarda guarda(m_convirtiendo);
        LinCampo("Cantidad")->SetAsCurrency(m_lin->CantidadEsperada());
        CalcularEnvases();
    }
    CalcImporte();
}

void TpcEdicionTraspasos::CambioEnvases()
{
    if (m_convirtiendo) return;
    {
        TGuarda guarda(m_convirtiendo);
        const Money envase = PorEnvase(LinCampo("CantPorEnvase"));
        // 3 packages of 12 give 36 units, and the quantity then takes the same 36. Without a
        // package size the units stay as they were and only the quantity is aligned with them.
        if (envase > Money()) LinCampo("Unidades")->SetAsCurrency(envase * Money::FromDouble(LinCampo("Envases")->AsFloat()));
        LinCampo("Cantidad")->SetAsCurrency(LinCampo("Unidades")->AsCurrency());
    }
    CalcImporte();
}

void TpcEdicionTraspasos::CalcImporte()
{
    // The change handlers can call this at any time, but the amount is written only while the line
    // can be edited.
    if (Editando(m_lin->DataSet())) m_lin->CalcImporte();
}

// ------------------------------------------------------------ operations

void TpcEdicionTraspasos::InsertLinea()
{
    ComprobarEditable();
    // The pending line is saved first, so that the numbering sees it and the reload below cannot
    // lose it.
    PostPending();
    if (!HayLineas()) {
        // With no neighbours to fit between, a plain append is enough; LinBeforeInsert gives it
        // number 10000.
        m_lin->Append();
        return;
    }
    int numero = -1;
    m_lin->DisableControls();
    try {
        // The new line takes the midpoint of its neighbours, so between 10000 and 20000 it is
        // 15000. The result is the number used, and a value that is not positive leaves the lines
        // as loaded.
        numero = InsertLineBetween(LinCampo("Linea"), true);
    } catch (...) {
        m_lin->EnableControls();
        throw;
    }
    if (numero > 0) {
        LoadLineas();
        // The reload moves the cursor, so it is taken back to the new line, or to the first one
        // after it if that number is not found.
        for (m_lin->First(); !m_lin->Eof(); m_lin->Next())
            if (LinCampo("Linea")->AsInteger() >= numero) break;
    }
    m_lin->EnableControls();
}

void TpcEdicionTraspasos::SelectLote()
{
    QString lote, almacen;
    QDateTime caducidad;
    // Without a picker, or when the user cancels it, the line is not even put into edit.
    if (!ElegirLote || !ElegirLote(LinCampo("Producto")->AsString(), lote, caducidad, almacen)) return;
    if (!Editando(m_lin->DataSet())) m_lin->Edit();
    LinCampo("NumeroSerie")->SetAsString(lote);
    // 30 December 1899 is day zero of the TDateTime count, so a date no later than that is taken
    // as no expiry and the field is cleared.
    if (caducidad.isValid() && caducidad.date() > QDate(1899, 12, 30)) LinCampo("FechaCaducidad")->SetAsDateTime(caducidad);
    else LinCampo("FechaCaducidad")->Clear();
    // Written last, so the batch and the expiry date are already in place when the change of
    // warehouse looks up the cost again.
    if (!almacen.isEmpty()) LinCampo("AlmacenOrigen")->SetAsString(almacen);
}

void TpcEdicionTraspasos::SelectVariantes()
{
    const QString producto = LinCampo("Producto")->AsString();
    if (producto.trimmed().isEmpty()) return;
    // A product without variants has nothing to pick, so the button opens the module window on the
    // product and leaves the line alone.
    if (LinCampo("DimVariantes")->AsInteger() < 1) {
        Abrir(QStringLiteral("TqzPR032"), Variant(producto), true);
        return;
    }
    const bool nueva = m_lin->GetState() == TDataSetState::Insert;
    // A saved line qualifies only when it holds the highest number in the transfer; the state is
    // tested first because a new line is not compared.
    if (!nueva && LinCampo("Linea")->AsInteger() != UltimaLinea()) {
        ShowWarning(QString::fromUtf8("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));
        return;
    }
    // The line is put into edit before the selector opens, so the edit guards refuse a finalised
    // transfer before the user has picked anything.
    if (!Editando(m_lin->DataSet())) m_lin->Edit();
    QList<TVarianteDiario> variantes;
    if (!ElegirVariantes ||
        !ElegirVariantes(producto, LinCampo("Atributo1")->AsString(), LinCampo("Atributo2")->AsString(),
                         LinCampo("Atributo3")->AsString(), LinCampo("Cantidad")->AsCurrency(), variantes))
        return;
    // When nothing was written the focus stays where it was.
    if (EscribirVariantes(*m_lin, producto, variantes, "Cantidad") == 0) return;
    if (EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
}

void TpcEdicionTraspasos::ImportLector()
{
    // Checked before the window opens, so nobody reads a whole file for a date that cannot be
    // changed.
    m_periodo->CheckFecha(CurrentCompany(), CabCampo("Fecha")->AsDateTime());
    TLecturaLector lectura;
    lectura.AlmacenSalida = CabCampo("AlmacenOrigen")->AsString();
    lectura.AlmacenEntrada = CabCampo("AlmacenDestino")->AsString();
    if (!LeerLector || !LeerLector(lectura)) return;
    // The warehouses used are those the window returned, which may differ from the header's.
    // AlGrabar is passed on to run only after the lines are kept.
    ImportLector(lectura, lectura.AlGrabar);
}

void TpcEdicionTraspasos::ImportLector(const TLecturaLector& lectura, const std::function<void()>& despues)
{
    ComprobarEditable();
    PostPending();
    // Remembered now, because after a failure the header in memory may no longer be the transfer
    // the user had open.
    const QString numero = CabCampo("Numero")->AsString();
    m_lin->DisableControls();
    // What the run reads once is forgotten however it ends.
    struct TPasada {
        TpcEdicionTraspasos& r;
        // Clears first whatever an earlier run could have left, and only then starts the stock
        // component's pass.
        explicit TPasada(TpcEdicionTraspasos& reglas) : r(reglas) { Fin(); r.m_stock->BeginPasada(); }
        ~TPasada() { Fin(); }
        void Fin()
        {
            r.m_stock->EndPasada();
            r.m_reposteadoEnPasada = r.m_estadoEnPasada = false;
            r.m_almacenesPasada.clear();
        }
    };
    try {
        TGuarda guarda(m_importando);
        TPasada pasada(*this);
        RunInTransaction(*m_connection, [&] {
            // The lines need a saved header with a number, so a missing or unfinished one is
            // posted first, inside the same transaction.
            if (Editando(m_cab->DataSet()) || m_cab->IsEmpty()) {
                if (!Editando(m_cab->DataSet())) m_cab->Append();
                m_cab->Post();
            }
            // Read once and then advanced in memory: with a last line of 20000 the rows become
            // 30000, 40000 and so on.
            int linea = UltimaLinea();
            TLineasEnLote lineas(*m_lin, *m_stock);
            QStringList productos;
            for (const TFilaLector& fila : lectura.Filas) productos << fila.Producto;
            // Hands over all the products of the run together before the loop, for the origin
            // warehouse the lines will use.
            m_stock->PrecargarPasada(CurrentCompany(), productos, lectura.AlmacenSalida);
            for (const TFilaLector& fila : lectura.Filas) {
                // A row without a product is skipped before the counter moves, so it leaves no gap
                // in the numbers.
                if (fila.Producto.isEmpty()) continue;
                m_lin->Append();
                // The product goes first because its change handler fills in the unit, the factors
                // and the description. The warehouses read then replace those copied from the
                // header.
                LinCampo("Producto")->SetAsString(fila.Producto);
                LinCampo("AlmacenOrigen")->SetAsString(lectura.AlmacenSalida);
                LinCampo("AlmacenDestino")->SetAsString(lectura.AlmacenEntrada);
                if (!fila.Lote.isEmpty()) LinCampo("NumeroSerie")->SetAsString(fila.Lote);
                if (fila.FechaCaducidad.isValid()) LinCampo("FechaCaducidad")->SetAsDateTime(fila.FechaCaducidad);
                linea += 10000;
                LinCampo("Linea")->SetAsInteger(linea);
                LinCampo("Unidades")->SetAsCurrency(fila.CantidadEntrada);
                LinCampo("Cantidad")->SetAsCurrency(fila.CantidadEntrada);
                lineas.Post(fila.Producto);
            }
            // Has to run inside the transaction and before the final re-post, so that the header
            // is written after its lines.
            lineas.Escribir();
            // The header re-posted after the last line, as each line did.
            if (m_reposteadoEnPasada) {
                // Lowered on purpose: with the flag up, Repost would return without doing
                // anything.
                m_reposteadoEnPasada = false;
                Repost();
            }
        });
    } catch (...) {
        // Nothing was kept: the transfer is shown as the database holds it.
        m_lin->EnableControls();
        // Unfinished edits are dropped, the line before the header, so that the reload starts from
        // datasets with nothing pending. The error then goes on to the caller.
        if (Editando(m_lin->DataSet())) m_lin->Cancel();
        if (Editando(m_cab->DataSet())) m_cab->Cancel();
        OpenTraspaso(numero);
        throw;
    }
    m_lin->EnableControls();
    // The transaction has ended by this point, so an error raised in `despues` does not undo the
    // imported lines.
    if (despues) despues();
}

} // namespace stock
