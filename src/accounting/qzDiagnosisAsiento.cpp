#include "accounting/qzDiagnosisAsiento.h"

#include "framework/data/kxExceptions.h"

namespace accounting {

namespace {
[[noreturn]] void NoDisponible() { throw EkxException(QStringLiteral("La diagnosis de asientos no está disponible")); }
} // namespace

QString TAsientoErrorItem::Mensaje() const { return Texto; }
void TAsientoErrorColeccion::Add(uint8_t tipo, const QVariantList& clave, const QString& texto)
{
    if (Count() < kMaximo) m_items.append({tipo, clave, texto});
}
QString NombreTipoError(uint8_t) { return {}; }

struct TqzDiagnosisAsiento::TDatos {};
TqzDiagnosisAsiento::TqzDiagnosisAsiento(QObject* owner, TkxConnection*) : QObject(owner) {}
TqzDiagnosisAsiento::~TqzDiagnosisAsiento() = default;
bool TqzDiagnosisAsiento::Diagnosticar(bool) { NoDisponible(); }
bool TqzDiagnosisAsiento::DiagnosticarBorrador(bool) { NoDisponible(); }
bool TqzDiagnosisAsiento::DiagnosticarEstructura(bool) { NoDisponible(); }
void TqzDiagnosisAsiento::MarcarDiario() { NoDisponible(); }
void TqzDiagnosisAsiento::MarcarBorrador() { NoDisponible(); }
bool TqzDiagnosisAsiento::Comprobar(int, bool) { NoDisponible(); }

struct TqzBorrarAsiento::TDatos {};
TqzBorrarAsiento::TqzBorrarAsiento(QObject* owner, TkxConnection*) : QObject(owner) {}
TqzBorrarAsiento::~TqzBorrarAsiento() = default;
bool TqzBorrarAsiento::Borrar(int, int, const QString&, int) { NoDisponible(); }

struct TqzModificarDatosFiscalesAsiento::TDatos {};
TqzModificarDatosFiscalesAsiento::TqzModificarDatosFiscalesAsiento(QObject* owner, TkxConnection*) : QObject(owner) {}
TqzModificarDatosFiscalesAsiento::~TqzModificarDatosFiscalesAsiento() = default;
bool TqzModificarDatosFiscalesAsiento::Comprobar(int, int, const QString&, int) { NoDisponible(); }
bool TqzModificarDatosFiscalesAsiento::Modificar(int, int, int, const QString&, const QString&, const QString&,
                                                 const QString&, int)
{
    NoDisponible();
}

} // namespace accounting
