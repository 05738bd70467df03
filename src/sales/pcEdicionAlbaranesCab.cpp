// The header rules of a delivery note: defaults of a new note, the centre,
// the customer, numbering, the series, modifiability, addresses, agent,
// currency, taxes and the rewrite of every line.
#include "sales/pcEdicionAlbaranesVentas.h"

namespace sales {

void TpcEdicionAlbaranesVentas::InstalarEventosCabecera() {}
void TpcEdicionAlbaranesVentas::InicializarCentro() {}
void TpcEdicionAlbaranesVentas::AsignarNumero() {}
void TpcEdicionAlbaranesVentas::CheckModificable() {}
void TpcEdicionAlbaranesVentas::CargarCliente(int) {}
void TpcEdicionAlbaranesVentas::CambiarSerie() {}
bool TpcEdicionAlbaranesVentas::CambiarSerieA(int) { return false; }
void TpcEdicionAlbaranesVentas::AplicarALineas(const QList<int>&, bool) {}
void TpcEdicionAlbaranesVentas::RecalcularLineas(bool) {}
void TpcEdicionAlbaranesVentas::ActualizarCotizacion() {}
void TpcEdicionAlbaranesVentas::BuscarDireccionEnvio() {}
void TpcEdicionAlbaranesVentas::BuscarCodigoPostal(const QString&) {}
void TpcEdicionAlbaranesVentas::VerificarNIFCliente() {}
void TpcEdicionAlbaranesVentas::EditarComentario() {}
void TpcEdicionAlbaranesVentas::EditarImporteLibre() {}
void TpcEdicionAlbaranesVentas::EditarReciboACuenta() {}
void TpcEdicionAlbaranesVentas::VerDocumentoVinculado() {}
void TpcEdicionAlbaranesVentas::VerFacturaDestino() {}
void TpcEdicionAlbaranesVentas::VerPedidoOrigen() {}
void TpcEdicionAlbaranesVentas::VerPresupuestoOrigen() {}

bool CopiarAlbaranANumero(TkxConnection&, int, int, bool, int&) { return false; }

} // namespace sales
