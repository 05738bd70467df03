/*
 * Applies the supplier's own rules on top of the shared master card. Seguir installs the handlers,
 * after which a new record gets its code and payment method, a tax identifier is compared with
 * those of other suppliers, and the checks run before a post. The ledger account is synchronised
 * by a helper made on first use. The rules work on the one supplier component handed to the
 * constructor, which must outlive the card.
 */
#include "purchases/ui/pcFichaProveedores.h"

#include "accounting/pcSincronizacionCuentas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/dmProveedores.h"

#include <QDate>
#include <QTimer>

namespace purchases {

QString CarpetaVinculosProveedor(int codigo) { return QStringLiteral("Proveedores\\") + QString::number(codigo); }

QString TextoBarraProveedor(const TdcProveedores& proveedores) { return masters::TextoBarraFicha(proveedores); }

QString DireccionesEMailProveedor(const TdcProveedores& proveedores) { return masters::DireccionesEMailFicha(proveedores); }

bool ProveedoresSoloLectura() { return Session().UserSuppliersRight != 0; }

// ------------------------------------------------------------ the card's rules

namespace {

masters::TpcFichaMaestro::TDefinicion DefinicionFichaProveedor()
{
    masters::TpcFichaMaestro::TDefinicion d;
    d.Tabla = QStringLiteral("Proveedores");
    d.Contador = kContadorProveedores;
    return d;
}

} // namespace

TpcFichaProveedor::TpcFichaProveedor(QObject* owner, TkxConnection* connection, TdcProveedores* proveedores)
    : masters::TpcFichaMaestro(owner, connection, proveedores, DefinicionFichaProveedor()), m_proveedores(proveedores)
{
}

TpcFichaProveedor::~TpcFichaProveedor() = default;

TkxDataComponent* TpcFichaProveedor::CrearComprobacion() { return CreateDataComponent<TdcProveedores>(this, Conexion()); }

void TpcFichaProveedor::Seguir()
{
    SeguirFicha(ProveedoresSoloLectura());
    m_proveedores->FieldByName(QStringLiteral("NIF"))->OnValidate = [this](TField* f) { NIFValidado(f); };
}

void TpcFichaProveedor::NuevoRegistro()
{
    // The code comes first; a blank company parameter then leaves the payment method as it stands.
    AsignarCodigoAutomatico();
    const QString contado = masters::GetParametroEmpresa(Conexion(), CurrentCompany(), QStringLiteral("FormaPagoContado")).trimmed();
    if (!contado.isEmpty()) m_proveedores->FieldByName(QStringLiteral("FormaPago"))->SetAsString(contado);
}

// The argument is ignored: the account is derived from the component's own record.
void TpcFichaProveedor::CodigoNuevo(int) { m_proveedores->SetCuentaContableFromCodigo(); }

// Duplicates are reported but not refused: no path here raises an error for one, so the typed
// identifier stays.
void TpcFichaProveedor::NIFValidado(TField* field)
{
    const QString nif = field->AsString().trimmed();
    if (nif.isEmpty()) return;
    // The other suppliers of the identifier, bound, in code order.
    TkxQuery q;
    q.SetConnection(Conexion());
    q.SetSQL({QStringLiteral("SELECT Codigo FROM Proveedores WHERE Empresa = :PARAM_EMPRESA AND NIF = :PARAM_NIF AND "
                             "Codigo <> :PARAM_CODIGO ORDER BY Codigo")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_NIF")).SetAsString(nif);
    const TField* codigo = m_proveedores->FieldByName(QStringLiteral("Codigo"));
    // A new record may have no code yet. Comparing with NULL would match no row in SQL, so -1
    // stands in and lets the suppliers with other codes be found.
    q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsInteger(codigo->IsNull() ? -1 : codigo->AsInteger());
    q.Open();
    QList<int> otros;
    // The codes are collected before the question, since both the decision to ask and the list
    // shown depend on them.
    for (; !q.Eof(); q.Next()) otros << q.Fields()[0]->AsInteger();
    if (otros.isEmpty()) return;
    if (WarningYesNo(QStringLiteral("Ya Existen otros Registros con este mismo número de NIF ¿Desea verlos?"), QString(), 1) &&
        VerProveedores)
        VerProveedores(otros);
}

void TpcFichaProveedor::AntesDeGrabar()
{
    ConfirmarRelleno(QStringLiteral("Nombre"));
    const QString nombre = Texto("Nombre");
    // Case is ignored, so "Talleres Sur" and "TALLERES SUR" count as equal. This only warns, and
    // the later checks still run.
    if (!nombre.isEmpty() && nombre.compare(Texto("NombreFiscal"), Qt::CaseInsensitive) == 0)
        ShowWarning(QStringLiteral("El Nombre Comercial y el Nombre Fiscal son Iguales. No es necesario rellenar el Nombre Fiscal si es "
                                   "igual al Comercial."));
    ConfirmarRelleno(QStringLiteral("FormaPago"));
    ExigirNIF(QStringLiteral("Para compras al Contado donde no es necesario un NIF"));
}

void TpcFichaProveedor::SincronizarCuenta()
{
    // Without a ledger account there is nothing to synchronise, and the helper is not even
    // created.
    if (Texto("CuentaContable").trimmed().isEmpty()) return;
    // Made once with this card as its owner, then reused for later posts.
    if (!m_sincronizacion) m_sincronizacion = new accounting::TNURSincronizacionGestionConCuentas(this, Conexion());
    m_sincronizacion->SincronizarFicha(*m_proveedores, 2);
}

} // namespace purchases
