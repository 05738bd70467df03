/*
 * Adapts the shared master card to customers: it hands the base class a definition, hooks handlers
 * onto the customer component and overrides the steps that differ for customers. Seguir has to run
 * before the component is edited or deleted from, since it installs those handlers. From then on
 * typed values are dealt with field by field, AntesDeGrabar holds the checks made before a post
 * and SincronizarCuenta the work after it. The free functions keep no state; what a user may see
 * or change is read from the session on every call.
 */
#include "sales/pcFichaClientes.h"

#include "accounting/pcSincronizacionCuentas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/dmClientes.h"
#include "sales/qzBuscarNIFDuplicado.h"
#include "sales/salesOptions.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace sales {

QString CarpetaVinculosCliente(int codigo) { return QStringLiteral("Clientes\\") + QString::number(codigo); }

QString TextoBarraCliente(const TdcClientes& clientes) { return masters::TextoBarraFicha(clientes); }

QString DireccionWebCliente(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty()) return QString();
    // A scheme is letters, digits, "+", "-" and "." before a colon; a bare
    // name (with a port, perhaps) has none.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    // The pattern refuses a digit right after the colon, so "servidor:8080" counts as a host with
    // a port and gets https in front. "mailto:ana" does match, with the scheme "mailto", and
    // yields an empty result.
    const QRegularExpressionMatch m = scheme.match(address);
    QUrl url;
    if (m.hasMatch()) {
        const QString s = m.captured(1).toLower();
        if (s != QStringLiteral("http") && s != QStringLiteral("https")) return QString();
        url = QUrl(address, QUrl::StrictMode);
    } else {
        url = QUrl(QStringLiteral("https://") + address, QUrl::StrictMode);
    }
    // Text can have an accepted scheme and still name no host, as "http:ventas" does; it is
    // dropped here rather than returned as an address.
    if (!url.isValid() || url.host().isEmpty()) return QString();
    return url.toString(QUrl::FullyEncoded);
}

QString DireccionesEMailCliente(const TdcClientes& clientes) { return masters::DireccionesEMailFicha(clientes); }

bool ClientesSoloLectura() { return Session().UserCustomersRight == 1; }

bool ClientesDeSuVendedor() { return Session().CRMOwnCustomersOnly; }

// ------------------------------------------------------------ the card's rules

namespace {

// Called from the constructor's initializer list before m_clientes is set, hence a free function
// that uses no member of the card.
masters::TpcFichaMaestro::TDefinicion DefinicionFichaCliente()
{
    masters::TpcFichaMaestro::TDefinicion d;
    d.Tabla = QStringLiteral("Clientes");
    d.Contador = kContadorClientes;
    d.EMailConClave = true;
    d.CodigoPostalAlCambiar = true;
    d.ExcluidosModelo = {QStringLiteral("FacturarA")};
    return d;
}

} // namespace

TpcFichaCliente::TpcFichaCliente(QObject* owner, TkxConnection* connection, TdcClientes* clientes)
    : masters::TpcFichaMaestro(owner, connection, clientes, DefinicionFichaCliente()), m_clientes(clientes)
{
}

TpcFichaCliente::~TpcFichaCliente() = default;

// A second component on the same connection, so another customer can be loaded without touching
// the record held in m_clientes.
TkxDataComponent* TpcFichaCliente::CrearComprobacion() { return CreateDataComponent<TdcClientes>(this, Conexion()); }

void TpcFichaCliente::Seguir()
{
    // Set before the shared rules, which refuse a delete to a read-only user.
    m_clientes->DataSet()->BeforeDelete = [this](TDataSet*) { BeforeDelete(); };
    // The handlers set here and below stay on the dataset and its fields and several capture this,
    // so the card must live for as long as they can fire.
    SeguirFicha(ClientesSoloLectura());
    for (const char* name : {"EDI_Pide", "EDI_Recibe", "EDI_Factura"})
        m_clientes->FieldByName(QString::fromLatin1(name))->OnSetText = &masters::SetEANText;
    m_clientes->FieldByName(QStringLiteral("RecargoEnergetico"))->OnSetText = [this](TField* f, const QString& text) {
        RecargoTecleado(f, text);
    };
}

// ------------------------------------------------------------ new customer and its code

void TpcFichaCliente::NuevoCliente()
{
    // The defaults are written only when they have a value; a blank option or a user without a
    // sales agent leaves the field as the new record has it.
    const QString contado = SalesOptions().FormaPagoContado.trimmed();
    if (!contado.isEmpty()) m_clientes->FieldByName(QStringLiteral("FormaPago"))->SetAsString(contado);
    const QString vendedor = Session().UserSalesAgent.trimmed();
    if (!vendedor.isEmpty()) m_clientes->FieldByName(QStringLiteral("Vendedor"))->SetAsString(vendedor);
    AsignarCodigoAutomatico();
}

void TpcFichaCliente::CodigoNuevo(int codigo)
{
    // A negative code derives nothing and leaves both fields as they are; zero is let through.
    if (codigo < 0) return;
    m_clientes->SetCuentaContableFromCodigo();
    // The customer is invoiced to itself at first: code 120 gives FacturarA 120, which lets
    // AntesDeGrabar accept a credit limit. Each call overwrites an earlier value, so a different
    // invoice-to customer has to be entered after the code.
    m_clientes->FieldByName(QStringLiteral("FacturarA"))->SetAsInteger(codigo);
}

bool TpcFichaCliente::Visible(const QString& vendedor)
{
    const TkxSession& s = Session();
    // Without the limit every customer is visible. With it the agents must match, ignoring case; a
    // user who has no agent then matches just the customers that have none.
    return !s.CRMOwnCustomersOnly || vendedor.trimmed().compare(s.UserSalesAgent, Qt::CaseInsensitive) == 0;
}

void TpcFichaCliente::ComprobarOtro(const TkxDataComponent& otro)
{
    masters::CheckCustomerVisibility(otro.FieldByName(QStringLiteral("Vendedor"))->AsString());
}

// ------------------------------------------------------------ typed fields

void TpcFichaCliente::NIFGuardado(const QString& nif)
{
    // Created on the first identifier and reused afterwards; the card is its owner.
    if (!m_nifDuplicado) m_nifDuplicado = new TqzBuscarNIFDuplicado(this, Conexion());
    // A new record may have no code yet, and 0 is passed in its place.
    const TField* codigo = m_clientes->FieldByName(QStringLiteral("Codigo"));
    m_nifDuplicado->Execute(nif, codigo->IsNull() ? 0 : codigo->AsInteger(), true);
}

void TpcFichaCliente::RecargoTecleado(TField* field, const QString& text)
{
    const QString value = text.trimmed();
    // Null and 0 mean different things in this field: null is the standard surcharge, 0 is no
    // surcharge. Blank text or a plain "0" could mean either, so the user is asked; any other
    // text, such as "3", is stored without a question.
    if (!value.isEmpty() && value != QStringLiteral("0")) {
        field->SetAsString(value);
        return;
    }
    TkxOptionsRequest ask;
    ask.kind = TMsgDlgType::mtWarning;
    ask.caption = field->DisplayName();
    ask.message = field->DisplayName();
    ask.options = {QStringLiteral("No Cargar Recargo"), QStringLiteral("Assignar Recargo Estandard")};
    ask.optionIndex = 0;
    // The result is the position in ask.options: 1, the standard surcharge, clears the field, and
    // any other result stores 0. The order of the two options must therefore stay as it is.
    if (AskOptions(ask) == 1) field->Clear();
    else field->SetAsInteger(0);
}

// ------------------------------------------------------------ record events

void TpcFichaCliente::AntesDeGrabar()
{
    ConfirmarRelleno(QStringLiteral("Nombre"));
    ConfirmarRelleno(QStringLiteral("FormaPago"));
    TField* codigo = m_clientes->FieldByName(QStringLiteral("Codigo"));
    // A credit limit belongs to the customer who is invoiced. Customer 120 with a limit of 5000
    // and FacturarA 45 stops here; with FacturarA 120 or null, or with a limit of zero or null,
    // the post goes on.
    TField* limite = m_clientes->FieldByName(QStringLiteral("LimiteCredito"));
    const TField* facturarA = m_clientes->FieldByName(QStringLiteral("FacturarA"));
    // An empty invoice-to customer becomes the customer itself on the post.
    if (!limite->IsNull() && limite->AsCurrency() != Money() && !facturarA->IsNull() && facturarA->AsInteger() != codigo->AsInteger())
        RaiseFieldError(limite,
                        QStringLiteral("No es posible poner Límite de Credito a este cliente porque el Código del Cliente a "
                                       "Facturar es otro"),
                        codigo);
    ExigirNIF(QStringLiteral("Para Ventas al Contado donde no es necesario un NIF"));
}

void TpcFichaCliente::BeforeDelete()
{
    // The folder name is built from the code, so this has to happen while the record still exists:
    // customer 120 loses "Clientes\120".
    RemoveLinkedFilesFolder(CarpetaVinculosCliente(m_clientes->FieldByName(QStringLiteral("Codigo"))->AsInteger()));
}

void TpcFichaCliente::SincronizarCuenta()
{
    // A customer without a ledger account has nothing to bring in line, so the post ends without
    // creating the synchronizer.
    if (Texto("CuentaContable").trimmed().isEmpty()) return;
    if (!m_sincronizacion) m_sincronizacion = new accounting::TNURSincronizacionGestionConCuentas(this, Conexion());
    m_sincronizacion->SincronizarFicha(*m_clientes, 1);
}

} // namespace sales
