#include "purchases/qzAsientoCompras.h"

#include "accounting/qzAsiento.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"

namespace purchases {

void TAsientoParametros::Cargar(TkxConnection* connection, const QString& clase)
{
    TdcFormsUser vars(connection);
    try {
        vars.Select(clase, -1);
    } catch (const std::exception&) {
        return; // no variables: the defaults stand
    }
    const TAsientoParametros def;
    CuentaPPago = vars.ReadString(QStringLiteral("CuentaPPago"), def.CuentaPPago);
    CuentaFinan = vars.ReadString(QStringLiteral("CuentaFinan"), def.CuentaFinan);
    CuentaSuplidos = vars.ReadString(QStringLiteral("CuentaSuplidos"), def.CuentaSuplidos);
}

void TAsientoParametros::Guardar(TkxConnection* connection, const QString& clase) const
{
    TdcFormsUser vars(connection);
    try {
        vars.Select(clase, -1);
    } catch (const std::exception&) {
    }
    vars.WriteString(QStringLiteral("CuentaPPago"), CuentaPPago, false);
    vars.WriteString(QStringLiteral("CuentaFinan"), CuentaFinan, false);
    vars.WriteString(QStringLiteral("CuentaSuplidos"), CuentaSuplidos, false);
}

struct TpuAsiento::TDatos {
    std::unique_ptr<accounting::TNURAsiento> Motor;
    accounting::TAsiento Asiento;
    accounting::TContrapartidasGrupos Grupos;
    accounting::TContrapartidas Contrapartidas;
};

TpuAsiento::TpuAsiento(QObject* owner, TkxConnection* como) : TkxProcessUnit(owner), d(std::make_unique<TDatos>())
{
    ProcessName = QStringLiteral("Asientos");
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);
    FechaAsiento = QDateTime(QDate::currentDate(), QTime());
    d->Motor = std::make_unique<accounting::TNURAsiento>(nullptr, ProcessConnection);
}

TpuAsiento::~TpuAsiento() = default;

accounting::TAsiento& TpuAsiento::Asiento() { return d->Asiento; }
accounting::TContrapartidasGrupos& TpuAsiento::Grupos() { return d->Grupos; }
accounting::TContrapartidas& TpuAsiento::Contrapartidas() { return d->Contrapartidas; }

void TpuAsiento::BeforeProcess()
{
    d->Asiento.Clear();
    d->Grupos.Clear();
    d->Contrapartidas.Clear();
}

void TpuAsiento::ProcessStep()
{
    if (Construir(Factura)) Contabilizar(Factura);
}

void TpuAsiento::BeforeCommit() {}
void TpuAsiento::AfterProcess() {}

bool TpuAsiento::Construir(const QString&) { return false; }
void TpuAsiento::Contabilizar(const QString&) {}

} // namespace purchases
