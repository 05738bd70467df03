// Construction of the purchase delivery-note editing component, loading,
// the menus the window copies and the header's operations.
#include "purchases/pcEdicionAlbaranesCompras.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcComunDocumentosCompras.h"
#include "purchases/pcFacturarAlbaranCompras.h"
#include "purchases/puServirDocumentosCompras.h"
#include "stock/dmMovimientos.h"

namespace purchases {

const QString kPermisoModificarAlbaranFacturado = QStringLiteral("PV302MF");

bool PuedeModificarAlbaranFacturado() { return true; }

void CopiarDatosProveedor(TkxDataComponent&, const TkxDataComponent&) {}

bool RenumerarAlbaran(TkxConnection&, const QString&, int, bool, const QString&) { return false; }

TpcEdicionAlbaranesCompras::TpcEdicionAlbaranesCompras(QObject* owner, TkxConnection* connection)
    : documents::TpcEdicionDocumentos(owner, connection)
{
    SetRelojPrimerUso(true);
    m_cab = CreateDataComponent<TdcAlbaranesComprasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcAlbaranesComprasLin>(this, m_connection);
    EnlazarDocumento(m_cab, m_lin, QStringLiteral("Numero"));
    m_comun = new TComunDocumentosCompras(this, m_connection);
    m_comun->OmitirBaseUltimoCoste = false;
    m_centros = CreateDataComponent<masters::TdcCentros>(this, m_connection);
    m_pendientes = new TqzHayStockPdtRecibirProveedor(this, m_connection);
    m_facturas = CreateDataComponent<TdcFacturasCompras>(this, m_connection);
    m_stocks = CreateDataComponent<stock::TdcProductosStocks>(this, m_connection);
    using R = masters::TqzRegistroEmpresaActiva;
    CrearVariables({{"SumaImportes", "Suma Importes", &R::FmtMoneda}});
}

TpcEdicionAlbaranesCompras::~TpcEdicionAlbaranesCompras() = default;

TdcProveedores* TpcEdicionAlbaranesCompras::GetProveedores() { return PrimerUso(m_proveedores); }

QList<TItemMenuDocumento> TpcEdicionAlbaranesCompras::MenuNumero() { return {}; }
QList<TItemMenuDocumento> TpcEdicionAlbaranesCompras::MenuProveedor() { return {}; }
QList<TItemMenuDocumento> TpcEdicionAlbaranesCompras::MenuProducto() { return {}; }
QList<TItemMenuDocumento> TpcEdicionAlbaranesCompras::MenuCantidades() { return {}; }
QList<TItemMenuDocumento> TpcEdicionAlbaranesCompras::MenuNumeroSerie() { return {}; }
QList<TItemMenuDocumento> TpcEdicionAlbaranesCompras::MenuPrecioCompra() { return {}; }
QList<TItemMenuDocumento> TpcEdicionAlbaranesCompras::MenuProyecto() { return {}; }

void TpcEdicionAlbaranesCompras::AbrirAlbaran(const Variant& clave)
{
    const VariantList lista = clave.IsArray() ? clave.ToArray() : VariantList{clave};
    if (lista.isEmpty()) return;
    m_cab->SelectByPK(lista.at(0));
    SeleccionarLineasAlbaran(lista.at(0));
}
void TpcEdicionAlbaranesCompras::RecargarAlbaran() { AbrirAlbaran(m_cab->FieldByName(QStringLiteral("Numero"))->Value()); }
void TpcEdicionAlbaranesCompras::RecargarLineas() { SeleccionarLineas(); }
void TpcEdicionAlbaranesCompras::SeleccionarLineasAlbaran(const Variant& numero)
{
    m_lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VariantList{numero},
                       VariantList{Variant(QStringLiteral("="))});
}
void TpcEdicionAlbaranesCompras::SeleccionarLineas() { SeleccionarLineasAlbaran(m_cab->FieldByName(QStringLiteral("Numero"))->Value()); }
void TpcEdicionAlbaranesCompras::GetDeleteQuestion(const TDataSet*, QString&) {}

void TpcEdicionAlbaranesCompras::AsignarNumero() { NumerarCabecera(kContadorAlbaranesCompras); }
bool TpcEdicionAlbaranesCompras::AsignarAutomaticoActivo() const { return m_cab->GetState() == TDataSetState::Insert; }
void TpcEdicionAlbaranesCompras::VerContadores() {}
void TpcEdicionAlbaranesCompras::CheckModificable() {}
void TpcEdicionAlbaranesCompras::AplicarALineas(const QList<int>&) {}
void TpcEdicionAlbaranesCompras::EditarComentario() {}
bool TpcEdicionAlbaranesCompras::CambiarSerie() { return false; }
bool TpcEdicionAlbaranesCompras::CambiarSerieA(int) { return false; }
void TpcEdicionAlbaranesCompras::PermitirModificarFacturado() {}
void TpcEdicionAlbaranesCompras::Facturar() {}
void TpcEdicionAlbaranesCompras::InsertarLinea() { InsertarLineaEntre([this] { RecargarAlbaran(); }); }
void TpcEdicionAlbaranesCompras::EditarLinea() {}
void TpcEdicionAlbaranesCompras::BuscarProducto() {}
void TpcEdicionAlbaranesCompras::SeleccionarVariantes() {}
void TpcEdicionAlbaranesCompras::ElegirPrecioHistorico() {}
void TpcEdicionAlbaranesCompras::AsignarNumeroSerie() {}

void TpcEdicionAlbaranesCompras::InstalarEventosCabecera() {}
void TpcEdicionAlbaranesCompras::InstalarReglasCabecera() {}
void TpcEdicionAlbaranesCompras::InstalarEventosLineas() {}
void TpcEdicionAlbaranesCompras::InstalarReglasLineas() {}

} // namespace purchases
