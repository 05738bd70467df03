// The shared part of the stock documents' editing components.
#include "stock/pcEdicionStock.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxFields.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosVariantes.h"
#include "stock/qmStock.h"

#include <algorithm>

namespace stock {

namespace {

// Takes the caller's pointer by reference, so the component made on the first call is stored in
// the member itself and later calls return that same object.
template <typename T>
T* primerUso(T*& miembro, QObject* owner, TkxConnection* connection)
{
    if (!miembro) miembro = CreateDataComponent<T>(owner, connection);
    return miembro;
}

} // namespace

// The header and lines stay null here. A derived constructor has to call FijarDatos before
// anything reads a field.
TpcEdicionStock::TpcEdicionStock(QObject* owner, TkxConnection* connection)
    : TkxProcedureComponent(owner)
    , m_connection(connection ? connection : MainConnection())
{
}

TpcEdicionStock::~TpcEdicionStock() = default;

// Stores the two pointers and nothing else. CabCampo, LinCampo, UltimaLinea and CalcularEnvases
// dereference them without a check, so this call comes first.
void TpcEdicionStock::FijarDatos(TkxDataComponent* cab, TkxDataComponent* lin)
{
    m_datosCab = cab;
    m_datosLin = lin;
}

TField* TpcEdicionStock::CabCampo(const char* nombre) const { return m_datosCab->FieldByName(QString::fromLatin1(nombre)); }
TField* TpcEdicionStock::LinCampo(const char* nombre) const { return m_datosLin->FieldByName(QString::fromLatin1(nombre)); }

// The hooks are optional: with none set, the call does nothing, so the rules also run without a
// window.
void TpcEdicionStock::Info(const QString& texto) const
{
    if (MostrarInfo) MostrarInfo(texto);
}

void TpcEdicionStock::Beep() const
{
    if (Pitido) Pitido();
}

void TpcEdicionStock::Abrir(const QString& clase, const Variant& valor, bool modal) const
{
    if (AbrirModulo) AbrirModulo(clase, valor, modal);
}

// A new record counts as being edited too, so callers can use this to decide whether a Post is
// pending.
bool TpcEdicionStock::Editando(const TDataSet* ds)
{
    const TDataSetState st = ds->State();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

int TpcEdicionStock::UltimaLinea() const
{
    if (!m_datosLin->GetActive() || m_datosLin->IsEmpty()) return 0;
    int ultima = 0;
    const TCursorInspect cursor(m_datosLin->DataSet());
    const TField* linea = LinCampo("Linea");
    // Takes the maximum and not the last row, because the rows may be sorted by another column:
    // 10000, 30000, 20000 gives 30000.
    for (int i = 0; i < cursor.Count(); ++i) ultima = std::max(ultima, cursor.Value(i, linea).ToInt());
    return ultima;
}

void TpcEdicionStock::CalcularEnvases()
{
    const Money envase = Money::FromDouble(LinCampo("CantPorEnvase")->AsFloat());
    // 24 units at 6 a package give 4 packages. With a package size of 0 or less, Envases keeps the
    // value it had, which also avoids the division by zero.
    if (envase > Money()) LinCampo("Envases")->SetAsFloat((LinCampo("Unidades")->AsCurrency() / envase).ToDouble());
}

products::TdcProductos* TpcEdicionStock::Productos() { return primerUso(m_productos, this, m_connection); }
products::TdcProductosUnidadesMed* TpcEdicionStock::UnidadesMed() { return primerUso(m_unidadesMed, this, m_connection); }
masters::TdcContadores* TpcEdicionStock::Contadores() { return primerUso(m_contadores, this, m_connection); }
TqzBuscarPorEAN* TpcEdicionStock::BuscarEAN()
{
    // The object is kept after the search because its result is read from it later:
    // RellenarDesdeEAN takes the product, unit and attributes from m_buscarEAN.
    if (!m_buscarEAN) m_buscarEAN = new TqzBuscarPorEAN(this, m_connection);
    return m_buscarEAN;
}
products::TqzExisteVariante* TpcEdicionStock::ExisteVariante()
{
    if (!m_existeVariante) m_existeVariante = new products::TqzExisteVariante(this, m_connection);
    return m_existeVariante;
}

void TpcEdicionStock::LeerCentroStock(masters::TdcCentros* centros, const QString& centro, bool obligatorio, int& serie,
                                      QString& almacen)
{
    // On a blank or unknown centre both output arguments are left untouched, so the caller keeps
    // the series and warehouse it already had.
    if (centro.isEmpty()) return;
    const bool hallado = obligatorio ? centros->SelectByPKOrRaise(Variant(centro)) : centros->SelectByPK(Variant(centro));
    if (!hallado) return;
    const int propia = centros->FieldByName(QStringLiteral("Serie"))->AsInteger();
    serie = propia != 0 ? propia : 1;
    almacen = centros->FieldByName(QStringLiteral("Almacen"))->AsString();
}

} // namespace stock
