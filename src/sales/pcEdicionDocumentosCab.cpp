#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

int TpcEdicionDocumentosVentas::GetClaseContador() const { return 0; }
void TpcEdicionDocumentosVentas::AsignarNumero() {}
void TpcEdicionDocumentosVentas::Retroceder() {}
void TpcEdicionDocumentosVentas::PasarAHistorico() {}
void TpcEdicionDocumentosVentas::ValidarCambioCliente() {}
void TpcEdicionDocumentosVentas::AplicarCliente() {}
void TpcEdicionDocumentosVentas::CargarCliente(int codigo) {}
void TpcEdicionDocumentosVentas::VerContadores() {}
void TpcEdicionDocumentosVentas::InstalarEventosCabecera() {}
void TpcEdicionDocumentosVentas::InstalarReglasCabecera() {}

} // namespace sales
