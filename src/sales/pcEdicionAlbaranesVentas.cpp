// Construction of the delivery-note editing component, its data components
// created on first use, loading and navigation, the point-of-sale settings
// and the copy routines.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMemData.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "masters/spAuxiliares.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmVendedores.h"
#include "sales/kxTotalesFra.h"
#include "sales/pcCreditoClientes.h"
#include "sales/pcVisorTPV.h"
#include "sales/qzDesglosarBases.h"
#include "stock/dmMovimientos.h"
#include "stock/qzStock.h"

namespace sales {

const QString kSinPermisoAccion = QStringLiteral("No tiene permiso para realizar esta acción");

TpcEdicionAlbaranesVentas::TpcEdicionAlbaranesVentas(QObject* owner, TkxConnection* connection)
    : TkxProcedureComponent(owner)
{
    m_connection = connection ? connection : MainConnection();
    m_cab = CreateDataComponent<TdcAlbaranesVentasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcAlbaranesVentasLin>(this, m_connection);
    m_lin->SetMasterDataSet(m_cab->DataSet());
    m_lin->SetMasterFields(QStringLiteral("Numero"));
    m_stock = new stock::TqzStock(this, m_connection);
    m_desglosarBases = new TqzDesglosarBasesAlbaran(this, m_connection);
    m_clientes = CreateDataComponent<TdcClientes>(this, m_connection);
    m_credito = new TcCreditoDisponibleCliente(this, m_connection);
    m_totales = std::make_unique<TTotalesFra>(m_connection);
    GetProductos();
    m_stocks = CreateDataComponent<stock::TdcProductosStocks>(this, m_connection);
    CrearVariables();
    InstalarEventosCabecera();
    InstalarReglasLineas();
    InstalarReglasPrecios();
    InstalarReglasMedidas();
    InstalarEventosLineas();
    m_visor = new TVE302Visor(this);
}

TpcEdicionAlbaranesVentas::~TpcEdicionAlbaranesVentas() = default;

void TpcEdicionAlbaranesVentas::CrearVariables()
{
    auto* variables = new TkxMemoryDataComponent(this, QStringLiteral("Variables"));
    variables->Initialize();
    for (const char* name : {"SumaImportes", "SumaSuplidos", "ImporteIVA", "TotalAlbaranConIVA", "CosteTotal",
                             "MargenTotal", "BeneficioTotal"})
        variables->AddBCDField(QString::fromLatin1(name));
    m_variables = variables->DataSet();
    m_variables->Open();
    m_variables->Append();
}

Money TpcEdicionAlbaranesVentas::Variable(const QString& nombre) const
{
    return m_variables->FieldByName(nombre)->AsCurrency();
}

void TpcEdicionAlbaranesVentas::SetVariable(const QString& nombre, Money valor)
{
    m_variables->FieldByName(nombre)->SetAsCurrency(valor);
}

void TpcEdicionAlbaranesVentas::Info(const QString& texto) const
{
    if (MostrarInfo) MostrarInfo(texto);
}

void TpcEdicionAlbaranesVentas::Guardar() const
{
    if (GuardarVentana) GuardarVentana();
}

void TpcEdicionAlbaranesVentas::Abrir(const QString& clase, const Variant& valor, bool modal) const
{
    if (AbrirModulo) AbrirModulo(clase, valor, modal);
}

TField* TpcEdicionAlbaranesVentas::CabCampo(const QString& campo) const
{
    return m_cab->DataSet()->FieldByName(campo);
}

TField* TpcEdicionAlbaranesVentas::LinCampo(const QString& campo) const
{
    return m_lin->DataSet()->FieldByName(campo);
}

// ------------------------------------------------- data components on first use

template <typename T>
static T* albPrimerUso(T*& miembro, QObject* owner, TkxConnection* connection)
{
    if (!miembro) miembro = CreateDataComponent<T>(owner, connection);
    return miembro;
}

TdcClientes* TpcEdicionAlbaranesVentas::GetClientes() { return m_clientes; }
TdcClientesDirEnvio* TpcEdicionAlbaranesVentas::GetDirEnvio() { return albPrimerUso(m_dirEnvio, this, m_connection); }
TdcVendedores* TpcEdicionAlbaranesVentas::GetVendedores() { return albPrimerUso(m_vendedores, this, m_connection); }
masters::TdcMonedas* TpcEdicionAlbaranesVentas::GetMonedas() { return albPrimerUso(m_monedas, this, m_connection); }
masters::TdcTiposIVA* TpcEdicionAlbaranesVentas::GetTiposIVA() { return albPrimerUso(m_tiposIVA, this, m_connection); }
masters::TdcTiposIRPF* TpcEdicionAlbaranesVentas::GetTiposIRPF() { return albPrimerUso(m_tiposIRPF, this, m_connection); }
masters::TdcProyectos* TpcEdicionAlbaranesVentas::GetProyectos() { return albPrimerUso(m_proyectos, this, m_connection); }
masters::TdcCodigosPostales* TpcEdicionAlbaranesVentas::GetCodigosPostales()
{
    return albPrimerUso(m_codigosPostales, this, m_connection);
}
masters::TdcContadores* TpcEdicionAlbaranesVentas::GetContadores() { return albPrimerUso(m_contadores, this, m_connection); }
masters::TspGetCotizacionMoneda* TpcEdicionAlbaranesVentas::GetCotizaciones()
{
    if (!m_cotizaciones) m_cotizaciones = new masters::TspGetCotizacionMoneda(this, m_connection);
    return m_cotizaciones;
}
products::TdcProductos* TpcEdicionAlbaranesVentas::GetProductos() { return albPrimerUso(m_productos, this, m_connection); }
products::TdcProductosUnidadesMed* TpcEdicionAlbaranesVentas::GetUnidadesMed()
{
    return albPrimerUso(m_unidadesMed, this, m_connection);
}
TdcAlbaranesVentasLinComponentes* TpcEdicionAlbaranesVentas::GetComponentes()
{
    return albPrimerUso(m_componentes, this, m_connection);
}
TdcAlbaranesVentasCab* TpcEdicionAlbaranesVentas::GetCabBusqueda() { return albPrimerUso(m_cabBusqueda, this, m_connection); }

// ------------------------------------------------------- loading and navigation

void TpcEdicionAlbaranesVentas::AbrirAlbaran(const Variant&) {}
void TpcEdicionAlbaranesVentas::CargarLineas(const Variant&) {}
void TpcEdicionAlbaranesVentas::CargarAlbaranActual() {}
void TpcEdicionAlbaranesVentas::Refrescar() {}
bool TpcEdicionAlbaranesVentas::LocalizarLinea(int) { return false; }
void TpcEdicionAlbaranesVentas::GetDeleteQuestion(const TDataSet*, QString&) {}
bool TpcEdicionAlbaranesVentas::AsignarAutomaticoActivo() const { return false; }
void TpcEdicionAlbaranesVentas::AplicarOpcionesTPV() {}
void TpcEdicionAlbaranesVentas::CerrarVisor() {}

// ------------------------------------------------------------- copy routines

void FillAlbaranCabFromCliente(TdcAlbaranesVentasCab&, TdcClientes&) {}
void FillAlbaranEnvioFromDirEnvio(TdcAlbaranesVentasCab&, TdcClientes&, TdcClientesDirEnvio&) {}
void FillAlbaranLinFromProducto(TdcAlbaranesVentasLin&, products::TdcProductos&) {}
void AssignTipoIVAAlbaranLin(TdcAlbaranesVentasCab&, TdcAlbaranesVentasLin&, products::TdcProductos&) {}
void AssignIVAREAlbaranLin(TdcAlbaranesVentasCab&, TdcAlbaranesVentasLin&, masters::TdcTiposIVA&) {}
void FillAlbaranCabFromProyecto(masters::TdcProyectos*, TdcAlbaranesVentasCab*) {}

} // namespace sales
