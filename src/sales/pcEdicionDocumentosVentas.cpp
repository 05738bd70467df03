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
    : TkxProcedureComponent(owner)
{
    m_connection = connection ? connection : MainConnection();
    // 1. Header, lines (detail of the header), customers.
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDocumentosVentasLin>(this, m_connection);
    m_lin->SetMasterDataSet(m_cab->DataSet());
    m_lin->SetMasterFields(QStringLiteral("TipoDoc;Numero"));
    m_clientes = CreateDataComponent<TdcClientes>(this, m_connection);
    // 3. Totals and the user's centre.
    m_totales = std::make_unique<TTotalesFra>(m_connection);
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
    auto* variables = new TkxMemoryDataComponent(this, QStringLiteral("Variables"));
    variables->Initialize();
    struct TVariable {
        const char* Nombre;
        const char* Etiqueta;
        QString masters::TqzRegistroEmpresaActiva::*Formato;
    };
    using R = masters::TqzRegistroEmpresaActiva;
    static const TVariable kVariables[] = {
        {"SumaImportes", "Suma Importes", &R::FmtMoneda},   {"CosteTotal", "Coste Total", &R::FmtPrecioCoste},
        {"MargenTotal", "Margen Total", &R::FmtMargen},      {"BeneficioTotal", "Beneficio Total", &R::FmtMoneda},
        {"SumaSuplidos", "Suma Suplidos", &R::FmtMoneda},   {"ImporteIVA", "Importe IVA", &R::FmtMoneda},
        {"TotalConIVA", "Total Con IVA", &R::FmtMoneda},
    };
    for (const TVariable& v : kVariables) variables->AddBCDField(QString::fromLatin1(v.Nombre));
    m_variables = variables->DataSet();
    for (const TVariable& v : kVariables) {
        TField* f = m_variables->FieldByName(QString::fromLatin1(v.Nombre));
        f->SetDisplayLabel(QString::fromUtf8(v.Etiqueta));
        f->SetDisplayFormat(masters::RegistroEmpresaActiva().*(v.Formato));
    }
    m_variables->Open();
    m_variables->Append();
}

Money TpcEdicionDocumentosVentas::Variable(const QString& nombre) const { return m_variables->FieldByName(nombre)->AsCurrency(); }

void TpcEdicionDocumentosVentas::SetVariable(const QString& nombre, Money valor)
{
    m_variables->FieldByName(nombre)->SetAsCurrency(valor);
}

void TpcEdicionDocumentosVentas::Info(const QString& texto) const
{
    if (MostrarInfo) MostrarInfo(texto);
}

void TpcEdicionDocumentosVentas::Estado(const QString& texto) const
{
    if (MostrarEstado) MostrarEstado(texto);
}

void TpcEdicionDocumentosVentas::Guardar() const
{
    if (GuardarVentana) GuardarVentana();
}

void TpcEdicionDocumentosVentas::Abrir(const QString& clase, const Variant& valor, bool modal) const
{
    if (AbrirModulo) AbrirModulo(clase, valor, modal);
}

TField* TpcEdicionDocumentosVentas::CabCampo(const QString& campo) const { return m_cab->DataSet()->FieldByName(campo); }

TField* TpcEdicionDocumentosVentas::LinCampo(const QString& campo) const { return m_lin->DataSet()->FieldByName(campo); }

// ------------------------------------------------- data components on first use

namespace {

// Created on first use and owned by the component, under the hourglass
// (the cursor comes back also when the creation fails).
template <typename T>
T* frmPrimerUso(T*& miembro, QObject* owner, TkxConnection* connection)
{
    if (!miembro) {
        TkxBusyStatus busy{QString()};
        miembro = CreateDataComponent<T>(owner, connection);
    }
    return miembro;
}

// The same without the hourglass.
template <typename T>
T* frmPrimerUsoSinCursor(T*& miembro, QObject* owner, TkxConnection* connection)
{
    if (!miembro) miembro = CreateDataComponent<T>(owner, connection);
    return miembro;
}

} // namespace

TdcClientes* TpcEdicionDocumentosVentas::GetClientes() { return frmPrimerUso(m_clientes, this, m_connection); }
TdcClientesDirEnvio* TpcEdicionDocumentosVentas::GetClientesDirEnvio() { return frmPrimerUso(m_dirEnvio, this, m_connection); }
TdcVendedores* TpcEdicionDocumentosVentas::GetVendedores() { return frmPrimerUso(m_vendedores, this, m_connection); }
masters::TdcMonedas* TpcEdicionDocumentosVentas::GetMonedas() { return frmPrimerUso(m_monedas, this, m_connection); }
masters::TdcTiposIVA* TpcEdicionDocumentosVentas::GetTiposIVA() { return frmPrimerUso(m_tiposIVA, this, m_connection); }
masters::TdcTiposIRPF* TpcEdicionDocumentosVentas::GetTiposIRPF() { return frmPrimerUso(m_tiposIRPF, this, m_connection); }
products::TdcProductos* TpcEdicionDocumentosVentas::GetProductos() { return frmPrimerUso(m_productos, this, m_connection); }
masters::TdcProyectos* TpcEdicionDocumentosVentas::GetProyectos() { return frmPrimerUso(m_proyectos, this, m_connection); }
products::TdcProductosUnidadesMed* TpcEdicionDocumentosVentas::GetProductosUnidadesMed()
{
    return frmPrimerUso(m_unidadesMed, this, m_connection);
}
masters::TdcContadores* TpcEdicionDocumentosVentas::GetContadores() { return frmPrimerUso(m_contadores, this, m_connection); }
TdcDocumentosVentasCab* TpcEdicionDocumentosVentas::GetCabBusqueda()
{
    if (!m_cabBusqueda) {
        frmPrimerUsoSinCursor(m_cabBusqueda, this, m_connection);
        m_cabBusqueda->SetTipoDoc(TipoDoc());
    }
    return m_cabBusqueda;
}
TdcDocumentosVentasLinComponentes* TpcEdicionDocumentosVentas::GetComponentes()
{
    return frmPrimerUsoSinCursor(m_componentes, this, m_connection);
}
masters::TspGetCotizacionMoneda* TpcEdicionDocumentosVentas::GetCotizaciones()
{
    if (!m_cotizaciones) m_cotizaciones = new masters::TspGetCotizacionMoneda(this, m_connection);
    return m_cotizaciones;
}

// ------------------------------------------------------- loading and navigation

void TpcEdicionDocumentosVentas::AbrirDocumento(const Variant& clave)
{
    const VariantList lista = clave.IsArray() ? clave.ToArray() : VariantList{};
    if (lista.size() < 2) return;
    m_cab->SelectByPK(VariantList{lista.at(0), lista.at(1)});
    CargarLineas(VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(QStringLiteral("Numero"))->Value()});
    if (lista.size() > 2 && m_lin->DataSet()->Locate(QStringLiteral("Linea"), lista.at(2))) {
        try {
            if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("Producto"));
        } catch (...) {
        }
    }
}

void TpcEdicionDocumentosVentas::CargarLineas(const Variant& clave)
{
    const VariantList lista = clave.IsArray() ? clave.ToArray() : VariantList{};
    const Variant tipo = lista.size() > 0 ? lista.at(0) : Variant();
    const Variant numero = lista.size() > 1 ? lista.at(1) : Variant();
    m_lin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                       VariantList{tipo, numero}, VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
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

Variant TpcEdicionDocumentosVentas::ValorLinea(const QString& campo) const
{
    return m_lin->GetActive() && !m_lin->IsEmpty() ? LinCampo(campo)->Value() : Variant();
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
