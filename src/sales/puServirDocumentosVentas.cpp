#include "sales/puServirDocumentosVentas.h"

#include "framework/data/kxMemData.h"

namespace sales {

TpuServirPresupuesto::TpuServirPresupuesto(QObject* owner, TkxConnection*) : TkxProcessUnit(owner)
{
    Fecha = QDate::currentDate();
}
TpuServirPresupuesto::~TpuServirPresupuesto() = default;
void TpuServirPresupuesto::ProcessStep() {}

TpuServirPedido::TpuServirPedido(QObject* owner, TkxConnection*) : TkxProcessUnit(owner)
{
    Fecha = QDate::currentDate();
}
TpuServirPedido::~TpuServirPedido() = default;
void TpuServirPedido::BeforeProcess() {}
void TpuServirPedido::ProcessStep() {}

} // namespace sales
