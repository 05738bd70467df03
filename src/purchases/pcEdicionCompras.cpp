// What the purchase documents' editing components share: the supplier's
// data, the menus, the header's centre, series, supplier, currency, tax
// number and comment, and of the lines the product's data, the VAT type,
// the supplier's tariff, the unit change, the supplier's reference, the
// variant check and the line tools.
#include "purchases/pcEdicionCompras.h"

#include "documents/kxEdicionLineas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/spAuxiliares.h"
#include "products/dmProductos.h"
#include "products/dmProductosVariantes.h"
#include "purchases/dmComunCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcCompradorCompras.h"
#include "purchases/pcComunDocumentosCompras.h"
#include "purchases/purchasesOptions.h"
#include "stock/dmMovimientos.h"
#include "stock/qmStock.h"

namespace purchases {

namespace edicion = documents::edicion;

namespace {

// Passed as the default answer to the questions that replace a serial number, create a product or
// accept an unrecognised tax number. The supplier and product change questions leave it out.
constexpr int kComprasPorDefectoNo = 2;

// For fields that must exist, since callers use the result without a test. A field that may be
// absent is looked up with FindField and checked for null, as in CopiarDatosProveedor.
TField* comprasCampo(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

// Tells whether the current record is already open for writing. AsignarNumeroSerie uses it to
// decide if Edit is needed, and CargarProveedorCabecera to decide if there is something to cancel.
bool comprasEditando(const TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

// BuscarPrecio uses it so that a negative unit factor does not turn the purchase price negative:
// -2.50 becomes 2.50 and 2.50 stays.
Money comprasAbsoluto(Money m) { return m < Money() ? -m : m; }

} // namespace

// Fills the header from a supplier record that the caller has already loaded. The values are set
// field by field, so the rules hooked on the header's fields take part: setting Moneda, for
// example, also brings its decimals and its rate. The order of the blocks matters, because later
// ones read what earlier ones wrote.
void CopiarDatosProveedor(TkxDataComponent& cab, const TkxDataComponent& proveedor)
{
    // Gives null when the supplier's data has no such field. The copy is then skipped and the
    // header keeps what it had.
    auto de = [&](const char* nombre) { return proveedor.FindField(QString::fromLatin1(nombre)); };
    auto poner = [&](const char* hacia, const char* desde) {
        if (TField* f = de(desde)) comprasCampo(cab, hacia)->SetValue(f->Value());
    };
    // The header's field is on the left and the supplier's on the right. The Com fields must be
    // filled here, because the shipping block further down copies from them and not from the
    // supplier.
    static const std::pair<const char*, const char*> kCopia[] = {
        {"ComNombre", "Nombre"},       {"ComDirec1", "DirFiscal1"},   {"ComDirec2", "DirFiscal2"},
        {"ComCPostal", "CPostal"},     {"ComPoblacion", "Poblacion"}, {"ComEstado", "Estado"},
        {"ComPais", "Pais"},           {"ComResponsable", "Responsable"}, {"ComTelefono", "Telefono1"},
        {"Comprador", "Comprador"},    {"DtoProveedor", "Dto"},       {"Moneda", "Moneda"},
    };
    for (const auto& [hacia, desde] : kCopia) poner(hacia, desde);
    // A supplier with a blank group leaves the header's group as it is.
    if (TField* grupo = de("GrupoContable"); grupo && !grupo->AsString().trimmed().isEmpty())
        comprasCampo(cab, "GrupoContable")->SetValue(grupo->Value());
    // The exempt series wins over the supplier's own regime. With the option at 9, a header in
    // series 9 gets regime 2 whatever the supplier has, while one in series 1 takes the supplier's
    // regime. An option of 0 turns the rule off. The series set further down is covered by the
    // same rule in Serie's OnChange.
    const int exento = PurchasesOptions().SerieIVAExento;
    if (exento != 0 && comprasCampo(cab, "Serie")->AsInteger() == exento) comprasCampo(cab, "RegimenIVA")->SetAsInteger(2);
    else poner("RegimenIVA", "RegimenIVA");
    for (const char* c : {"TipoIRPF", "FormaPago", "CtaPago", "Transportista", "Portes"}) poner(c, c);
    // These are copied only when the supplier has a value, so a null does not wipe what the header
    // already holds.
    for (const char* c : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
        if (TField* f = de(c); f && !f->IsNull()) comprasCampo(cab, c)->SetValue(f->Value());
    poner("NIF", "NIF");
    poner("TipoNIF", "TipoNIF");
    static const std::pair<const char*, const char*> kEnvio[] = {
        {"EnvNombre", "ComNombre"},   {"EnvDirec1", "ComDirec1"},     {"EnvDirec2", "ComDirec2"},
        {"EnvCPostal", "ComCPostal"}, {"EnvPoblacion", "ComPoblacion"}, {"EnvEstado", "ComEstado"},
        {"EnvPais", "ComPais"},       {"EnvResponsable", "ComResponsable"},
    };
    // The shipping address starts equal to the supplier's address in the header, so this has to
    // run after the first table has been copied.
    for (const auto& [hacia, desde] : kEnvio) comprasCampo(cab, hacia)->SetValue(comprasCampo(cab, desde)->Value());
    // Only a header being inserted takes the supplier's series, because ValidarSerie stops the
    // change on one in edit. Series 0 counts as none.
    if (TField* serie = de("Serie"); serie && serie->AsInteger() != 0 && cab.GetState() == TDataSetState::Insert) {
        // The number goes first: a numbered header refuses a new series.
        comprasCampo(cab, "Numero")->Clear();
        comprasCampo(cab, "Serie")->SetValue(serie->Value());
    }
    for (const char* c : {"IncotermsCodigo", "IncotermsPoblacion", "IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto"})
        poner(c, c);
    // The supplier that invoices is the one in FacturarA, or the document's own when that is 0 or
    // the field is absent. With ComProveedor 120, a FacturarA of 45 gives 45 and a FacturarA of 0
    // gives 120.
    TField* facturarA = de("FacturarA");
    comprasCampo(cab, "FrarProveedor")
        ->SetValue(facturarA && facturarA->AsInteger() != 0 ? facturarA->Value() : comprasCampo(cab, "ComProveedor")->Value());
    poner("AplicarIPV", "AplicarIPV");
}

// ------------------------------------------------------------ construction

TpcEdicionCompras::TpcEdicionCompras(QObject* owner, TkxConnection* connection, bool omitirBaseUltimoCoste)
    : documents::TpcEdicionDocumentos(owner, connection)
{
    SetRelojPrimerUso(true);
    m_comun = new TComunDocumentosCompras(this, m_connection);
    // This has to be set before BuscarPrecio makes its first tariff search through m_comun.
    m_comun->OmitirBaseUltimoCoste = omitirBaseUltimoCoste;
    // Centres and stocks are created here, not on first use, because EnlazarCompras, ValidarCentro
    // and CargarProductoYStock use these members directly.
    m_centros = CreateDataComponent<masters::TdcCentros>(this, m_connection);
    m_stocks = CreateDataComponent<stock::TdcProductosStocks>(this, m_connection);
}

TpcEdicionCompras::~TpcEdicionCompras() = default;

// Binds the header and the lines and prepares what depends on them. It has to run before the rule
// installers, which look up the fields of both components, and before CalcularSumaImportes, which
// writes the variable created here.
void TpcEdicionCompras::EnlazarCompras(TkxDataComponent* cab, TkxDataComponent* lin, const QString& camposMaestro)
{
    EnlazarDocumento(cab, lin, camposMaestro);
    // The user's centre: its series (1 when it is not found) and warehouse.
    m_centroUsuario = Session().CurrentCentre.trimmed();
    // With no centre in the session, or one that is not found, both members keep their initial
    // values. CambiarCentro reads them later, and ValidarCentro replaces them when another centre
    // is typed.
    if (!m_centroUsuario.isEmpty() && m_centros->SelectByPK(Variant(m_centroUsuario))) {
        m_serieCentro = comprasCampo(*m_centros, "Serie")->AsInteger();
        m_almacenCentro = comprasCampo(*m_centros, "Almacen")->AsString().trimmed();
    }
    using R = masters::TqzRegistroEmpresaActiva;
    CrearVariables({{"SumaImportes", "Suma Importes", &R::FmtMoneda}});
    if (Session().UserLoggedIn && !Session().UserCanChangeCentre) {
        GetFieldAnnex(CabCampo(QStringLiteral("Centro")))->InputKind = 1;
        GetFieldAnnex(LinCampo(QStringLiteral("Almacen")))->InputKind = 1;
    }
    // A code typed in the lines is the product's, a barcode or a weight
    // barcode (no list drops under the cell).
    GetFieldAnnex(LinCampo(QStringLiteral("Producto")))->LookupModule.clear();
}

// The component is created on the first call. Code that uses m_proveedores directly must have gone
// through here before, as CargarProveedorCabecera and ValidarProveedor do.
TdcProveedores* TpcEdicionCompras::GetProveedores() { return PrimerUso(m_proveedores); }

// Adds the Importe of the lines, reading them by index through the inspector instead of stepping
// through the dataset. Lines of 10.00, 25.50 and -5.00 give 30.50. With the lines closed the
// variable is set to zero, so no total of an earlier document remains.
void TpcEdicionCompras::CalcularSumaImportes()
{
    Money suma;
    TDataSet* ds = LinDocumento()->DataSet();
    if (ds->Active()) {
        TCursorInspect lineas(ds);
        TField* importe = LinCampo(QStringLiteral("Importe"));
        for (int i = 0; i < lineas.Count(); ++i) suma += lineas.Value(i, importe).ToMoney();
    }
    SetVariable(QStringLiteral("SumaImportes"), suma);
}

// ------------------------------------------------------------ menus

QList<TItemMenuDocumento> TpcEdicionCompras::MenuNumero()
{
    return {ItemMenuDocumento("Asignar Automático", [this] { AsignarNumero(); }, true),
            ItemMenuDocumento("Contadores...", [this] { VerContadores(); })};
}

// The actions read the supplier when they run, not when the menu is built, so they follow a
// supplier changed in between. The small closure is copied into each action because it has to
// outlive this call.
QList<TItemMenuDocumento> TpcEdicionCompras::MenuProveedor()
{
    const auto proveedor = [this] { return CabCampo(QStringLiteral("ComProveedor"))->AsInteger(); };
    return {
        ItemMenuDocumento("Ficha",
             [this, proveedor] {
                 // Only this entry tests for a header without supplier. The other three pass the 0
                 // on to the window they open.
                 if (proveedor() != 0) Abrir(QStringLiteral("TqzPV002"), Variant(proveedor()), false);
             },
             true),
        ItemMenuDocumento("Explorar",
             [this, proveedor] {
                 Abrir(QStringLiteral("TqzPV015"), Variant(proveedor()), false);
                 if (RefrescarVentana) RefrescarVentana();
             }),
        ItemMenuDocumento("Estadísticas", [this, proveedor] { Abrir(QStringLiteral("TqzPV002E"), Variant(proveedor()), true); }),
        ItemMenuDocumento("Histórico", [this, proveedor] { Abrir(QStringLiteral("TqzPV002H"), Variant(proveedor()), false); }),
    };
}

// As with the supplier's menu, the product, warehouse, serial number and expiry date are read from
// the line at the moment of the click. The values in each list are positional, so their order has
// to match what the opened window takes.
QList<TItemMenuDocumento> TpcEdicionCompras::MenuProducto()
{
    const auto producto = [this] { return ValorLinea(QStringLiteral("Producto")); };
    return {
        ItemMenuDocumento("Ficha", [this, producto] { Abrir(QStringLiteral("TqzPR002"), producto(), false); }, true),
        ItemMenuDocumento("Explorar",
             [this, producto] {
                 Abrir(QStringLiteral("TqzPR011"),
                       VariantList{producto(), ValorLinea(QStringLiteral("Almacen")), ValorLinea(QStringLiteral("NumeroSerie"))}, false);
             }),
        ItemMenuDocumento("Extracto",
             [this, producto] {
                 Abrir(QStringLiteral("TqzPR030"),
                       VariantList{producto(), ValorLinea(QStringLiteral("Almacen")), ValorLinea(QStringLiteral("NumeroSerie")),
                                   ValorLinea(QStringLiteral("FechaCaducidad"))},
                       true);
             },
             false, "F3"),
        TItemMenuDocumento{},
        ItemMenuDocumento("Stocks", [this, producto] { Abrir(QStringLiteral("TqzPR032"), producto(), true); }),
        ItemMenuDocumento("Tarifas Proveedores", [this, producto] { Abrir(QStringLiteral("TqzPR019"), producto(), false); }),
        ItemMenuDocumento("Histórico", [this, producto] { Abrir(QStringLiteral("TqzPR002H"), producto(), false); }),
    };
}

QList<TItemMenuDocumento> TpcEdicionCompras::MenuCantidades()
{
    return {ItemMenuDocumento("Stocks", [this] { Abrir(QStringLiteral("TqzPR032"), ValorLinea(QStringLiteral("Producto")), true); }, true)};
}

QList<TItemMenuDocumento> TpcEdicionCompras::MenuNumeroSerie()
{
    return {ItemMenuDocumento("Asignar Automático", [this] { AsignarNumeroSerie(); }, true),
            ItemMenuDocumento("Contadores...", [this] {
                Abrir(QStringLiteral("TqzGN031"), VariantList{Variant(GetClaseContador()), CabCampo(QStringLiteral("Serie"))->Value()},
                      false);
            })};
}

QList<TItemMenuDocumento> TpcEdicionCompras::MenuProyecto()
{
    return {ItemMenuDocumento("Ficha", [this] { Abrir(QStringLiteral("TqzPY002"), ValorLinea(QStringLiteral("Proyecto")), false); }, true)};
}

// Gives the line a serial number from the counters, using the header's series and date. It also
// works from a line that is only being browsed, which it puts into edit itself.
void TpcEdicionCompras::AsignarNumeroSerie()
{
    TkxDataComponent& lin = *LinDocumento();
    // A line in edit or insert is accepted even if the dataset still counts as empty. Otherwise
    // there must be a current record to put into edit.
    if (!comprasEditando(lin) && (!lin.GetActive() || lin.IsEmpty())) return;
    TField* lote = LinCampo(QStringLiteral("NumeroSerie"));
    if (!lote->AsString().trimmed().isEmpty() &&
        !ConfirmYesNo(QStringLiteral("¿Desea sustituir el número actual?"), QString(), kComprasPorDefectoNo))
        return;
    // The number is asked for after the confirmation, so answering no uses up none. It is also
    // asked for before Edit, so if the counter raises an error a browsed line is not left in edit.
    const QString numero = GetContadores()->GetNextNumber(23, CabCampo(QStringLiteral("Serie"))->AsInteger(),
                                                          CabCampo(QStringLiteral("Fecha"))->AsDateTime().date());
    if (!comprasEditando(lin)) lin.Edit();
    lote->SetAsString(numero);
}

// ------------------------------------------------------------ the header

void TpcEdicionCompras::AsignarNumero() { NumerarCabecera(GetClaseContador()); }

// Automatic numbering is offered only while the header is new. Once it is in edit, ValidarSerie no
// longer lets the series change either.
bool TpcEdicionCompras::AsignarAutomaticoActivo() const { return CabDocumento()->GetState() == TDataSetState::Insert; }

void TpcEdicionCompras::VerContadores()
{
    Abrir(QStringLiteral("TqzGN031"), VariantList{Variant(GetClaseContador()), CabCampo(QStringLiteral("Serie"))->Value()}, false);
}

// Hooks the header rules that do not depend on the kind of purchase document. ValidarCentro and
// ValidarProveedor are not hooked here. CambiarCentro relies on ValidarCentro having run first,
// since it applies the series and warehouse of the last centre loaded.
void TpcEdicionCompras::InstalarReglasCabeceraCompra()
{
    CabCampo(QStringLiteral("Centro"))->OnChange = [this](TField* f) { CambiarCentro(f); };
    CabCampo(QStringLiteral("Serie"))->OnValidate = [this](TField*) { ValidarSerie(); };
    // The same exempt series rule as in CopiarDatosProveedor, for a series that is typed or comes
    // from the centre or the supplier.
    CabCampo(QStringLiteral("Serie"))->OnChange = [this](TField* f) {
        const int exento = PurchasesOptions().SerieIVAExento;
        if (exento != 0 && f->AsInteger() == exento) CabCampo(QStringLiteral("RegimenIVA"))->SetAsInteger(2);
    };
    // The rate belongs to a currency on a date, so a change of either one looks it up again.
    CabCampo(QStringLiteral("Fecha"))->OnChange = [this](TField*) { AsignarCotizacion(); };
    CabCampo(QStringLiteral("Comprador"))->OnValidate = [this](TField* f) { ComprobarComprador(this, *m_connection, f->Value()); };
    // Validates the currency and sets the decimals of the amounts with it. A blank currency means
    // the company's own, with the company's decimals. An unknown one raises before the decimals
    // are touched, so they still match the currency that stays in the field.
    CabCampo(QStringLiteral("Moneda"))->OnValidate = [this](TField* f) {
        TField* decimales = CabCampo(QStringLiteral("MonedaDecimales"));
        if (f->AsString().trimmed().isEmpty()) {
            decimales->SetAsInteger(masters::RegistroEmpresaActiva().Decimales);
            return;
        }
        GetMonedas()->SelectByPKOrRaise(f->Value());
        decimales->SetAsInteger(comprasCampo(*m_monedas, "DecimalesImportes")->AsInteger());
    };
    CabCampo(QStringLiteral("Moneda"))->OnChange = [this](TField*) { AsignarCotizacion(); };
    CabCampo(QStringLiteral("TipoIRPF"))->OnValidate = [this](TField* f) {
        if (!f->AsString().trimmed().isEmpty()) GetTiposIRPF()->SelectByPKOrRaise(f->Value());
    };
    CabCampo(QStringLiteral("NIF"))->OnSetText = [this](TField* f, const QString& texto) { TextoNIF(f, texto); };
    GetFieldAnnex(CabCampo(QStringLiteral("Comentario")))->OnEditButton = [this](TkxFieldAnnex*) { EditarComentario(); };
}

// Loads the supplier in the header and copies its data. The result tells the caller that existing
// lines belong to another supplier. The parameter holds the last supplier loaded and is updated on
// success: from 0 to 15 gives false, from 15 to 15 false, and from 15 to 20 true if there are
// lines.
bool TpcEdicionCompras::CargarProveedorCabecera(int& anterior)
{
    TkxDataComponent& cab = *CabDocumento();
    // Noted before anything can fail, because after the Cancel below the state no longer tells
    // whether the header was new.
    const bool insertando = cab.GetState() == TDataSetState::Insert;
    try {
        // The flag marks the changes that come from the copy and not from the user. It is let go
        // on leaving the block, also by exception, so the Cancel and Append below run with it
        // down.
        TGuardaDocumento guarda(m_copiandoProveedor);
        GetProveedores()->SelectByPKOrRaise(CabCampo(QStringLiteral("ComProveedor"))->Value());
        CopiarDatosProveedor(cab, *m_proveedores);
    } catch (...) {
        // A failure halfway would leave the header with a mix of two suppliers, so the whole edit
        // is dropped. A new document starts again as a blank insert, and the error still goes on
        // to the caller.
        if (comprasEditando(cab)) cab.Cancel();
        if (insertando) cab.Append();
        throw;
    }
    const int nuevo = CabCampo(QStringLiteral("ComProveedor"))->AsInteger();
    // A previous supplier of 0 means none had been loaded yet, so that case does not count as a
    // change.
    const bool otro = anterior != 0 && anterior != nuevo && LinDocumento()->GetActive() && !LinDocumento()->IsEmpty();
    anterior = nuevo;
    return otro;
}

// Takes the text typed or scanned in the product's cell. TextoProducto searches it with the
// barcode finder and answers through the two callbacks: the first receives a product with its unit
// and attributes, the second a barcode that carries a weight. How that weight becomes quantities
// is left to the caller's function.
void TpcEdicionCompras::TextoProductoCompra(TField* campo, const QString& texto,
                                           const std::function<void(const QString& codigo, Money peso)>& cantidadesPeso)
{
    // While a callback is filling the line, the text is already a product code. It is stored as it
    // comes, since another search could take it for a barcode.
    if (m_anadiendoPorCodigo) {
        campo->SetAsString(texto);
        return;
    }
    bool resuelto = false;
    edicion::TextoProducto(texto, *BuscadorEAN(),
                           {[this, &resuelto](const edicion::TProductoEAN& p, const QString&) {
                                TGuardaDocumento guarda(m_anadiendoPorCodigo);
                                // The product goes first because the data it brings may include a
                                // unit and attributes. The ones tied to the barcode are more exact
                                // and must be written last. A blank unit in the barcode leaves the
                                // product's.
                                LinCampo(QStringLiteral("Producto"))->SetAsString(p.Producto);
                                if (!p.UnidadMedida.trimmed().isEmpty()) LinCampo(QStringLiteral("UnidadMedida"))->SetAsString(p.UnidadMedida);
                                LinCampo(QStringLiteral("Atributo1"))->SetAsString(p.Atributo1);
                                LinCampo(QStringLiteral("Atributo2"))->SetAsString(p.Atributo2);
                                LinCampo(QStringLiteral("Atributo3"))->SetAsString(p.Atributo3);
                                resuelto = true;
                            },
                            [this, &cantidadesPeso](const QString& codigo) {
                                const edicion::TEANPeso leido = edicion::LeerEANPeso(codigo);
                                {
                                    TGuardaDocumento guarda(m_anadiendoPorCodigo);
                                    LinCampo(QStringLiteral("Producto"))->SetAsString(leido.Producto);
                                }
                                // Set after the product, since CopiarDatosProducto writes the
                                // product's main barcode in this field and the line has to keep
                                // the one that was read.
                                LinCampo(QStringLiteral("CodEAN"))->SetAsString(codigo);
                                {
                                    // The weight is the quantity of one unit.
                                    TGuardaDocumento cantidades(m_cambiandoCantidad);
                                    cantidadesPeso(codigo, leido.Peso);
                                }
                                // The line is calculated once, with the quantities complete and
                                // their flag down again.
                                CalcularLinea();
                                edicion::TerminarLineaPorCodigo(*LinDocumento(), EnfocarColumnaLinea);
                            }});
    if (!resuelto) campo->SetAsString(texto);
}

// Loads the centre and keeps its series and warehouse for CambiarCentro, which runs when the value
// has been accepted. An unknown centre raises and leaves both members as they were.
void TpcEdicionCompras::ValidarCentro(TField* centro)
{
    if (centro->AsString().isEmpty()) return;
    m_centros->SelectByPKOrRaise(centro->Value());
    m_serieCentro = comprasCampo(*m_centros, "Serie")->AsInteger();
    m_almacenCentro = comprasCampo(*m_centros, "Almacen")->AsString().trimmed();
}

// Applies the centre loaded by ValidarCentro. The series changes only on a new header, while the
// warehouse changes on a stored one too. Going from series 1 to a centre of series 3 clears the
// number and then sets 3. If the series is already the centre's, an assigned number survives.
void TpcEdicionCompras::CambiarCentro(TField* centro)
{
    if (centro->AsString().isEmpty()) return;
    if (CabDocumento()->GetState() == TDataSetState::Insert && CabCampo(QStringLiteral("Serie"))->AsInteger() != m_serieCentro) {
        // The number has to be cleared before the series is set, or ValidarSerie would stop the
        // change.
        CabCampo(QStringLiteral("Numero"))->Clear();
        CabCampo(QStringLiteral("Serie"))->SetAsInteger(m_serieCentro);
    }
    if (!m_almacenCentro.isEmpty()) CabCampo(QStringLiteral("Almacen"))->SetAsString(m_almacenCentro);
}

// Keeps the series and the number consistent: the series is fixed once the header is in edit, and
// on a new header as soon as it has a number. Code that sets the series must therefore clear
// Numero first.
void TpcEdicionCompras::ValidarSerie()
{
    if (CabDocumento()->GetState() == TDataSetState::Edit)
        RaiseStop(QString::fromUtf8(
            "No es posible cambiar el Número de un Documento,  cuando ha sido guardado o se han introducido líneas."));
    if (!CabCampo(QStringLiteral("Numero"))->AsString().trimmed().isEmpty())
        RaiseStop(QString::fromUtf8("No es posible cambiar la Serie si ya ha asignado un número al documento. "));
}

// Asks before replacing the supplier of a stored document, then checks that the new one exists and
// passes its own check. A new header is not asked about.
void TpcEdicionCompras::ValidarProveedor(TField* campo)
{
    const int nuevo = campo->AsInteger();
    // The comparison is with the field's old value, so typing the same supplier again brings no
    // question. Refusing leaves by EAbort, which stops the validation without an error message.
    if (CabDocumento()->GetState() != TDataSetState::Insert && campo->OldValue().ToInt() != nuevo &&
        !ConfirmYesNo(QString::fromUtf8("¿Confirma el cambio de Proveedor para este documento?")))
        throw EAbort(QString());
    GetProveedores()->SelectByPKOrRaise(Variant(nuevo));
    m_proveedores->CheckProveedor();
}

// Sets the rate for the header's currency and date. It starts at 1, and that value stays when the
// currency is blank or the search returns 0, so the rate is not left at that of the previous
// currency.
void TpcEdicionCompras::AsignarCotizacion()
{
    TField* cotizacion = CabCampo(QStringLiteral("Cotizacion"));
    cotizacion->SetAsFloat(1);
    const QString moneda = CabCampo(QStringLiteral("Moneda"))->AsString().trimmed();
    if (moneda.isEmpty()) return;
    masters::TspGetCotizacionMoneda* cotizaciones = GetCotizaciones();
    cotizaciones->Moneda = moneda;
    cotizaciones->Fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
    cotizaciones->Execute();
    if (cotizaciones->Cotizacion != 0) cotizacion->SetAsFloat(cotizaciones->Cotizacion);
}

// Purchases are declared only under regime 4 and when the company has the option on. The flag is
// taken off only if it was set, so a header outside the rule is not written for nothing.
void TpcEdicionCompras::MarcarIntrastat()
{
    TField* declarar = CabCampo(QStringLiteral("IntrastatDeclarar"));
    if (CabCampo(QStringLiteral("RegimenIVA"))->AsInteger() == 4 && masters::RegistroEmpresaActiva().IntrastatCompras)
        declarar->SetAsInteger(1);
    else if (declarar->AsInteger() != 0)
        declarar->SetAsInteger(0);
}

// Stores the tax number with letters and digits only, so "B-123 456" becomes "B123456". The check
// gets the text as typed, together with the TipoNIF and country already in the header. A number it
// does not recognise brings a warning and not a refusal: if the confirmation returns, the text is
// stored.
void TpcEdicionCompras::TextoNIF(TField* campo, const QString& texto)
{
    if (texto.trimmed().isEmpty()) {
        campo->Clear();
        return;
    }
    if (!ValidarNIFPais(CabCampo(QStringLiteral("TipoNIF"))->AsInteger(), CabCampo(QStringLiteral("ComPais"))->AsString(), texto))
        ConfirmFieldWarning(campo, QStringLiteral("no reconocido"), kComprasPorDefectoNo);
    campo->SetAsString(StripToAlphanumeric(texto));
}

// ------------------------------------------------------------ the lines' product

stock::TqzBuscarPorEAN* TpcEdicionCompras::BuscadorEAN()
{
    if (!m_buscarEAN) m_buscarEAN = new stock::TqzBuscarPorEAN(this, m_connection);
    return m_buscarEAN;
}

// The product must exist, and an unknown one raises. A missing stock record is accepted, since a
// product may have none in that warehouse. After this call m_productos is set, which
// CopiarDatosProducto needs.
void TpcEdicionCompras::CargarProductoYStock(const QString& producto, const QString& almacen)
{
    GetProductos()->SelectByPKOrRaise(Variant(producto));
    m_stocks->SelectByPK(VariantList{Variant(producto), Variant(almacen)});
}

// Copies the loaded product into the line. It uses m_productos without testing it, so
// CargarProductoYStock or another load must come first. The header's RegimenIVA has to be right by
// then, because the VAT type depends on it.
void TpcEdicionCompras::CopiarDatosProducto()
{
    products::TdcProductos& p = *m_productos;
    auto de = [&p](const char* nombre) { return p.FieldByName(QString::fromLatin1(nombre)); };
    auto poner = [this](const char* campo, const Variant& valor) { LinCampo(QString::fromLatin1(campo))->SetValue(valor); };
    poner("Descripcion", de("Nombre")->Value());
    poner("CodEAN", de("CodBarras")->Value());
    poner("Referencia", de("Referencia")->Value());
    // Without variants the attributes are fixed by the product and copied. With variants only the
    // number of dimensions is copied: the attributes are the user's choice, and ComprobarVariante
    // later requires them because DimVariantes is above 0.
    if (de("DimVariantes")->AsInteger() < 1) {
        for (const char* a : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) poner(a, de(a)->Value());
    } else {
        poner("DimVariantes", de("DimVariantes")->Value());
    }
    for (const char* c : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
        if (!de(c)->IsNull()) poner(c, de(c)->Value());
    // The purchase unit, else the base unit, else none (a blank unit is
    // stored as none, as the field's input is).
    QString unidad = de("UnidadMedidaCompra")->AsString();
    if (unidad.trimmed().isEmpty()) unidad = de("UnidadMedidaBase")->AsString();
    LinCampo(QStringLiteral("UnidadMedida"))->SetAsString(unidad);
    AsignarTipoIVA();
    edicion::IPVDeProducto(*LinDocumento(), *CabDocumento(), p);
    if (!de("GrupoContable")->AsString().trimmed().isEmpty()) poner("GrupoContable", de("GrupoContable")->Value());
    edicion::PesosDeProducto(*LinDocumento(), p);
    // The product's field has a different spelling from the line's. Both are looked up by name, so
    // each has to stay as it is.
    poner("IntrastatCodigoNC", de("IntraestatCodigoNC")->Value());
    poner("IntrastatPaisOrigen", de("IntrastatPaisOrigen")->Value());
}

// Chooses the line's VAT type from the product and the header's regime. Regimes 0 and 1 take the
// normal type. Regime 3 takes the special one, or the normal one if that is blank. Any other
// regime, such as the 2 of the exempt series, leaves the type blank and so the rates at zero.
void TpcEdicionCompras::AsignarTipoIVA()
{
    if (!m_productos) return;
    const int regimen = CabCampo(QStringLiteral("RegimenIVA"))->AsInteger();
    QString tipo;
    if (regimen == 0 || regimen == 1) {
        tipo = m_productos->FieldByName(QStringLiteral("TipoIVA"))->AsString();
    } else if (regimen == 3) {
        tipo = m_productos->FieldByName(QStringLiteral("TipoIVAEspecial"))->AsString();
        if (tipo.trimmed().isEmpty()) tipo = m_productos->FieldByName(QStringLiteral("TipoIVA"))->AsString();
    }
    TField* campo = LinCampo(QStringLiteral("TipoIVA"));
    // The rates must be refreshed even when the type stays the same. Going from regime 0 to 1
    // keeps the product's type, but now RE has to be filled, and a field that does not change
    // cannot be relied on to run its OnChange.
    if (campo->AsString() == tipo) CambioTipoIVA();
    else campo->SetAsString(tipo);
}

// Tells whether the VAT component already stands on the record of this type. It tests the member
// and not the getter, so asking does not create the component.
bool TpcEdicionCompras::TiposIVAEn(const QString& tipo) const
{
    return m_tiposIVA && m_tiposIVA->GetActive() && !m_tiposIVA->IsEmpty() &&
           m_tiposIVA->FieldByName(QStringLiteral("Nombre"))->AsString() == tipo;
}

// Brings the percentages of the line's VAT type. Both are zeroed first, so a blank or unknown type
// ends without VAT. RE is filled only under regime 1.
void TpcEdicionCompras::CambioTipoIVA()
{
    TField* iva = LinCampo(QStringLiteral("IVA"));
    TField* re = LinCampo(QStringLiteral("RE"));
    iva->SetAsCurrency(Money());
    re->SetAsCurrency(Money());
    const QString tipo = LinCampo(QStringLiteral("TipoIVA"))->AsString();
    // The validation of TipoIVA has normally just read this record, so it is not read again. The
    // component's own position is checked as well, in case it has moved since.
    const bool leido = !tipo.trimmed().isEmpty() && tipo == m_tipoIVALeido && TiposIVAEn(tipo);
    // Outside a recalculation the remembered type serves one change only, so the next one reads
    // fresh rates. During a recalculation it is kept, and consecutive lines with the same type
    // share one read. This has to come after the test above, which uses the value.
    if (!m_recalculando) m_tipoIVALeido.clear();
    if (tipo.trimmed().isEmpty() || (!leido && !GetTiposIVA()->SelectByPK(Variant(tipo)))) return;
    iva->SetAsCurrency(m_tiposIVA->FieldByName(QStringLiteral("IVA"))->AsCurrency());
    if (CabCampo(QStringLiteral("RegimenIVA"))->AsInteger() == 1) re->SetAsCurrency(m_tiposIVA->FieldByName(QStringLiteral("RE"))->AsCurrency());
}

// Looks up the supplier's tariff for the line and writes what it finds. A full search fills price,
// discounts, reference, barcode and unit. A partial one, for a changed quantity, writes only when
// the tariff has several breaks, because with a single one the quantity cannot alter the price.
TTarifaCompra TpcEdicionCompras::BuscarPrecio(bool completa)
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (producto.trimmed().isEmpty()) return {};
    // The tariff's minimum is the full search's: a quantity that reaches no
    // break keeps it.
    if (completa) m_cantMinimaTarifa = Money();
    // While this is up, CambioUnidadMedida and the reference rules ignore the unit and reference
    // written below. Without it those writes would be taken for the user's.
    TGuardaDocumento guarda(m_buscandoPrecio);
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    const TTarifaCompra t = m_comun->BuscarTarifaCompra(producto, campo("Atributo1")->AsString(), campo("Atributo2")->AsString(),
                                                        campo("Atributo3")->AsString(), campo("CantPorUnidadMedida")->AsCurrency(),
                                                        campo("Cantidad")->AsCurrency(),
                                                        CabCampo(QStringLiteral("ComProveedor"))->AsInteger());
    auto precios = [&] {
        campo("PrecioCompra")->SetAsCurrency(t.Precio);
        campo("DtoLinea1")->SetAsCurrency(t.Dto1);
        campo("DtoLinea2")->SetAsCurrency(t.Dto2);
    };
    // A full search writes price and discounts even if no tariff was found, so none from an
    // earlier product remain. A blank reference or barcode leaves the one in the line.
    if (completa) {
        precios();
        if (!t.Referencia.trimmed().isEmpty()) campo("Referencia")->SetAsString(t.Referencia);
        if (!t.CodEAN.trimmed().isEmpty()) campo("CodEAN")->SetAsString(t.CodEAN);
    }
    // From here on there is a tariff, and it is either a full search or one where the quantity can
    // move to another break.
    if (t.Clave.IsEmpty() || !(completa || t.VariosTramos)) return t;
    // The price is written again from the tariff because porUnidad multiplies whatever the field
    // holds. Starting from an already multiplied price would apply the factor twice.
    precios();
    m_cantMinimaTarifa = t.CantMinima;
    if (!t.Referencia.trimmed().isEmpty()) campo("Referencia")->SetAsString(t.Referencia);
    else if (m_productos) campo("Referencia")->SetValue(m_productos->FieldByName(QStringLiteral("Referencia"))->Value());
    // Turns the tariff's price into the price of the line's unit. With a factor of 12 and a price
    // of 0.50 the line gets 6.00. A factor of 0 leaves the price as it is.
    const auto porUnidad = [&] {
        const Money factor = campo("CantPorUnidadMedida")->AsCurrency();
        if (!factor.IsZero()) campo("PrecioCompra")->SetAsCurrency(comprasAbsoluto(factor * campo("PrecioCompra")->AsCurrency()));
    };
    // When the user has just chosen the unit, that choice stays and only the price is adapted to
    // its factor. Otherwise the tariff's unit and factor replace the line's, and the factor is
    // written before porUnidad reads it.
    if (m_cambiandoUnidadUsuario) {
        if (!campo("UnidadMedida")->AsString().trimmed().isEmpty()) porUnidad();
    } else if (!t.UnidadMedida.trimmed().isEmpty()) {
        campo("UnidadMedida")->SetAsString(t.UnidadMedida);
        campo("CantPorUnidadMedida")->SetAsCurrency(t.CantPorUnidadMedida);
        porUnidad();
    }
    return t;
}

// Handles a unit changed by the user. Changes made by BuscarPrecio or while a product is being
// applied are ignored, as those already bring matching prices and factors.
void TpcEdicionCompras::CambioUnidadMedida(const std::function<void()>& cargarProducto)
{
    if (m_buscandoPrecio || m_aplicandoProducto) return;
    // Factor and units have to be read before the product is loaded again, since that may
    // overwrite them and the final adjustment works from the old values.
    const double factorAnterior = edicion::FactorUnidad(*LinDocumento());
    const Money unidades = LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    {
        // With this flag BuscarPrecio, if the load calls it, keeps the unit just chosen and does
        // not go back to the tariff's.
        TGuardaDocumento guarda(m_cambiandoUnidadUsuario);
        cargarProducto();
    }
    edicion::AjustarANuevaUnidad(*LinDocumento(), unidades, factorAnterior);
}

// ------------------------------------------------------------ the supplier's reference

void TpcEdicionCompras::ValidarReferencia(TField* campo)
{
    if (m_aplicandoProducto || m_recalculando || m_buscandoPrecio) return;
    const QString referencia = campo->AsString().trimmed();
    if (referencia.isEmpty()) return;
    const QString codigo =
        m_comun->BuscarProductoPorReferencia(CabCampo(QStringLiteral("ComProveedor"))->AsInteger(), referencia);
    if (codigo.isEmpty()) return;
    TField* producto = LinCampo(QStringLiteral("Producto"));
    if (producto->AsString() == codigo) return;
    // A line without product takes the one found without asking. If it has another, the user must
    // agree, and refusing aborts the change of the reference.
    if (!producto->AsString().trimmed().isEmpty() &&
        !ConfirmYesNo(QString::fromUtf8("¿Confirma el cambio de Producto para esta línea?")))
        throw EAbort(QString());
    producto->SetAsString(codigo);
}

void TpcEdicionCompras::CambioReferencia(TField* campo)
{
    // A reference no product of the supplier has, typed on a line without
    // product, may become a new product.
    if (m_aplicandoProducto || m_recalculando || m_buscandoPrecio || !CrearProductoProveedor) return;
    const QString referencia = campo->AsString().trimmed();
    // If ValidarReferencia found a product, the line has it by now and this returns. Only a
    // reference without match on a line without product goes on to the question.
    if (referencia.isEmpty() || !LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) return;
    if (!ConfirmYesNo(QString::fromUtf8("¿No existe ningun producto de este Proveedor con la Referencia: ") + referencia +
                          QStringLiteral("\r\n") + QString::fromUtf8("¿Desea crearlo?"),
                      QString(), kComprasPorDefectoNo))
        return;
    const QString codigo = CrearProductoProveedor(CabCampo(QStringLiteral("ComProveedor"))->AsInteger(), referencia);
    // An empty code means that no product was created, and the line stays with its reference
    // alone.
    if (!codigo.isEmpty()) LinCampo(QStringLiteral("Producto"))->SetAsString(codigo);
}

// ------------------------------------------------------------ before and after a stored line

void TpcEdicionCompras::ComprobarVariante()
{
    TField* claveProducto = LinCampo(QStringLiteral("Producto"));
    if (claveProducto->AsString().trimmed().isEmpty() || LinCampo(QStringLiteral("DimVariantes"))->AsInteger() <= 0) return;
    const QString codigo = claveProducto->AsString();
    const QString a1 = LinCampo(QStringLiteral("Atributo1"))->AsString();
    const QString a2 = LinCampo(QStringLiteral("Atributo2"))->AsString();
    const QString a3 = LinCampo(QStringLiteral("Atributo3"))->AsString();
    TField* linea = LinCampo(QStringLiteral("Linea"));
    if (a1.trimmed().isEmpty() && a2.trimmed().isEmpty() && a3.trimmed().isEmpty())
        RaiseFieldError(claveProducto,
                        QStringLiteral("%1 es un producto con variantes. Debe rellenar algún atributo o haga clic en el "
                                       "botón del campo cantidad ")
                            .arg(codigo),
                        linea);
    if (!m_existeVariante) m_existeVariante = new products::TqzExisteVariante(this, m_connection);
    if (!m_existeVariante->Execute(codigo, a1, a2, a3, LinCampo(QStringLiteral("DimVariantes"))->AsInteger()))
        RaiseFieldError(claveProducto,
                        QStringLiteral("%1 no existe con la variante: %2. Asegurese que ha rellenado todos los atributos de "
                                       "este producto")
                            .arg(codigo, (a1 + u' ' + a2 + u' ' + a3).trimmed()),
                        linea);
}

// Takes a copy of the current line, so the values can still be used after the dataset has moved
// on. Date and supplier come from the header. It has to be called while the stored line is still
// the current one.
TLineaCompraGuardada TpcEdicionCompras::LineaGuardada() const
{
    auto cur = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsCurrency(); };
    auto texto = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsString(); };
    TLineaCompraGuardada linea;
    linea.Producto = texto("Producto");
    linea.Atributo1 = texto("Atributo1");
    linea.Atributo2 = texto("Atributo2");
    linea.Atributo3 = texto("Atributo3");
    linea.UnidadMedida = texto("UnidadMedida");
    linea.Referencia = texto("Referencia");
    linea.PrecioNeto = cur("PrecioNetoDL");
    linea.IPV = cur("IPV");
    linea.Dto1 = cur("DtoLinea1");
    linea.Dto2 = cur("DtoLinea2");
    linea.Precio = cur("PrecioCompra");
    linea.Fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
    linea.CantPorUnidadMedida = cur("CantPorUnidadMedida");
    linea.Cantidad = cur("Cantidad");
    linea.Proveedor = CabCampo(QStringLiteral("ComProveedor"))->AsInteger();
    return linea;
}

// ------------------------------------------------------------ the rules both sides hook

void TpcEdicionCompras::InstalarReglasLineasCompra()
{
    TkxDataComponent& lin = *LinDocumento();
    LinCampo(QStringLiteral("TipoIVA"))->OnValidate = [this](TField* f) {
        const QString tipo = f->AsString();
        if (tipo.trimmed().isEmpty() || (m_recalculando && tipo == m_tipoIVALeido && TiposIVAEn(tipo))) return;
        // Cleared before the read, so if the type does not exist and this raises, no remembered
        // name points to a record that was not loaded.
        m_tipoIVALeido.clear();
        GetTiposIVA()->SelectByPKOrRaise(f->Value());
        m_tipoIVALeido = tipo;
    };
    LinCampo(QStringLiteral("TipoIVA"))->OnChange = [this](TField*) { CambioTipoIVA(); };
    LinCampo(QStringLiteral("CantPorEnvase"))->OnValidate = [&lin](TField* f) { edicion::ValidarCantPorEnvase(lin, f); };
    LinCampo(QStringLiteral("Importe"))->OnChange = [&lin](TField*) { edicion::ImporteIntrastat(lin); };
    LinCampo(QStringLiteral("Almacen"))->OnChange = [this, &lin](TField* f) {
        // The stock record follows the warehouse only for lines whose type is 0. A recalculation
        // does not change which stock is shown, so it skips the read.
        if (m_recalculando || TipoLineaCompra(lin) != 0) return;
        m_stocks->SelectByPK(VariantList{LinCampo(QStringLiteral("Producto"))->Value(), Variant(f->AsString())});
    };
    LinCampo(QStringLiteral("Proyecto"))->OnValidate = [this](TField* f) {
        if (f->AsString().trimmed().isEmpty()) return;
        GetProyectos()->SelectByPKOrRaise(f->Value());
        m_proyectos->CheckNotFinished();
    };
    // A project with a warehouse of its own imposes it on the line. Writing it runs the Almacen
    // rule above, which loads the stock of that warehouse.
    LinCampo(QStringLiteral("Proyecto"))->OnChange = [this](TField* f) {
        if (f->AsString().trimmed().isEmpty() || !GetProyectos()->SelectByPK(f->Value())) return;
        const QString almacen = m_proyectos->FieldByName(QStringLiteral("Almacen"))->AsString().trimmed();
        if (!almacen.isEmpty()) LinCampo(QStringLiteral("Almacen"))->SetAsString(almacen);
    };
    LinCampo(QStringLiteral("Referencia"))->OnValidate = [this](TField* f) { ValidarReferencia(f); };
    LinCampo(QStringLiteral("Referencia"))->OnChange = [this](TField* f) { CambioReferencia(f); };
    GetFieldAnnex(LinCampo(QStringLiteral("Producto")))->OnEditButton = [this](TkxFieldAnnex*) { BuscarProducto(); };
    for (const char* cantidad : {"Cantidad", "Unidades"})
        GetFieldAnnex(LinCampo(QString::fromLatin1(cantidad)))->OnEditButton = [this](TkxFieldAnnex*) { SeleccionarVariantes(); };
    GetFieldAnnex(LinCampo(QStringLiteral("PrecioCompra")))->OnEditButton = [this](TkxFieldAnnex*) { ElegirPrecioHistorico(); };
    GetFieldAnnex(LinCampo(QStringLiteral("Descripcion")))->OnEditButton = [this](TkxFieldAnnex*) {
        EditarTextoLinea(QStringLiteral("Descripcion"));
    };
    // The documents the line comes from: the sales order (the line stored
    // first), the production order of the product, the work order.
    GetFieldAnnex(LinCampo(QStringLiteral("PedidoVentaNumero")))->OnEditButton = [this, &lin](TkxFieldAnnex*) {
        const QString pedido = LinCampo(QStringLiteral("PedidoVentaNumero"))->AsString().trimmed();
        if (pedido.isEmpty()) return;
        // The order number was copied to a local before this, so it does not depend on the line
        // after the Post. If the Post fails, the order's window is not opened.
        if (lin.GetState() != TDataSetState::Browse) lin.Post();
        Abrir(QStringLiteral("TqzVE202"), VariantList{Variant(2), Variant(pedido)}, false);
    };
    GetFieldAnnex(LinCampo(QStringLiteral("NumeroOP")))->OnEditButton = [this](TkxFieldAnnex*) {
        if (ValorLinea(QStringLiteral("NumeroOP")).ToString().trimmed().isEmpty()) return;
        Abrir(QStringLiteral("TqzPR550"), VariantList{ValorLinea(QStringLiteral("NumeroOP")), ValorLinea(QStringLiteral("Producto"))}, false);
    };
    GetFieldAnnex(LinCampo(QStringLiteral("NumeroOT")))->OnEditButton = [this](TkxFieldAnnex*) {
        if (ValorLinea(QStringLiteral("NumeroOT")).ToString().trimmed().isEmpty()) return;
        Abrir(QStringLiteral("TqzOT002"), VariantList{Variant(2), ValorLinea(QStringLiteral("NumeroOT"))}, false);
    };
}

// ------------------------------------------------------------ line tools

void TpcEdicionCompras::BuscarProducto()
{
    TkxDataComponent& lin = *LinDocumento();
    QStringList codigos;
    bool varios = false;
    // Past this test the list has at least one code, which the call to first() below depends on.
    if (!ElegirProductos || !ElegirProductos(LinCampo(QStringLiteral("Producto"))->AsString(), codigos, varios) || codigos.isEmpty())
        return;
    if (varios) {
        // The codes travel as one text joined by bars, so A1 and B2 go as "A1|B2".
        if (edicion::AnadirProductosALineas(lin, codigos.join(u'|')) && EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
        return;
    }
    // A line already in edit or insert is used as it is. From browse, an empty document gets a new
    // line and otherwise the current one is changed.
    if (lin.GetState() == TDataSetState::Browse) {
        if (lin.IsEmpty()) lin.Append();
        else lin.Edit();
    }
    LinCampo(QStringLiteral("Producto"))->SetAsString(codigos.first());
    if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("+"));
}

// Opens the choice of variants for the line's product. Without variants to choose, the quantity's
// button shows the same stock window as the menu of quantities.
void TpcEdicionCompras::SeleccionarVariantes()
{
    TkxDataComponent& lin = *LinDocumento();
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
    if (producto.isEmpty()) return;
    if (LinCampo(QStringLiteral("DimVariantes"))->AsInteger() < 1) {
        Abrir(QStringLiteral("TqzPR032"), Variant(producto), true);
        return;
    }
    // The variants chosen may add further lines, so this is allowed only where they would follow
    // on: a new line or the last one.
    if (lin.GetState() != TDataSetState::Insert && !IsLastRecord(lin.DataSet())) {
        ShowWarning(QString::fromUtf8("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));
        return;
    }
    if (lin.GetState() == TDataSetState::Browse) lin.Edit();
    // The line's own attributes and quantity are handed to the chooser along with the product.
    const products::TVarianteSeleccionada linea{LinCampo(QStringLiteral("Atributo1"))->AsString(),
                                                LinCampo(QStringLiteral("Atributo2"))->AsString(),
                                                LinCampo(QStringLiteral("Atributo3"))->AsString(),
                                                LinCampo(QStringLiteral("Cantidad"))->AsCurrency().ToDouble()};
    QList<products::TVarianteSeleccionada> variantes;
    if (!ElegirVariantes || !ElegirVariantes(producto, linea, variantes)) return;
    if (edicion::AnadirVariantesALineas(lin, producto, variantes) && EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
}

// Lets the user take a price this supplier has given before for the product. The line is put into
// edit only after a choice, so closing the list leaves it untouched.
void TpcEdicionCompras::ElegirPrecioHistorico()
{
    TkxDataComponent& lin = *LinDocumento();
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
    if (producto.isEmpty() || !ElegirHistoricoPrecios) return;
    TPrecioHistoricoCompra precio;
    if (!ElegirHistoricoPrecios(CabCampo(QStringLiteral("ComProveedor"))->AsInteger(), producto, precio)) return;
    if (lin.GetState() == TDataSetState::Browse) lin.Edit();
    LinCampo(QStringLiteral("PrecioCompra"))->SetAsCurrency(precio.Precio);
    LinCampo(QStringLiteral("DtoLinea1"))->SetAsCurrency(precio.Dto1);
    LinCampo(QStringLiteral("DtoLinea2"))->SetAsCurrency(precio.Dto2);
    // The discounts come along with the price, as the net cost of the earlier purchase depends on
    // all of them. Taking the price alone would mix it with the line's present discounts.
    LinCampo(QStringLiteral("DtoCantidad"))->SetAsCurrency(precio.DtoCantidad);
}

// ------------------------------------------------------------ the comment

void TpcEdicionCompras::EditarComentario()
{
    // The document is saved before the editor opens, and therefore also when the user then cancels
    // the text.
    Guardar();
    if (!EditarTexto) return;
    TField* comentario = CabCampo(QStringLiteral("Comentario"));
    QString texto = comentario->AsString();
    if (!EditarTexto(comentario->DisplayLabel(), texto) || texto == comentario->AsString()) return;
    EditarCabeceraPropia([&] { comentario->SetAsString(texto); });
}

} // namespace purchases
