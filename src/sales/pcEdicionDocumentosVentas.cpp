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

TpcEdicionDocumentosVentas::TpcEdicionDocumentosVentas(QObject* owner, TkxConnection* connection)
    : documents::TpcEdicionDocumentos(owner, connection)
{
    SetRelojPrimerUso(true);
    // 1. Header, lines (detail of the header), customers; the totals.
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDocumentosVentasLin>(this, m_connection);
    EnlazarDocumento(m_cab, m_lin, QStringLiteral("TipoDoc;Numero"));
    m_clientes = CreateDataComponent<TdcClientes>(this, m_connection);
    // 3. The user's centre.
    m_buscarCentro = new TqzBuscarDatosCentro(this, m_connection);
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
        GetFieldAnnex(CabCampo(QStringLiteral("Centro")))->InputKind = 1;
        GetFieldAnnex(LinCampo(QStringLiteral("Almacen")))->InputKind = 1;
    }
    if (Session().UserLoggedIn && !Session().UserRestrictedAreaAccess)
        GetFieldAnnex(CabCampo(QStringLiteral("Conforme")))->InputKind = 1;
    if (!PuedeCambiarPrecios()) salesPreciosSoloLectura(*m_lin);
    GetFieldAnnex(LinCampo(QStringLiteral("Producto")))->LookupModule.clear();
    GetFieldAnnex(LinCampo(QStringLiteral("CodEAN")))->LookupModule = QStringLiteral("TqzPR010");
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

int TpcEdicionDocumentosVentas::TipoDoc() const { return m_cab->TipoDoc(); }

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
    IrAClaveDocumento(clave, [this] { CargarDocumentoActual(); });
}

void TpcEdicionDocumentosVentas::CargarLineas(const Variant& clave)
{
    SeleccionarLineasClave(clave);
    m_clientes->SelectByPK(CabCampo(QStringLiteral("VenCliente"))->Value());
    m_credito->Reset();
    CalcularTotales();
}

void TpcEdicionDocumentosVentas::CargarDocumentoActual()
{
    CargarLineas(VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(QStringLiteral("Numero"))->Value()});
}

void TpcEdicionDocumentosVentas::Refrescar() { AbrirDocumento(m_cab->GetPKValues()); }

void TpcEdicionDocumentosVentas::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->DataSet()->RecordCount(), pregunta);
    else if (dataSet == m_lin->DataSet()) pregunta = QString::fromUtf8("¿Borrar Línea?");
}

bool TpcEdicionDocumentosVentas::AsignarAutomaticoActivo() const { return m_cab->GetState() == TDataSetState::Insert; }

// ------------------------------------------------------------------- menus

namespace {

TItemMenuDocumento frmItem(const char* texto, std::function<void()> accion, bool porDefecto = false, const char* atajo = "")
{
    TItemMenuDocumento item;
    item.Texto = QString::fromUtf8(texto);
    item.Atajo = QString::fromLatin1(atajo);
    item.PorDefecto = porDefecto;
    item.Accion = std::move(accion);
    return item;
}

TItemMenuDocumento frmSeparador() { return TItemMenuDocumento{}; }

} // namespace

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuNumero()
{
    return {frmItem("Asignar Automático", [this] { AsignarNumero(); }, true),
            frmItem("Contadores...", [this] { VerContadores(); })};
}

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuCliente()
{
    const auto cliente = [this] { return CabCampo(QStringLiteral("VenCliente"))->AsInteger(); };
    return {
        frmItem("Ficha",
                [this, cliente] {
                    if (cliente() != 0) Abrir(QStringLiteral("TqzVE002"), Variant(cliente()), false);
                },
                true),
        frmItem("Explorar",
                [this, cliente] {
                    Abrir(QStringLiteral("TqzVE015"), Variant(cliente()), false);
                    Refrescar();
                }),
        frmSeparador(),
        frmItem("Extracto",
                [this, cliente] {
                    TdcClientes* clientes = GetClientes();
                    if (cliente() == 0 || !clientes->SelectByPK(Variant(cliente()))) return;
                    const QString cuenta = clientes->FieldByName(QStringLiteral("CuentaContable"))->AsString().trimmed();
                    if (!cuenta.isEmpty()) Abrir(QStringLiteral("TqzZEV531D"), Variant(cuenta), false);
                }),
        frmSeparador(),
        frmItem("Estadísticas", [this, cliente] { Abrir(QStringLiteral("TqzVE002E"), Variant(cliente()), true); }),
        frmSeparador(),
        frmItem("Consumo", [this] { AnadirConsumoCliente(); }),
        frmItem("Histórico", [this, cliente] { Abrir(QStringLiteral("TqzVE002H"), Variant(cliente()), false); }),
    };
}

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuProyecto()
{
    return {frmItem("Ficha", [this] { Abrir(QStringLiteral("TqzPY002"), CabCampo(QStringLiteral("Proyecto"))->Value(), false); },
                    true)};
}


QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuProducto()
{
    const auto producto = [this] { return ValorLinea(QStringLiteral("Producto")); };
    return {
        frmItem("Ficha",
                [this, producto] {
                    const Variant p = producto();
                    Abrir(QStringLiteral("TqzPR002"), p.ToString().trimmed().isEmpty() ? Variant() : p, false);
                },
                true),
        frmItem("Explorar",
                [this, producto] {
                    Abrir(QStringLiteral("TqzPR011"),
                          VariantList{producto(), ValorLinea(QStringLiteral("Almacen")), ValorLinea(QStringLiteral("NumeroSerie"))},
                          false);
                    Refrescar();
                }),
        frmSeparador(),
        frmItem("Extracto",
                [this, producto] {
                    Abrir(QStringLiteral("TqzPR030"),
                          VariantList{producto(), ValorLinea(QStringLiteral("Almacen")), ValorLinea(QStringLiteral("NumeroSerie")),
                                      ValorLinea(QStringLiteral("FechaCaducidad"))},
                          true);
                },
                false, "F3"),
        frmSeparador(),
        frmItem("Stocks", [this, producto] { Abrir(QStringLiteral("TqzPR032"), producto(), true); }),
        frmSeparador(),
        frmItem("Precios", [this] { VerPreciosProducto(); }),
        frmItem("Pricol", [this] { ImportarLineaPricol(); }, false, "Ctrl+T"),
        frmSeparador(),
        frmItem("Consumo", [this, producto] { Abrir(QStringLiteral("TqzPR002C"), producto(), false); }),
        frmItem("Histórico", [this, producto] { Abrir(QStringLiteral("TqzPR002H"), producto(), false); }),
        frmSeparador(),
        frmItem("Componentes Conjunto", [this] { VerComponentesConjunto(); }),
    };
}

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuCantidades()
{
    return {frmItem("Stocks", [this] { Abrir(QStringLiteral("TqzPR032"), ValorLinea(QStringLiteral("Producto")), true); }, true)};
}

QList<TItemMenuDocumento> TpcEdicionDocumentosVentas::MenuPrecio()
{
    return {frmItem("Precios", [this] { VerPreciosProducto(); }, true)};
}

// ------------------------------------------------------------- copy routines

void FillDocumentoVentaCabFromCliente(TdcDocumentosVentasCab& cab, TdcClientes& cliente)
{
    salesFillCabFromCliente(cab, cliente, kRellenoClienteDocumento);
}

void FillDocumentoVentaEnvioFromDirEnvio(TdcDocumentosVentasCab& cab, TdcClientes& cliente, TdcClientesDirEnvio& dirEnvio)
{
    salesFillEnvioFromDirEnvio(cab, cliente, dirEnvio);
}

void FillDocumentoVentaLinFromProducto(TdcDocumentosVentasLin& lin, products::TdcProductos& producto)
{
    salesFillLinFromProducto(lin, producto);
}

void AssignTipoIVADocumentoVentaLin(TdcDocumentosVentasCab& cab, TdcDocumentosVentasLin& lin, products::TdcProductos& producto)
{
    salesAssignTipoIVALin(cab, lin, producto);
}

void AssignIVAREDocumentoVentaLin(TdcDocumentosVentasCab& cab, TdcDocumentosVentasLin& lin, masters::TdcTiposIVA& tiposIVA)
{
    salesAssignIVARELin(cab, lin, tiposIVA);
}

void FillDocumentoVentaCabFromProyecto(masters::TdcProyectos* proyectos, TdcDocumentosVentasCab* cab)
{
    salesFillCabFromProyecto(proyectos, cab);
}

} // namespace sales
