// Construction of the quote and order editing component, its data
// components created on first use, the totals record, loading and
// navigation, the menus the windows copy, and the copy routines.
#include "sales/pcEdicionDocumentosVentas.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/spAuxiliares.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/dmVendedores.h"
#include "sales/pcCreditoClientes.h"
#include "sales/qzBuscarDatosCentro.h"
#include "sales/qzDesglosarBases.h"
#include "sales/salesEdicionCab_p.h"
#include "stock/dmMovimientos.h"
#include "stock/qzStock.h"

namespace sales {

// The order of the steps matters. Header and lines come first because the rules hook into their
// fields, and the stock, credit and totals objects exist before any rule can fire. The rules are
// installed last, when everything they capture is in place.
TpcEdicionDocumentosVentas::TpcEdicionDocumentosVentas(QObject* owner, TkxConnection* connection)
    : documents::TpcEdicionDocumentos(owner, connection)
{
    SetRelojPrimerUso(true);
    // 1. Header, lines (detail of the header), customers; the totals.
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDocumentosVentasLin>(this, m_connection);
    // The lines follow the header through type and number, the same pair CargarDocumentoActual
    // uses as its key.
    EnlazarDocumento(m_cab, m_lin, QStringLiteral("TipoDoc;Numero"));
    m_clientes = CreateDataComponent<TdcClientes>(this, m_connection);
    // 3. The user's centre.
    m_buscarCentro = new TqzBuscarDatosCentro(this, m_connection);
    // Series 1 and a blank warehouse are the defaults. They remain when the user has no centre or
    // when the search for that centre fails.
    m_serieCentro = 1;
    m_centroUsuario = Session().CurrentCentre.trimmed();
    m_almacenCentro.clear();
    m_buscarCentro->Centro = m_centroUsuario;
    if (!m_centroUsuario.isEmpty() && m_buscarCentro->Execute(false)) {
        m_serieCentro = m_buscarCentro->Serie();
        m_almacenCentro = m_buscarCentro->Almacen();
    }
    // 4. Stock row, stock checker, VAT groups, credit.
    m_stocks = CreateDataComponent<stock::TdcProductosStocks>(this, m_connection);
    m_stock = new stock::TqzStock(this, m_connection);
    m_desglosarBases = new TqzDesglosarBasesDocumentosVentas(this, m_connection);
    m_credito = new TcCreditoDisponibleCliente(this, m_connection);
    // 5. The totals record.
    CrearVariables();
    // 6. The rules: the fields the user's rights leave read-only, then the
    // header's events and fields, then the lines'.
    if (Session().UserLoggedIn && !Session().UserCanChangeCentre) {
        // Both restrictions below need a logged-in user; before a login these fields stay
        // editable, in line with PuedeCambiarPrecios.
        GetFieldAnnex(CabCampo(QStringLiteral("Centro")))->InputKind = 1;
        GetFieldAnnex(LinCampo(QStringLiteral("Almacen")))->InputKind = 1;
    }
    if (Session().UserLoggedIn && !Session().UserRestrictedAreaAccess)
        GetFieldAnnex(CabCampo(QStringLiteral("Conforme")))->InputKind = 1;
    if (!PuedeCambiarPrecios()) salesPreciosSoloLectura(*m_lin);
    GetFieldAnnex(LinCampo(QStringLiteral("Producto")))->LookupModule.clear();
    GetFieldAnnex(LinCampo(QStringLiteral("CodEAN")))->LookupModule = QStringLiteral("TqzPR010");
    // InstalarReglasPrecios copies the header and line pointers into its rule set, so neither
    // component may be replaced after this point.
    InstalarEventosCabecera();
    InstalarReglasCabecera();
    InstalarReglasCabeceraDatos();
    InstalarEventosLineas();
    InstalarReglasLineas();
    InstalarReglasMedidas();
    InstalarReglasPrecios();
    InstalarReglasControl();
    InstalarReglasLista();
    InstalarReglasOperaciones();
}

TpcEdicionDocumentosVentas::~TpcEdicionDocumentosVentas() = default;

// The type is kept by the header component alone; commands that apply only to orders ask for it
// here.
int TpcEdicionDocumentosVentas::TipoDoc() const { return m_cab->TipoDoc(); }

// Each entry gives a variable's name, its caption and the company format it is shown with. The
// names are also keys: TotalConIVA is the one CalcularTotales passes on and
// CrearPedidoDesdePresupuesto reads for the credit check, so a rename has to reach those places as
// well.
void TpcEdicionDocumentosVentas::CrearVariables()
{
    using R = masters::TqzRegistroEmpresaActiva;
    documents::TpcEdicionDocumentos::CrearVariables({
        {"SumaImportes", "Suma Importes", &R::FmtMoneda},   {"CosteTotal", "Coste Total", &R::FmtPrecioCoste},
        {"MargenTotal", "Margen Total", &R::FmtMargen},      {"BeneficioTotal", "Beneficio Total", &R::FmtMoneda},
        {"SumaSuplidos", "Suma Suplidos", &R::FmtMoneda},   {"ImporteIVA", "Importe IVA", &R::FmtMoneda},
        {"TotalConIVA", "Total Con IVA", &R::FmtMoneda},
    });
}

// ------------------------------------------------- data components on first use

TdcClientes* TpcEdicionDocumentosVentas::GetClientes() { return PrimerUso(m_clientes); }
TdcClientesDirEnvio* TpcEdicionDocumentosVentas::GetClientesDirEnvio() { return PrimerUso(m_dirEnvio); }
TdcVendedores* TpcEdicionDocumentosVentas::GetVendedores() { return PrimerUso(m_vendedores); }
// A second header component lets searches move freely without shifting the document being edited.
// It takes the document type once, when it is created, and later calls return the same object.
TdcDocumentosVentasCab* TpcEdicionDocumentosVentas::GetCabBusqueda()
{
    if (!m_cabBusqueda) {
        m_cabBusqueda = CreateDataComponent<TdcDocumentosVentasCab>(this, m_connection);
        m_cabBusqueda->SetTipoDoc(TipoDoc());
    }
    return m_cabBusqueda;
}
TdcDocumentosVentasLinComponentes* TpcEdicionDocumentosVentas::GetComponentes()
{
    if (!m_componentes) m_componentes = CreateDataComponent<TdcDocumentosVentasLinComponentes>(this, m_connection);
    return m_componentes;
}

// ------------------------------------------------------- loading and navigation

void TpcEdicionDocumentosVentas::AbrirDocumento(const Variant& clave)
{
    // The key may carry a third value, the line, as the production and purchase commands do to
    // return to theirs. The loading itself is passed as a callback, so the navigation decides when
    // it runs.
    IrAClaveDocumento(clave, [this] { CargarDocumentoActual(); });
}

// Brings everything that depends on the header into step with it: lines, customer, credit and
// totals. The totals come last, once the lines of the new key have been selected.
void TpcEdicionDocumentosVentas::CargarLineas(const Variant& clave)
{
    SeleccionarLineasClave(clave);
    m_clientes->SelectByPK(CabCampo(QStringLiteral("VenCliente"))->Value());
    // What the credit component held belongs to the document shown before, possibly of another
    // customer, so it is dropped on each load.
    m_credito->Reset();
    CalcularTotales();
}

void TpcEdicionDocumentosVentas::CargarDocumentoActual()
{
    // The key is built from the header's current record, so the header has to be on the wanted
    // document already.
    CargarLineas(VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(QStringLiteral("Numero"))->Value()});
}

// Reopens the document by its own key, which brings in whatever another window or process has
// stored meanwhile.
void TpcEdicionDocumentosVentas::Refrescar() { AbrirDocumento(m_cab->GetPKValues()); }

void TpcEdicionDocumentosVentas::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    // The header's question is built with the number of its lines. For a dataset that is neither
    // header nor lines, the text received is left unchanged.
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->DataSet()->RecordCount(), pregunta);
    else if (dataSet == m_lin->DataSet()) pregunta = QString::fromUtf8("¿Borrar Línea?");
}

// A number can be assigned automatically only while the header is being inserted; a stored
// document keeps its own.
bool TpcEdicionDocumentosVentas::AsignarAutomaticoActivo() const { return m_cab->GetState() == TDataSetState::Insert; }

// ------------------------------------------------------------------- menus

namespace {


// An item with no text and no action stands for a separator line in the menus below.
TItemMenuDocumento frmSeparador() { return TItemMenuDocumento{}; }

} // namespace

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuNumero()
{
    // The actions are lambdas that run when the item is chosen, not when the menu is built, so
    // they act on the document shown at that moment.
    return {ItemMenuDocumento("Asignar Automático", [this] { AsignarNumero(); }, true),
            ItemMenuDocumento("Contadores...", [this] { VerContadores(); })};
}

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuCliente()
{
    // The customer is read again at each use, so a menu copied once by a window still follows the
    // header as it moves to other documents.
    const auto cliente = [this] { return CabCampo(QStringLiteral("VenCliente"))->AsInteger(); };
    return {
        ItemMenuDocumento("Ficha",
                [this, cliente] {
                    // Customer 0 means none has been entered, and the item then does nothing.
                    if (cliente() != 0) Abrir(QStringLiteral("TqzVE002"), Variant(cliente()), false);
                },
                true),
        ItemMenuDocumento("Explorar",
                [this, cliente] {
                    Abrir(QStringLiteral("TqzVE015"), Variant(cliente()), false);
                    // The document is loaded again after the explorer call, so that changes to the
                    // customer's data can show.
                    Refrescar();
                }),
        frmSeparador(),
        ItemMenuDocumento("Extracto",
                [this, cliente] {
                    // The statement goes by accounting account, not by customer number, so the
                    // customer's record is selected first. A missing customer or a blank account
                    // ends the action without a message. The component is the one CargarLineas
                    // positions, and it is left on the header's customer.
                    TdcClientes* clientes = GetClientes();
                    if (cliente() == 0 || !clientes->SelectByPK(Variant(cliente()))) return;
                    const QString cuenta = clientes->FieldByName(QStringLiteral("CuentaContable"))->AsString().trimmed();
                    if (!cuenta.isEmpty()) Abrir(QStringLiteral("TqzZEV531D"), Variant(cuenta), false);
                }),
        frmSeparador(),
        ItemMenuDocumento("Estadísticas", [this, cliente] { Abrir(QStringLiteral("TqzVE002E"), Variant(cliente()), true); }),
        frmSeparador(),
        ItemMenuDocumento("Consumo", [this] { AnadirConsumoCliente(); }),
        ItemMenuDocumento("Histórico", [this, cliente] { Abrir(QStringLiteral("TqzVE002H"), Variant(cliente()), false); }),
    };
}

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuProyecto()
{
    // The project is taken from the header when the item is chosen, and it is passed on even when
    // blank.
    return {ItemMenuDocumento("Ficha", [this] { Abrir(QStringLiteral("TqzPY002"), CabCampo(QStringLiteral("Proyecto"))->Value(), false); },
                    true)};
}


QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuProducto()
{
    // As with the customer, the product is looked up when an item is chosen, so it is that of the
    // current line at that time.
    const auto producto = [this] { return ValorLinea(QStringLiteral("Producto")); };
    return {
        ItemMenuDocumento("Ficha",
                [this, producto] {
                    const Variant p = producto();
                    // A blank code, even one made only of spaces, is passed as an empty Variant,
                    // so the window does not receive spaces as if they were a product.
                    Abrir(QStringLiteral("TqzPR002"), p.ToString().trimmed().isEmpty() ? Variant() : p, false);
                },
                true),
        ItemMenuDocumento("Explorar",
                [this, producto] {
                    Abrir(QStringLiteral("TqzPR011"),
                          VariantList{producto(), ValorLinea(QStringLiteral("Almacen")), ValorLinea(QStringLiteral("NumeroSerie"))},
                          false);
                    Refrescar();
                }),
        frmSeparador(),
        ItemMenuDocumento("Extracto",
                [this, producto] {
                    // The statement takes one value more than the explorer, the expiry date, and
                    // the order of the four values is part of the call.
                    Abrir(QStringLiteral("TqzPR030"),
                          VariantList{producto(), ValorLinea(QStringLiteral("Almacen")), ValorLinea(QStringLiteral("NumeroSerie")),
                                      ValorLinea(QStringLiteral("FechaCaducidad"))},
                          true);
                },
                false, "F3"),
        frmSeparador(),
        ItemMenuDocumento("Stocks", [this, producto] { Abrir(QStringLiteral("TqzPR032"), producto(), true); }),
        frmSeparador(),
        ItemMenuDocumento("Precios", [this] { VerPreciosProducto(); }),
        ItemMenuDocumento("Pricol", [this] { ImportarLineaPricol(); }, false, "Ctrl+T"),
        frmSeparador(),
        ItemMenuDocumento("Consumo", [this, producto] { Abrir(QStringLiteral("TqzPR002C"), producto(), false); }),
        ItemMenuDocumento("Histórico", [this, producto] { Abrir(QStringLiteral("TqzPR002H"), producto(), false); }),
        frmSeparador(),
        ItemMenuDocumento("Componentes Conjunto", [this] { VerComponentesConjunto(); }),
    };
}

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuCantidades()
{
    // Opens the same stock window as the product menu, so the two calls have to be kept alike.
    return {ItemMenuDocumento("Stocks", [this] { Abrir(QStringLiteral("TqzPR032"), ValorLinea(QStringLiteral("Producto")), true); }, true)};
}

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuPrecio()
{
    // VerPreciosProducto does its own checks: it needs a product on the line, and the right to
    // change prices before a chosen price is applied.
    return {ItemMenuDocumento("Precios", [this] { VerPreciosProducto(); }, true)};
}

// ------------------------------------------------------------- copy routines

void FillDocumentoVentaCabFromCliente(TdcDocumentosVentasCab& cab, TdcClientes& cliente)
{
    // The last argument selects the filling meant for quotes and orders; the copying itself is
    // done by the shared helper.
    salesFillCabFromCliente(cab, cliente, kRellenoClienteDocumento);
}

void FillDocumentoVentaEnvioFromDirEnvio(TdcDocumentosVentasCab& cab, TdcClientes& cliente, TdcClientesDirEnvio& dirEnvio)
{
    salesFillEnvioFromDirEnvio(cab, cliente, dirEnvio);
}

void FillDocumentoVentaLinFromProducto(TdcDocumentosVentasLin& lin, products::TdcProductos& producto)
{
    // The line is filled from the product's current record, so the caller has to position the
    // product component first.
    salesFillLinFromProducto(lin, producto);
}

void AssignTipoIVADocumentoVentaLin(TdcDocumentosVentasCab& cab, TdcDocumentosVentasLin& lin, products::TdcProductos& producto)
{
    // AsignarTipoIVA comes through here with the component's own header, line and products, so a
    // change in the helper reaches the line rules too.
    salesAssignTipoIVALin(cab, lin, producto);
}

void AssignIVAREDocumentoVentaLin(TdcDocumentosVentasCab& cab, TdcDocumentosVentasLin& lin, masters::TdcTiposIVA& tiposIVA)
{
    // This one works from the VAT types component, where the function above works from the
    // product.
    salesAssignIVARELin(cab, lin, tiposIVA);
}

void FillDocumentoVentaCabFromProyecto(masters::TdcProyectos* proyectos, TdcDocumentosVentasCab* cab)
{
    salesFillCabFromProyecto(proyectos, cab);
}

} // namespace sales
