/*
 * Hooks validation rules onto the fields of a customer's bank-account component, and decides
 * mandate expiry and printability. Field events drive it: typed text is normalised first, then
 * validated, and a change that invalidates the mandate leads to ComprobarReferencia, which asks
 * before clearing it. The rules write to the same fields they watch, so m_escribiendo marks their
 * own writes and stops them from asking again. A refusal is signalled by throwing EAbort, which
 * leaves the rest of the handler undone.
 */
#include "sales/pcMandatosSEPA.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresBancos.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmClientes.h"

namespace sales {

namespace mandatoSEPA {
const QString Cancelada = QStringLiteral("Esta domiciliación esta cancelada. ¿Seguro que desea realizar cambios?");
const QString ValorIncorrecto = QStringLiteral("Valor Incorrecto");
const QString CambioReferencia =
    QStringLiteral("ATENCIÓN: Este mandado ya ha sido utilizado. Si confirma el cambio de referencia del Mandato el campo "
                   "\"Contador Usada\" se inicializara a 0  ¿Confirma el Cambio de Referencia?");
const QString ImprimirNuevo = QStringLiteral("No olvide que de imprimir el nuevo Mandato y enviarlo al cliente para que lo firme");
const QString GenerarReferencia = QStringLiteral("¿Desea generar un número de referencia?");
const QString AnteriorSEPA = QStringLiteral(
    "Esta domiciliación es anterior a la entrada en vigor de las normas SEPA por lo que no puede imprimirse el mandato. "
    "Si desea crear un mandato SEPA debera crear una nueva domicilización");
const QString SinSufijo = QStringLiteral("Para impimir el Mandato debe indicar un sufijo");

QString PerderReferencia(const QString& caption)
{
    return QStringLiteral("ATENCIÓN: Si cambia ") + caption +
           QStringLiteral("  debera generar una nueva \"Referencia Mandato\" y perdera la actual ¿Confirma el Cambio?");
}
} // namespace mandatoSEPA

namespace {

const QString kNumeroCuenta = QStringLiteral("NumeroCuenta");
const QString kReferencia = QStringLiteral("SEPA_ReferenciaMandato");
const QString kFirma = QStringLiteral("SEPA_FechaFirmaMandato");
const QString kCaducidad = QStringLiteral("SEPA_FechaCaducidadMandato");
const QString kSufijo = QStringLiteral("SEPA_Sufijo");
const QString kContadorUsada = QStringLiteral("ContadorUsada");

// Inserting counts as editing, so a new account follows the same rules as an existing one.
bool EnEdicion(const TDataSet* ds)
{
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

} // namespace

// Month arithmetic handles short months: 29 February 2024 gives 28 February 2027.
std::optional<QDate> CaducidadMandato(const QDate& firma)
{
    // This is a filled optional holding a null date, which tells the caller to clear the expiry;
    // nullopt tells it to leave the field alone.
    if (!firma.isValid()) return QDate();
    if (firma.year() > 2013) return firma.addMonths(36); // cut to the month's last day
    return std::nullopt;
}

// The date is checked first, so an old mandate gets that reason even if its suffix is wrong too.
// An unsigned mandate passes the date check, as does one signed on 30 November 2013 itself. The
// suffix is measured untrimmed, so spaces count towards its three characters.
QString MotivoMandatoNoImprimible(const TkxDataComponent& cuenta)
{
    const TField* firma = cuenta.FieldByName(kFirma);
    if (!firma->IsNull() && firma->AsDateTime().date() < QDate(2013, 11, 30)) return mandatoSEPA::AnteriorSEPA;
    if (cuenta.FieldByName(kSufijo)->AsString().size() != 3) return mandatoSEPA::SinSufijo;
    return QString();
}

// The object becomes a child of the account component, which ties its lifetime to the component
// whose events call it. The lambdas capture this, so it must exist while those events can fire.
TReglasMandatoSEPA::TReglasMandatoSEPA(TdcClientesCtaPago* cuentas, TkxConnection* connection)
    : QObject(cuentas), m_cuentas(cuentas), m_connection(connection ? connection : cuentas->Connection())
{
    m_cuentas->FieldByName(kNumeroCuenta)->OnSetText = [this](TField* f, const QString& text) { TextoCuenta(f, text); };
    m_cuentas->FieldByName(kNumeroCuenta)->OnValidate = [this](TField* f) { ValidarCuenta(f); };
    // These three go straight to the reference check; the account number reaches it at the end of
    // ValidarCuenta.
    for (const char* name : {"SEPA_Sufijo", "SEPA_TipoMandato", "SEPA_TipoPago"})
        m_cuentas->FieldByName(QString::fromLatin1(name))->OnValidate = [this](TField* f) { ComprobarReferencia(f); };
    m_cuentas->FieldByName(kReferencia)->OnValidate = [this](TField* f) { ReferenciaCambiada(f); };
    m_cuentas->FieldByName(kFirma)->OnValidate = [this](TField* f) { FirmaCambiada(f); };
    m_cuentas->Query()->BeforeEdit = [this](TDataSet* ds) { AntesDeEditar(ds); };
}

TReglasMandatoSEPA::~TReglasMandatoSEPA() = default;

void TReglasMandatoSEPA::AntesDeEditar(TDataSet* ds)
{
    if (ds->FieldByName(QStringLiteral("Cancelada"))->AsInteger() != 1) return;
    // Throwing from BeforeEdit stops the record from entering edit state.
    if (!ConfirmYesNo(mandatoSEPA::Cancelada)) throw EAbort(QString());
}

void TReglasMandatoSEPA::TextoCuenta(TField* field, const QString& text)
{
    const QString code = text.trimmed();
    // The trimmed copy serves to recognise and convert an account code; any other text is stored
    // exactly as typed, spaces included. A converted code has 24 characters, 4 in front of the
    // original 20.
    if (code.size() == 20 && IsValidCCC(code)) field->SetAsString(CalcularDigitosIBAN(QStringLiteral("ES"), code) + code);
    else field->SetAsString(text);
}

QString TReglasMandatoSEPA::BICDeEntidad(const QString& entidad)
{
    // Created on the first lookup and kept for later ones; this object owns it.
    if (!m_bic) m_bic = CreateDataComponent<masters::TdcBancosBIC>(this, m_connection);
    if (m_bic->SelectWhere({QStringLiteral("CodigoEntidadEs")}, 1, QStringLiteral("CodigoBIC"), Variant(entidad),
                           Variant(QStringLiteral("="))) &&
        !m_bic->IsEmpty())
        return m_bic->FieldByName(QStringLiteral("CodigoBIC"))->AsString().trimmed();
    return QString();
}

void TReglasMandatoSEPA::ValidarCuenta(TField* field)
{
    const QString value = field->AsString();
    if (!IsValidIBAN(value)) ConfirmFieldWarning(field, mandatoSEPA::ValorIncorrecto, 1);
    if (value.startsWith(QLatin1String("ES"))) {
        // An IBAN has the country in positions 0 and 1 and the check digits in 2 and 3, so the
        // bank starts at 4: ES00 1234..., written without spaces, gives 1234. Accounts of other
        // countries leave Swift as it was.
        const QString bic = BICDeEntidad(value.mid(4, 4));
        TField* swift = m_cuentas->FieldByName(QStringLiteral("Swift"));
        if (bic.isEmpty()) swift->Clear();
        else swift->SetAsString(bic);
    }
    ComprobarReferencia(field);
}

void TReglasMandatoSEPA::Escribir(const char* name, const QString& text)
{
    TField* f = m_cuentas->FieldByName(QString::fromLatin1(name));
    // An empty text is written as null, not as an empty string.
    if (text.isEmpty()) f->Clear();
    else f->SetAsString(text);
}

// Leaves quietly when there is no reference to lose. The question comes before any write, so
// declining it changes none of the mandate's fields.
void TReglasMandatoSEPA::ComprobarReferencia(TField* field)
{
    // What the rules write themselves does not ask again.
    if (m_escribiendo || !EnEdicion(m_cuentas->DataSet())) return;
    if (m_cuentas->FieldByName(kReferencia)->AsString().trimmed().isEmpty()) return;
    if (!WarningYesNo(mandatoSEPA::PerderReferencia(field->DisplayLabel()), QString(), 2)) throw EAbort(QString());
    m_escribiendo = true;
    // The destructor lowers the flag on every way out, exceptions included; a flag left up would
    // silence this check from then on.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_escribiendo};
    m_cuentas->FieldByName(kReferencia)->Clear();
    m_cuentas->FieldByName(kFirma)->Clear();
    m_cuentas->FieldByName(kCaducidad)->Clear();
    m_cuentas->FieldByName(kContadorUsada)->SetAsInteger(0);
    // When the suffix itself is being changed, the company's default must not overwrite the value
    // the user just entered.
    if (field->FieldName() != kSufijo) Escribir("SEPA_Sufijo", masters::RegistroEmpresaActiva().SEPA_Sufijo);
}

void TReglasMandatoSEPA::ReferenciaCambiada(TField*)
{
    // A mandate not yet used can change its reference without a question.
    if (m_cuentas->FieldByName(kContadorUsada)->AsInteger() == 0) return;
    if (!WarningYesNo(mandatoSEPA::CambioReferencia, QString(), 2)) throw EAbort(QString());
    // The earlier value is restored instead of false, so a call made while another rule is writing
    // does not lower that rule's flag.
    const bool before = m_escribiendo;
    m_escribiendo = true;
    m_cuentas->FieldByName(kContadorUsada)->SetAsInteger(0);
    // Needs the flag up: otherwise this write would reach ComprobarReferencia, which would offer
    // to clear the reference just entered.
    Escribir("SEPA_Sufijo", masters::RegistroEmpresaActiva().SEPA_Sufijo);
    m_escribiendo = before;
    ShowMessageKind(mandatoSEPA::ImprimirNuevo, QString(), TMsgDlgType::mtInformation);
}

void TReglasMandatoSEPA::FirmaCambiada(TField* field)
{
    const QDate firma = field->IsNull() ? QDate() : field->AsDateTime().date();
    const std::optional<QDate> caducidad = CaducidadMandato(firma);
    // No value means the date is of 2013 or before, and the existing expiry stays; a removed
    // signature date instead clears it below.
    if (!caducidad) return;
    TField* f = m_cuentas->FieldByName(kCaducidad);
    if (caducidad->isValid()) f->SetAsDateTime(QDateTime(*caducidad, QTime(0, 0)));
    else f->Clear();
}

bool TReglasMandatoSEPA::GenerarReferenciaSiFalta()
{
    if (!m_cuentas->FieldByName(kReferencia)->AsString().trimmed().isEmpty()) return true;
    if (!ConfirmYesNo(mandatoSEPA::GenerarReferencia)) return false;
    // Edit comes before the counter is touched: on a cancelled account it asks first, and a
    // refusal there throws before a number is drawn.
    if (!EnEdicion(m_cuentas->DataSet())) m_cuentas->Edit();
    if (!m_contadores) m_contadores = CreateDataComponent<masters::TdcContadores>(this, m_connection);
    const QString referencia = m_contadores->GetNextNumber(kContadorReferenciasMandato, 0, CurrentDate(), false,
                                                           QStringLiteral("00000000"));
    // The account is left in edit with the new reference; saving it is up to the caller.
    m_cuentas->FieldByName(kReferencia)->SetAsString(referencia);
    return true;
}

} // namespace sales
