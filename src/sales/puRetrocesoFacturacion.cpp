#include "sales/puRetrocesoFacturacion.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"

namespace sales {

struct TpuRetrocesoFacturacion::Private {};

TpuRetrocesoFacturacion::TpuRetrocesoFacturacion(QObject* owner, TkxConnection* como)
    : TkxProcessUnit(owner), d(std::make_unique<Private>())
{
    ProcessName = QStringLiteral("Retroceso Facturación");
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);
}

TpuRetrocesoFacturacion::~TpuRetrocesoFacturacion() = default;

void TpuRetrocesoFacturacion::ProcessStep() { throw EkxException(QStringLiteral("Factura inexistente: ") + NumFactura); }

TpuRetrocederFactura::TpuRetrocederFactura(QObject* owner, TkxConnection* como) : QObject(owner), m_como(como) {}

TpuRetrocederFactura::~TpuRetrocederFactura() = default;

bool TpuRetrocederFactura::Ejecutar(const QString& numero)
{
    if (!m_proceso) {
        m_numero = numero;
        m_proceso = new TpuRetrocesoFacturacion(this, m_como);
        m_proceso->ShowIncidencesAtEnd = false;
        m_proceso->OnNextItem = [this](TkxProcessUnit*, bool& done) {
            done = !m_pendiente;
            if (m_pendiente) m_proceso->NumFactura = m_numero;
            m_pendiente = false;
        };
        m_proceso->OnProgress = [](TkxProcessUnit*) {};
    }
    if (m_proceso->Execute(false)) return true;
    m_proceso->ShowIncidences();
    return false;
}

} // namespace sales
