/*
 * Describes the columns of the chart of accounts, guards the blocking date and builds the address
 * blocks of the current account. DefineFields prepares the fields and hangs the permission check
 * on FechaBloqueo; OnNewRecord then fills the starting values and BeforePost repeats the check and
 * stamps the row. Navigation goes through DoNavigate, and NavigateSubcuentas calls it repeatedly
 * until it stands on a sub-account. The address texts only read the current row and share two
 * helpers, one for the name lines and one for the tax address.
 */
#include "accounting/dmZEVCuentas.h"

#include "accounting/accountingSchema.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliares.h"
#include "masters/mastersCampos.h"

namespace accounting {

namespace {

using namespace masters;

// The position in the list is the value stored in TipoNIF: 1 is "NIF", 7 is "No Censado". The
// invoices use the same list in the same order, so a new text goes at the end of both; one put in
// the middle would change what the stored numbers mean.
QStringList TiposNIF()
{
    return {QString(), QStringLiteral("NIF"), QStringLiteral("NIF-IVA (Intracomunitario)"), QStringLiteral("Pasaporte"),
            QStringLiteral("Doc. Oficial Identif. País Residencia"), QStringLiteral("Cert. Residencia Fiscal"),
            QStringLiteral("Otro"), QStringLiteral("No Censado")};
}

} // namespace

void TdcZEVCuentas::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVCuentas"));
    AuditFieldNames = QStringLiteral("Titulo");
}

void TdcZEVCuentas::DefineFields()
{
    SetCaption(QStringLiteral("Cuentas"));
    // The caption, not the column name, tells what some columns hold: CuentaBanco carries the IBAN
    // the user sees while the column IBAN is hidden, LibreEntero1 is the IRPF type and Telefono3
    // the mobile number.
    AplicarCampos(*this, {
        {"Cuenta", "Cuenta", kRequerido | kCodigo, 10, nullptr, "TqzZEV512D"},
        {"Titulo", "Título", kPalabras, 40},
        {"Comentario", "Comentario", kNuloSiVacio, 30},
        {"FechaBloqueo", "Fecha Bloqueo"},
        {"Estatus", "Estatus", kIzquierda, 12},
        {"MensajeAviso", "Mensaje Aviso", 0, 30},
        {"GestionFicha", "Gestión Ficha"},
        {"GestionCodigo", "Gestión Código"},
        {"NombreComercial", "Nombre Comercial", 0, 30},
        {"Responsable", "Responsable", 0, 20},
        {"NIF", "NIF", kNuloSiVacio, 12},
        {"TipoNIF", "Tipo NIF"},
        {"DirFiscal1", "Dirección Fiscal", 0, 30},
        {"DirFiscal2", "Dirección Fiscal 2ª Línea", 0, 30},
        {"Poblacion", "Población", 0, 20},
        {"CPostal", "C. Postal", 0, 5, nullptr, "TqzGN039B"},
        {"Estado", "Provincia", kCodigo | kNuloSiVacio},
        {"Pais", "País", kCodigo | kNuloSiVacio, -1, "TluPaises"},
        {"DireccionPostal", "Dirección Postal", 0, 30},
        {"Telefono1", "Teléfono 1", 0, 12},
        {"Telefono2", "Teléfono 2", 0, 12},
        {"Telefono3", "Móvil", 0, 13},
        {"Fax", "Fax", 0, 12},
        {"EMail1", "EMail"},
        {"CuentaBanco", "IBAN", kMayusculas | kNuloSiVacio},
        {"IBAN", "(Obsoleto)", kOculto | kCodigo},
        {"Swift", "BIC", kCodigo | kMayusculas, 18, "TluBancosBIC"},
        {"SEPA_TipoMandato", "Tipo Mandato SEPA"},
        {"SEPA_ReferenciaMandato", "Referencia Mandato SEPA", 0, 12},
        {"SEPA_FechaFirmaMandato", "Fecha Firma Mandato SEPA"},
        {"SEPA_TipoPago", "Tipo Pago SEPA"},
        {"SEPA_Sufijo", "Sufijo SEPA"},
        {"FormaPago", "Forma Pago", kCodigo | kNuloSiVacio, -1, "TluFormasPago"},
        {"DiaPago1", "Día Pago 1"},
        {"DiaPago2", "Día Pago 2"},
        {"DiaPago3", "Día Pago 3"},
        {"LibreEntero1", "Tipo IRPF", kRequerido | kIzquierda, 12},
        {"RegimenIVA", "Regimen IVA", kRequerido | kIzquierda, 12},
        {"FechaCreacion", "Fecha Creación", kSoloLectura},
        {"Actualizada", "Actualizada", kSoloLectura},
        {"Operador", "Usuario", kSoloLectura, -1, "TluUsuarios"},
        {"LibreTexto1", "LibreTexto1"},
        {"LibreTexto2", "LibreTexto2"},
        {"LibreFecha1", "LibreFecha1"},
        {"LibreNumerico1", "LibreNumerico1", kRequerido},
    });
    // Joins the texts into the field's display format, where each text stands for the number of
    // its position. It therefore suits only fields that store such a number.
    auto options = [this](const char* name, const QStringList& texts) {
        FieldByName(QString::fromLatin1(name))->SetDisplayFormat(JoinOptions(texts));
    };
    options("Estatus", EstatusCuentaTexts());
    options("TipoNIF", TiposNIF());
    options("SEPA_TipoMandato", {QStringLiteral("Directo"), QStringLiteral("B2B"), QStringLiteral("Otro")});
    options("SEPA_TipoPago", {QStringLiteral("Recurrente"), QStringLiteral("Único")});
    options("LibreEntero1", masters::GruposIRPF());
    options("RegimenIVA", RegimenIVACuentasTexts());
    // The mask has 34 places in groups of four, the greatest length of an IBAN: two for the
    // country, two check digits and up to 30 for the account.
    FieldByName(QStringLiteral("CuentaBanco"))->SetEditMask(QStringLiteral("cc99 cccc cccc cccc cccc cccc cccc cccc cc;0; "));
    // Through the annex of whatever field class the column has (Comentario
    // is a memo).
    for (const char* d : {"FechaBloqueo", "SEPA_FechaFirmaMandato", "LibreFecha1"})
        GetFieldAnnex(FieldByName(QString::fromLatin1(d)))->DateOnly = true;
    for (const char* t : {"Comentario", "DireccionPostal"}) GetFieldAnnex(FieldByName(QString::fromLatin1(t)))->LongText = true;
    // Runs when the field is written, so the user learns of the refusal at once. BeforePost calls
    // the same check again for the whole record.
    FieldByName(QStringLiteral("FechaBloqueo"))->OnValidate = [this](TField*) { ComprobarFechaBloqueo(); };
}

void TdcZEVCuentas::ComprobarFechaBloqueo() const
{
    const TkxSession& s = Session();
    // Two cases pass without looking at the date: no user logged in yet, and a user with the
    // restricted-area right.
    if (!s.UserLoggedIn || s.UserRestrictedAreaAccess) return;
    const TField* fecha = FieldByName(QStringLiteral("FechaBloqueo"));
    // A new account has no stored value: any date is a change.
    if (fecha->Value().ToDateTime() != fecha->OldValue().ToDateTime()) RaiseStop(kxNoPermissionMessage);
}

void TdcZEVCuentas::OnNewRecord()
{
    // The inherited defaults come first, so the values set below win over them.
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("FechaCreacion"))->SetValue(CurrentDate());
    for (const char* f : {"Estatus", "LibreEntero1", "RegimenIVA"}) FieldByName(QString::fromLatin1(f))->SetAsInteger(0);
    // LibreNumerico1 is a required column, as are LibreEntero1 and RegimenIVA above, so a new
    // account needs a zero here to be saved without the user filling them in.
    FieldByName(QStringLiteral("LibreNumerico1"))->SetAsInteger(0);
}

void TdcZEVCuentas::BeforePost()
{
    // The check comes before the stamps, so a refused record is left with its former Actualizada
    // and Operador.
    ComprobarFechaBloqueo();
    FieldByName(QStringLiteral("Actualizada"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

void TdcZEVCuentas::SetModoGrupo(bool value)
{
    // The cast is unchecked: it holds as long as Cuenta is a text column in the schema.
    auto* cuenta = static_cast<TkxStringField*>(FieldByName(QStringLiteral("Cuenta")));
    cuenta->SetDisplayLabel(value ? QStringLiteral("Grupo / Subcuenta") : QStringLiteral("Cuenta"));
    cuenta->GetAnnex()->SetIsCode(!value);
}

void TdcZEVCuentas::SetSoloCuentaTitulo(bool value)
{
    m_soloCuentaTitulo = value;
    // Turning the mode off only records the flag; the visibility of the columns is changed by this
    // method only when the mode is turned on.
    if (!value) return;
    for (TField* f : DataSet()->Fields()) f->SetVisible(false);
    FieldByName(QStringLiteral("Cuenta"))->SetVisible(true);
    FieldByName(QStringLiteral("Titulo"))->SetVisible(true);
}

bool TdcZEVCuentas::DoNavigate(int direction) { return NavigateByKey(direction); }

bool TdcZEVCuentas::NavigateSubcuentas(int direction)
{
    if (!DoNavigate(direction)) return false;
    // First and next search forwards, last and prior search backwards. If "first" lands on group
    // 4, for example, the loop goes on with "next" until a sub-account such as 4300001 appears;
    // repeating direction 0 would land on the same group for ever.
    const int step = (direction == 0 || direction == 2) ? 2 : 1;
    while (!IsValidSubcuenta(FieldByName(QStringLiteral("Cuenta"))->AsString()))
        if (!DoNavigate(step)) return false;
    return true;
}

namespace {

QString Text(const TkxDataComponent& dc, const char* name)
{
    return dc.FieldByName(QString::fromLatin1(name))->AsString();
}

} // namespace

static QStringList CabeceraDireccion(const TkxDataComponent& dc)
{
    QStringList lines{Text(dc, "Titulo")};
    const QString comercial = Text(dc, "NombreComercial");
    // The trade name gets its own line only when it says something new. The comparison ignores
    // case and outer spaces, so "Bar Sol" and " BAR SOL" give one line.
    if (!comercial.trimmed().isEmpty() &&
        comercial.trimmed().toUpper() != Text(dc, "Titulo").trimmed().toUpper())
        lines << comercial;
    return lines;
}

static QStringList DireccionFiscal(const TkxDataComponent& dc)
{
    QStringList lines;
    for (const char* d : {"DirFiscal1", "DirFiscal2"})
        if (!Text(dc, d).trimmed().isEmpty()) lines << Text(dc, d);
    // Postcode 28001, town Madrid and province M give "28001 Madrid (M)"; without a province the
    // brackets are left out.
    QString town = Text(dc, "CPostal").trimmed() + u' ' + Text(dc, "Poblacion");
    if (!Text(dc, "Estado").trimmed().isEmpty()) town += QStringLiteral(" (") + Text(dc, "Estado") + u')';
    lines << town;
    if (!Text(dc, "Pais").trimmed().isEmpty()) lines << Text(dc, "Pais");
    return lines;
}

QString TdcZEVCuentas::GetTextoDireccionFiscal() const
{
    return (CabeceraDireccion(*this) + DireccionFiscal(*this)).join(QStringLiteral("\r\n"));
}

QString TdcZEVCuentas::GetTextoDireccionPostal() const
{
    QStringList lines = CabeceraDireccion(*this);
    const QString postal = Text(*this, "DireccionPostal");
    // A postal address replaces the whole tax address, not single lines of it. It goes in as one
    // entry, so the line breaks typed in it are kept; when it is blank the tax address serves.
    if (!postal.trimmed().isEmpty()) lines << postal;
    else lines << DireccionFiscal(*this);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace accounting
