// The line rules of a delivery note: products typed by code or barcode,
// variants, batches, units of measure and the quantity, units and packages
// chain.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosVariantes.h"
#include "products/pcConversiones.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/salesEdicionLin_p.h"
#include "stock/dmMovimientos.h"
#include "stock/qmStock.h"

#include <cmath>

namespace sales {

namespace {

// Whether the installation turns on LibreEntero1 from the units.
bool alblinLibreEnteroPorUnidades()
{
    // A missing value reads as 0, which leaves the calculation off.
    return TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"))
               .ReadInteger(QStringLiteral("CalcularLibreEnteroPorUnidades"), 0) != 0;
}

// The pickers test this before calling Edit, so a line already being edited or inserted keeps the
// state it has.
bool alblinEditando(const TkxDataComponent* dc)
{
    const TDataSetState st = dc->GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

// A barcode's line or a weight barcode's.
edicion::TAccionesCodigo alblinAcciones(TpcEdicionAlbaranesVentas& c)
{
    // Both callbacks hold a reference to c, so they must not outlive it; they are built afresh for
    // each call to the barcode helpers. The attributes are passed as 3, 2, 1, the order in which
    // AsignarLineaDesdeEAN declares them.
    return {[&c](const edicion::TProductoEAN& p, const QString& codEAN) {
                c.AsignarLineaDesdeEAN(p.Producto, codEAN, p.Atributo3, p.Atributo2, p.Atributo1, p.UnidadMedida);
            },
            [&c](const QString& codigo) { c.AsignarLineaDesdeEANPeso(codigo); }};
}

} // namespace

// ------------------------------------------------------------ installation

void TpcEdicionAlbaranesVentas::InstalarReglasLineas()
{
    // A new line: its number, VAT type, accounting group, warehouse and the
    // customer's discount.
    m_lin->OnNewRecordHandler = [this](TkxDataComponent*) {
        const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
        // With no former product, the first code entered on the new line counts as a change, and
        // AplicarProducto then copies the product's data to it.
        m_productoAnterior.clear();
        LinCampo(QStringLiteral("Linea"))->SetAsInteger(m_siguienteLinea);
        const int regimen = CabCampo(QStringLiteral("RegimenIVA"))->AsInteger();
        // Notes of VAT regimes 2, 4, 5 and 6 do not get the company's VAT type on their new lines.
        if (regimen != 2 && regimen != 4 && regimen != 5 && regimen != 6)
            LinCampo(QStringLiteral("TipoIVA"))->SetAsString(empresa.TipoIVA);
        LinCampo(QStringLiteral("GrupoContable"))->SetAsString(empresa.GrupoContableProd);
        LinCampo(QStringLiteral("Almacen"))->SetAsString(CabCampo(QStringLiteral("Almacen"))->AsString());
        // Declared just before the last assignment, so that m_asignandoDtoCliente covers the
        // discount copied from the header and nothing else.
        TGuardaAlbaran guarda(m_asignandoDtoCliente);
        LinCampo(QStringLiteral("DtoCliente"))->SetAsCurrency(CabCampo(QStringLiteral("DtoCliente"))->AsCurrency());
    };

    TField* producto = LinCampo(QStringLiteral("Producto"));
    producto->OnSetText = [this](TField* f, const QString& texto) { TextoProductoLinea(f, texto); };
    producto->OnValidate = [this](TField* f) {
        const QString numeroOP = LinCampo(QStringLiteral("NumeroOP"))->AsString().trimmed();
        // A line with a NumeroOP and components must keep its product, because the components were
        // broken down from it. A line still being inserted is exempt.
        if (!numeroOP.isEmpty() && m_lin->GetState() != TDataSetState::Insert && TieneComponentes())
            RaiseStop(QStringLiteral(
                "No es posible modificar el código del Producto porque la línea tiene desglosado los elementos. "));
        const QString codigo = f->AsString();
        if (!codigo.trimmed().isEmpty()) ValidarProducto(codigo);
    };
    // The shared rules get the addresses of m_aplicandoProducto and m_productoAnterior, not
    // copies, so they work on the same values as the methods here. Both members must live as long
    // as the rules are installed.
    edicion::InstalarReglasProducto(*m_lin, {[this] { AplicarProducto(); },
                                             [this](const QString& codigo) { ValidarProducto(codigo); },
                                             &m_aplicandoProducto, &m_productoAnterior});
    LinCampo(QStringLiteral("CodEAN"))->OnChange = [this](TField* f) { CambioCodEANLinea(f->AsString().trimmed()); };
    LinCampo(QStringLiteral("UnidadMedida"))->OnChange = [this](TField*) { CambioUnidadMedidaLinea(); };

    // Read once and copied into the handlers below, so a change of the setting takes effect the
    // next time the rules are installed.
    const bool libreEntero = alblinLibreEnteroPorUnidades();
    // Cantidad, Unidades and Envases each recalculate the other two. The flags m_cambiandoCantidad
    // and m_cambiandoUnidades mark which rule is leading, so that the fields it writes do not
    // start the chain again.
    LinCampo(QStringLiteral("Cantidad"))->OnChange = [this](TField*) { CambioCantidadLinea(); };
    LinCampo(QStringLiteral("Unidades"))->OnChange = [this, libreEntero](TField*) {
        // Done before CambioUnidadesLinea tests its flag, so LibreEntero1 also follows units that
        // were derived from the quantity or the packages.
        if (libreEntero) CalcularLibreEnteroLinea();
        CambioUnidadesLinea();
    };
    LinCampo(QStringLiteral("Envases"))->OnChange = [this](TField*) { CambioEnvasesLinea(); };
    TField* cantPorEnvase = LinCampo(QStringLiteral("CantPorEnvase"));
    cantPorEnvase->OnValidate = [this](TField* f) { edicion::ValidarCantPorEnvase(*m_lin, f); };
    cantPorEnvase->OnChange = [this](TField*) {
        // A package size that comes from the product being applied must not recalculate the
        // quantity already on the line; one typed by the user does.
        if (!m_aplicandoProducto) CambioEnvasesLinea();
    };
    LinCampo(QStringLiteral("Importe"))->OnChange = [this](TField*) { edicion::ImporteIntrastat(*m_lin); };
    LinCampo(QStringLiteral("Almacen"))->OnChange = [this](TField* f) {
        // The stock row belongs to a product and a warehouse together, so a new warehouse needs it
        // read again. Bulk rewrites skip that reading for their lines.
        if (m_recalculandoLineas) return;
        const QString codigo = LinCampo(QStringLiteral("Producto"))->AsString();
        if (!codigo.trimmed().isEmpty()) CargarProducto(codigo, f->AsString());
    };
    LinCampo(QStringLiteral("LibreNumerico1"))->OnChange = [this, libreEntero](TField*) {
        if (libreEntero) CalcularLibreEnteroLinea();
    };
}

// ------------------------------------------------------------ the product

stock::TqzBuscarPorEAN* TpcEdicionAlbaranesVentas::BuscarEAN()
{
    // The search object is created the first time a code is looked up and reused afterwards, with
    // this object passed as its owner.
    if (!m_buscarEAN) m_buscarEAN = new stock::TqzBuscarPorEAN(this, m_connection);
    return m_buscarEAN;
}

bool TpcEdicionAlbaranesVentas::EsLineaSinProducto() const
{
    return LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty();
}

// Moves to the product's row and to its stock row in the given warehouse. The raising call is used
// for the product alone. LinEstadoCambiado lets both rows go when the lines return to browse, so a
// rule that needs them later has to load them again.
void TpcEdicionAlbaranesVentas::CargarProducto(const QString& producto, const QString& almacen)
{
    GetProductos()->SelectByPKOrRaise(Variant(producto));
    m_stocks->SelectByPK(VarArrayOf({Variant(producto), Variant(almacen)}));
}

void TpcEdicionAlbaranesVentas::TextoProductoLinea(TField* campo, const QString& texto)
{
    // While a barcode fills the line, its product code arrives here too; the flag stops that code
    // from being looked up as if it had been typed.
    if (!m_asignandoCodigo) edicion::TextoProducto(texto, *BuscarEAN(), alblinAcciones(*this));
    campo->SetAsString(texto);
}

void TpcEdicionAlbaranesVentas::CambioCodEANLinea(const QString& codigo)
{
    // CodEAN can also be written while a barcode or a product is filling the line. Those changes
    // are ignored, because looking the code up again would start a second assignment inside the
    // first.
    if (m_asignandoCodigo || m_aplicandoProducto || codigo.isEmpty()) return;
    edicion::CodigoBarrasTecleado(codigo, *BuscarEAN(), *GetProductos(), alblinAcciones(*this));
}

// Loads the product, confirms its warnings and checks its unit against the line; an exception from
// any of these steps refuses the code. It is reached from the field's validation and from the
// shared product rules, and m_validandoProducto makes a nested call return at once.
void TpcEdicionAlbaranesVentas::ValidarProducto(const QString& producto)
{
    if (m_validandoProducto || m_aplicandoProducto || producto.trimmed().isEmpty()) return;
    TGuardaAlbaran guarda(m_validandoProducto);
    // Has to come first, because the warnings and the unit check work on the row that this loads
    // into m_productos.
    CargarProducto(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
    m_productos->ConfirmProductoWarnings();
    edicion::ComprobarUnidadProducto(*m_lin, *m_productos, *GetUnidadesMed(), producto, m_productoAnterior);
}

// Fills the line from its product, in layers: first the product's data, cost, unit factors, price
// and weights, then the customer discount and the commission, and last the amounts, which build on
// all of that. The two nested Finally calls keep this order and run the closing steps when an
// earlier one fails.
void TpcEdicionAlbaranesVentas::AplicarProducto()
{
    if (m_aplicandoProducto) return;
    // Cleared before the test for an empty product, so that a line whose product was removed does
    // not keep the former cost.
    LinCampo(QStringLiteral("PrecioCosteDL"))->SetAsCurrency(Money());
    if (EsLineaSinProducto()) return;
    edicion::Finally(
        [this] {
            edicion::Finally(
                [this] {
                    // While this is set, the handlers of the unit, the barcode and the package
                    // size do nothing, and neither do ValidarProducto nor a nested call to this
                    // method. The fields written below would otherwise start those rules halfway
                    // through.
                    m_aplicandoProducto = true;
                    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
                    CargarProducto(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
                    // With the same code as before, the copy from the product and its VAT type are
                    // skipped, so what the user changed in those fields stays. The steps after
                    // this block run in both cases: CambioUnidadMedidaLinea counts on them to get
                    // the factors and the price of the new unit.
                    if (producto != m_productoAnterior) {
                        FillAlbaranLinFromProducto(*m_lin, *m_productos);
                        AssignTipoIVAAlbaranLin(*m_cab, *m_lin, *m_productos);
                    }
                    AsignarCosteLinea();
                    edicion::AsignarFactoresUnidad(*m_lin, *m_productos, *GetUnidadesMed());
                    edicion::IPVDeProducto(*m_lin, *m_cab, *m_productos);
                    BuscarPrecioLinea();
                    edicion::PesosDeProducto(*m_lin, *m_productos);
                    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() > 0) CalcularMedidas();
                },
                [this] {
                    // Must be reset after a failure too: if it stayed set, later products would be
                    // taken without validation and without filling the line.
                    m_aplicandoProducto = false;
                    AsignarDtoClienteLinea();
                    CalcularComision();
                });
        },
        [this] { CalcularImportesLinea(); });
}

void TpcEdicionAlbaranesVentas::AsignarLineaDesdeEAN(const QString& producto, const QString& codEAN,
                                                     const QString& atributo3, const QString& atributo2,
                                                     const QString& atributo1, const QString& unidadMedida)
{
    {
        // The guard covers just the filling of the line and ends before the focus moves and the
        // exception is thrown.
        TGuardaAlbaran guarda(m_asignandoCodigo);
        edicion::RellenarLineaEAN(*m_lin, {producto, unidadMedida, atributo1, atributo2, atributo3}, codEAN);
    }
    if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("Cantidad"));
    // The line is complete at this point. The exception, which carries no message, cuts short the
    // typing that started it, so that TextoProductoLinea does not go on to store the barcode as
    // the product code.
    throw EAbort(QString());
}

// Works like AsignarLineaDesdeEAN, but the whole code is handed to RellenarLineaEANPeso to be
// taken apart, and the focus and the ending are left to TerminarLineaPorCodigo.
void TpcEdicionAlbaranesVentas::AsignarLineaDesdeEANPeso(const QString& codigo)
{
    {
        TGuardaAlbaran guarda(m_asignandoCodigo);
        edicion::RellenarLineaEANPeso(*m_lin, codigo);
    }
    edicion::TerminarLineaPorCodigo(*m_lin, EnfocarColumnaLinea);
}

// ------------------------------------------------------------ units and quantities

void TpcEdicionAlbaranesVentas::CambioUnidadMedidaLinea()
{
    // A product being applied sets its unit and then its own factors.
    if (m_aplicandoProducto) return;
    // The unit code has already changed here, but the factor fields still belong to the former
    // unit. The factor and the units are read now because AplicarProducto replaces the factors,
    // and AjustarANuevaUnidad needs the old values to convert the line.
    const double factorAnterior = edicion::FactorUnidad(*m_lin);
    const Money unidades = LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    AplicarProducto();
    edicion::AjustarANuevaUnidad(*m_lin, unidades, factorAnterior);
}

void TpcEdicionAlbaranesVentas::CambioCantidadLinea()
{
    // The units rule is writing Cantidad as its own result. Going on would derive the units back
    // from it and could alter what the user typed.
    if (m_cambiandoUnidades) return;
    TGuardaAlbaran guarda(m_cambiandoCantidad);
    RecalcularDtoCantidad();
    // With FacturacionPor at 1 or more the units are not derived from the quantity; the
    // calculation goes through CalcularMedidas when the units change.
    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() < 1) {
        TField* unidades = LinCampo(QStringLiteral("Unidades"));
        // This write fires CambioUnidadesLinea, which returns because m_cambiandoCantidad is set.
        // The packages come next since they are worked out from the new units, and their handler
        // stops at the same flag.
        unidades->SetAsCurrency(m_lin->GetUnidadesFromCantidad());
        TField* envases = LinCampo(QStringLiteral("Envases"));
        envases->SetAsFloat(products::CalcEnvasesFromCantidad(unidades->AsCurrency(), envases->AsFloat(),
                                                              LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
    }
    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(LinCampo(QStringLiteral("Cantidad"))->AsCurrency());
    CantidadesIntrastatLinea();
}

// The mirror of CambioCantidadLinea: the units lead, and the quantity, the quantity to invoice and
// the packages follow. It stops when the change comes from the quantity or the packages rule, both
// of which hold m_cambiandoCantidad.
void TpcEdicionAlbaranesVentas::CambioUnidadesLinea()
{
    if (m_cambiandoCantidad) return;
    TGuardaAlbaran guarda(m_cambiandoUnidades);
    if (LinCampo(QStringLiteral("FacturacionPor"))->AsInteger() < 1) {
        TField* cantidad = LinCampo(QStringLiteral("Cantidad"));
        cantidad->SetAsCurrency(m_lin->GetCantidadFromUnidades());
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(cantidad->AsCurrency());
        TField* envases = LinCampo(QStringLiteral("Envases"));
        envases->SetAsFloat(products::CalcEnvasesFromCantidad(LinCampo(QStringLiteral("Unidades"))->AsCurrency(),
                                                              envases->AsFloat(),
                                                              LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
    } else {
        CalcularMedidas();
    }
    CantidadesIntrastatLinea();
}

void TpcEdicionAlbaranesVentas::CambioEnvasesLinea()
{
    // The packages that the quantity or the units rule derives change
    // nothing back.
    if (m_cambiandoCantidad || m_cambiandoUnidades) return;
    // Taking the quantity flag keeps the units rule quiet when Unidades is written. The rule of
    // Cantidad does not test this flag, so the write to Cantidad below still runs it and brings
    // the quantity discount and the Intrastat quantities up to date.
    TGuardaAlbaran guarda(m_cambiandoCantidad);
    TField* unidades = LinCampo(QStringLiteral("Unidades"));
    unidades->SetAsCurrency(products::CalcCantidadFromEnvases(unidades->AsCurrency(),
                                                              LinCampo(QStringLiteral("Envases"))->AsFloat(),
                                                              LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat()));
    LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(unidades->AsCurrency());
    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(unidades->AsCurrency());
}

void TpcEdicionAlbaranesVentas::CantidadesIntrastatLinea()
{
    edicion::CantidadesIntrastat(*m_lin, "Cantidad", "Unidades");
}

// Stores the whole number of times that LibreNumerico1 fits in the units, dropping the decimals of
// both first: 17.90 units and a value of 2.7 give 17 / 2 = 8. A value of zero leaves LibreEntero1
// untouched.
void TpcEdicionAlbaranesVentas::CalcularLibreEnteroLinea()
{
    const double numerico = LinCampo(QStringLiteral("LibreNumerico1"))->AsFloat();
    if (numerico == 0) return;
    // A divisor below 1 has no whole part: the value stays as it is.
    const auto divisor = static_cast<int64_t>(std::trunc(numerico));
    if (divisor == 0) return;
    const int64_t unidades = LinCampo(QStringLiteral("Unidades"))->AsCurrency().Trunc();
    LinCampo(QStringLiteral("LibreEntero1"))->SetAsInteger(unidades / divisor);
}

// ------------------------------------------------------------ buttons and pickers

void TpcEdicionAlbaranesVentas::SeleccionarVariantes()
{
    if (EsLineaSinProducto()) return;
    // A product without variants has nothing to choose, so the same button shows its stocks.
    if (LinCampo(QStringLiteral("DimVariantes"))->AsInteger() < 1) {
        VerStocks();
        return;
    }
    // AnadirLineaVariante posts the current line and appends the next ones at the end of the list,
    // so starting from a line in the middle would scatter the variants of one product.
    if (m_lin->GetState() != TDataSetState::Insert && !IsLastRecord(m_lin->DataSet())) {
        ShowWarning(QStringLiteral("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));
        return;
    }
    if (!alblinEditando(m_lin)) m_lin->Edit();
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    QList<TVarianteElegida> variantes;
    TVarianteElegida actual;
    actual.Atributo1 = LinCampo(QStringLiteral("Atributo1"))->AsString();
    actual.Atributo2 = LinCampo(QStringLiteral("Atributo2"))->AsString();
    actual.Atributo3 = LinCampo(QStringLiteral("Atributo3"))->AsString();
    actual.Cantidad = LinCampo(QStringLiteral("Cantidad"))->AsFloat();
    // The list works both ways: the picker receives the line's present variant and quantity as its
    // first entry and leaves the chosen ones in the same list.
    variantes << actual;
    if (!ElegirVariantes || !ElegirVariantes(producto, variantes)) return;
    bool anadida = false;
    for (const TVarianteElegida& v : variantes) {
        // Zero means not chosen, while a negative quantity is kept. Chosen quantities of 3, 0 and
        // 2 give two lines.
        if (v.Cantidad == 0) continue;
        AnadirLineaVariante(producto, v.Atributo1, v.Atributo2, v.Cantidad, v.Atributo3);
        anadida = true;
    }
    if (anadida && EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
}

// Writes one variant on the current line, posts it and appends another. The first variant of a
// selection therefore takes the line the user was on, later ones take the lines appended by the
// call before, and a new empty line is left open after the last.
void TpcEdicionAlbaranesVentas::AnadirLineaVariante(const QString& producto, const QString& atributo1,
                                                    const QString& atributo2, double cantidad, const QString& atributo3)
{
    if (!alblinEditando(m_lin)) m_lin->Edit();
    // The product is assigned only when it differs, so its rules do not run again on a line that
    // already has it. It comes before the attributes and the quantity because those rules fill the
    // line from the product.
    if (LinCampo(QStringLiteral("Producto"))->AsString() != producto)
        LinCampo(QStringLiteral("Producto"))->SetAsString(producto);
    LinCampo(QStringLiteral("Atributo1"))->SetAsString(atributo1);
    LinCampo(QStringLiteral("Atributo2"))->SetAsString(atributo2);
    LinCampo(QStringLiteral("Atributo3"))->SetAsString(atributo3);
    LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(Money::FromDouble(cantidad));
    // Posting runs the checks of LinBeforePost. If they refuse the line, the exception skips the
    // append and the variants still to come are not added.
    m_lin->Post();
    m_lin->Append();
}

void TpcEdicionAlbaranesVentas::SeleccionarLote()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    QString lote;
    QDate caducidad;
    // The picker fills lote and caducidad. Without a hook, or if it is cancelled, the line is not
    // touched.
    if (!ElegirLote || !ElegirLote(producto, LinCampo(QStringLiteral("Almacen"))->AsString(), lote, caducidad)) return;
    edicion::AsignarLote(*m_lin, lote, caducidad);
}

void TpcEdicionAlbaranesVentas::BuscarProducto()
{
    QStringList codigos;
    if (!ElegirProductos || !ElegirProductos(LinCampo(QStringLiteral("Producto"))->AsString(), codigos)) return;
    if (codigos.isEmpty()) return;
    // The line goes into editing only once something has been chosen, so cancelling the search
    // leaves its state as it was.
    if (!alblinEditando(m_lin)) m_lin->Edit();
    // A single code goes into the field and fires the product rules like a typed one. Several are
    // joined with bars, as in A|B|C, for AnadirProductosMultiples.
    if (codigos.size() == 1) {
        LinCampo(QStringLiteral("Producto"))->SetAsString(codigos.first());
        if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("Descripcion"));
    } else {
        AnadirProductosMultiples(codigos.join(u'|'));
    }
}

void TpcEdicionAlbaranesVentas::VerStocks()
{
    Abrir(QStringLiteral("TqzPR032"), Variant(LinCampo(QStringLiteral("Producto"))->AsString()), true);
}

// The memo, the detail and the kit components open on the note's own lines
// (the window hands them the lines component), modally.
void TpcEdicionAlbaranesVentas::VerMemoLinea() { Abrir(QStringLiteral("TqzVE302M"), Variant(), true); }

void TpcEdicionAlbaranesVentas::EditarDescripcionLinea()
{
    ShowTextFormOf(m_lin->DataSet(), QStringLiteral("Descripcion"), true);
}

void TpcEdicionAlbaranesVentas::VerDetalleLinea()
{
    // A line is identified by the note's number together with its own, so both are passed as the
    // key.
    Abrir(QStringLiteral("TqzVE302D"), VariantList{LinCampo(QStringLiteral("Numero"))->Value(), LinCampo(QStringLiteral("Linea"))->Value()},
          true);
}

void TpcEdicionAlbaranesVentas::VerPromocion()
{
    Abrir(QStringLiteral("TqzVE081"), LinCampo(QStringLiteral("CodPromocion"))->Value(), false);
}

// ------------------------------------------------------------ field buttons and menus

void TpcEdicionAlbaranesVentas::InstalarBotonesLineas()
{
    // The action is stored by value in the button's handler, because the parameter is gone once
    // this helper returns.
    const auto boton = [this](const char* campo, std::function<void()> accion) {
        GetFieldAnnex(LinCampo(QString::fromLatin1(campo)))->OnEditButton = [accion](TkxFieldAnnex*) { accion(); };
    };
    boton("Producto", [this] { BuscarProducto(); });
    // Both quantity fields open the variant picker, which shows the stocks instead for a product
    // without variants.
    for (const char* campo : {"Cantidad", "Unidades"}) boton(campo, [this] { SeleccionarVariantes(); });
    for (const char* campo : {"NumeroSerie", "FechaCaducidad"}) boton(campo, [this] { SeleccionarLote(); });
    boton("Memo", [this] { VerMemoLinea(); });
    edicion::MemoEnUnaLinea(LinCampo(QStringLiteral("Memo")));
    boton("Descripcion", [this] { EditarDescripcionLinea(); });
    boton("CALDetalle", [this] { VerDetalleLinea(); });
    boton("CodPromocion", [this] { VerPromocion(); });
    boton("PrecioVenta", [this] { VerPreciosProducto(); });
    boton("PrecioVentaConIVA", [this] { VerTarifasProducto(); });
    boton("CodigoClienteProducto", [this] { BuscarReferenciaCliente(); });
}

QList<TItemMenuDocumento> TpcEdicionAlbaranesVentas::MenuProducto()
{
    // The menu actions keep this function and call it when they are chosen, so they get the values
    // of the line current at that moment and not those from when the menu was built. With the
    // lines closed, or empty and none being entered, it gives an empty Variant.
    const auto valor = [this](const char* campo) {
        return m_lin->GetActive() && !(m_lin->IsEmpty() && !alblinEditando(m_lin)) ? LinCampo(QString::fromLatin1(campo))->Value()
                                                                                    : Variant();
    };
    // A blank product code is also turned into an empty Variant, so the product's window is not
    // given a key made of spaces.
    const auto producto = [valor] {
        const Variant p = valor("Producto");
        return p.ToString().trimmed().isEmpty() ? Variant() : p;
    };
    const auto item = [](const char* texto, std::function<void()> accion, bool porDefecto = false, const char* atajo = "") {
        return TItemMenuDocumento{QString::fromUtf8(texto), QString::fromLatin1(atajo), porDefecto, std::move(accion)};
    };
    const TItemMenuDocumento separador;
    return {
        item("Ficha", [this, producto] { Abrir(QStringLiteral("TqzPR002"), producto(), false); }, true),
        item("Explorar",
             [this, valor] { Abrir(QStringLiteral("TqzPR011"), VariantList{valor("Producto"), valor("Almacen"), valor("NumeroSerie")}, false); }),
        separador,
        item("Extracto",
             [this, valor] {
                 // The extract is opened for one product, warehouse, batch and expiry date
                 // together, a narrower key than the one Explorar passes.
                 Abrir(QStringLiteral("TqzPR030"),
                       VariantList{valor("Producto"), valor("Almacen"), valor("NumeroSerie"), valor("FechaCaducidad")}, true);
             },
             false, "F3"),
        separador,
        separador,
        item("Stocks", [this] { VerStocks(); }),
        separador,
        item("Precios", [this] { VerPreciosProducto(); }),
        separador,
        item("Consumo", [this, valor] { Abrir(QStringLiteral("TqzPR002C"), valor("Producto"), false); }),
        item("Histórico", [this, valor] { Abrir(QStringLiteral("TqzPR002H"), valor("Producto"), false); }),
        separador,
        item("Componentes Conjunto", [this] { VerComponentesConjunto(); }),
    };
}

// Its one entry is also the default, and shows the same stocks that the quantity buttons fall back
// to.
QList<TItemMenuDocumento> TpcEdicionAlbaranesVentas::MenuCantidades()
{
    return {TItemMenuDocumento{QStringLiteral("Stocks"), QString(), true, [this] { VerStocks(); }}};
}

// The single default entry runs the same action as the button of PrecioVenta.
QList<TItemMenuDocumento> TpcEdicionAlbaranesVentas::MenuPrecio()
{
    return {TItemMenuDocumento{QStringLiteral("Precios"), QString(), true, [this] { VerPreciosProducto(); }}};
}

} // namespace sales
