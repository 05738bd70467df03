#include "accounting/pcExtracto.h"

#include "framework/data/kxExceptions.h"

namespace accounting {

struct TpcExtracto::Private {};

TpcExtracto::TpcExtracto(QObject* owner, TkxConnection*) : QObject(owner), d(std::make_unique<Private>()) {}
TpcExtracto::~TpcExtracto() = default;
TkxConnection* TpcExtracto::Connection() const { return nullptr; }
TdcZEVTemporal* TpcExtracto::Cabecera() const { return nullptr; }
TdcZEVCuentas* TpcExtracto::Cuentas() const { return nullptr; }
TkxMemoryDataSet* TpcExtracto::Lineas() const { return nullptr; }
TkxMemoryDataSet* TpcExtracto::Vista() const { return nullptr; }
void TpcExtracto::SetRestringido(bool) {}
bool TpcExtracto::Restringido() const { return false; }
void TpcExtracto::ComprobarPermiso() const {}
QString TpcExtracto::Cuenta() const { return {}; }
bool TpcExtracto::IntroducirCuenta(const QString&) { return false; }
void TpcExtracto::Cargar() {}
void TpcExtracto::CargarMas() {}
void TpcExtracto::CargarPendientes() {}
bool TpcExtracto::Cargando() const { return false; }
bool TpcExtracto::MasLineasPendientes() const { return false; }
bool TpcExtracto::EjercicioAnteriorDisponible() const { return false; }
int TpcExtracto::EjercicioExtracto() const { return 0; }
int TpcExtracto::EjercicioMasAntiguo() const { return 0; }
int TpcExtracto::EjercicioCargadoMasBajo() const { return 0; }
bool TpcExtracto::PuedeCerrar() { return true; }
bool TpcExtracto::Navegar(int) { return false; }
void TpcExtracto::AbrirFicha() {}
void TpcExtracto::AbrirCartera() {}
void TpcExtracto::AbrirSaldosMensuales() {}
void TpcExtracto::MostrarAsiento() {}
bool TpcExtracto::IrAFecha(const QDate&) { return false; }
bool TpcExtracto::IrALinea(int, int, int) { return false; }
int TpcExtracto::FiltroPunteo() const { return 0; }
void TpcExtracto::SetFiltroPunteo(int) {}
int TpcExtracto::OrdenLineas() const { return 0; }
void TpcExtracto::SetOrdenLineas(int) {}

} // namespace accounting
