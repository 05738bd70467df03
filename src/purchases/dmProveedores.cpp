/*
 * Defines the supplier table and its dependent tables for bank accounts, categories, notes, links
 * and contacts, together with the drop-down lists that read them. Each component names its table
 * in GetParams and describes its columns in DefineFields, mostly from rows of TCampo. The checks
 * on the supplier's rights sit in a shared base class, so an override of BeforePost must call that
 * base before adding its own work. The supplier component also checks ranges and holidays, derives
 * its ledger account, warns the user when the supplier is blocked or inactive, and builds address
 * text. Two of the lists narrow themselves to the supplier found first in their lookup key.
 */
#include "purchases/dmProveedores.h"

#include "accounting/accountingCodes.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxAvisoNotas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliares.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/purchasesOptions.h"
#include "purchases/purchasesSchema.h"

#include <QDate>
#include <QDateTime>

namespace purchases {

namespace {

using masters::TCampo;
// The option words of the field tables below.
constexpr unsigned PrRequired = masters::kRequerido, PrCode = masters::kCodigo, PrUpper = masters::kMayusculas,
                   PrNullBlank = masters::kNuloSiVacio, PrWords = masters::kPalabras, PrSiNo = masters::kSiNo,
                   PrKeyWithCodigo = masters::kClaveConCodigo, PrHidden = masters::kOculto, PrReadOnly = masters::kSoloLectura,
                   PrNewOnly = masters::kSoloNuevo, PrLeftAligned = masters::kIzquierda, PrPositive = masters::kPositivo;

const QString kPrCodigo = QStringLiteral("Codigo");
const QString kPrCRLF = QStringLiteral("\r\n");

// Passes the option words of a coded field as its display format. Position matters: the place of a
// word in the list is the number the field stores, so Estatus 1 is "Baja", the value
// CheckProveedor tests. Inserting a word in the middle would change the meaning of rows already
// saved; new words belong at the end.
void PrSetOptions(TkxDataComponent& dc, const char* name, const QStringList& options)
{
    dc.FieldByName(QString::fromLatin1(name))->SetDisplayFormat(JoinOptions(options));
}

// One row per supplier column: field name, caption, option bits, then width, list class, window
// and format where they apply. The free columns (LibreClave1 onwards) have a null caption because
// their titles come from the company settings through TitulosLibresProveedor. The lists are named
// by text, so a renamed list class has to be changed here as well.
const TCampo kProveedores[] = {
    {"Codigo", "Código Proveedor", PrRequired | PrPositive, -1, nullptr, "TqzPV010"},
    {"Nombre", "Nombre Proveedor", PrRequired | PrWords, 35},
    {"NombreFiscal", "Nombre Fiscal Proveedor", PrWords, 30},
    {"Alias", "Alias", PrWords, 20},
    {"Responsable", "Responsable", PrWords, 20},
    {"Estatus", "Estatus", PrLeftAligned, 12},
    {"Categoria", "Categoría", PrCode | PrNullBlank, -1, "TluProveedoresCategorias"},
    {"Actividad", "Actividad", PrCode | PrNullBlank, -1, "TluActividades"},
    {"CuentaContable", "Cta.Contable", PrCode | PrNullBlank, 10, nullptr, "TqzZEV512C"},
    {"NIF", "NIF", PrCode},
    {"TipoNIF", "Tipo NIF", PrLeftAligned, 12},
    {"DirFiscal1", "Dirección Fiscal"},
    {"DirFiscal2", "Dirección Fiscal 2ª Línea"},
    {"Poblacion", "Población", 0, 20},
    {"CPostal", "Código Postal", 0, -1, nullptr, "TqzGN039B"},
    {"Estado", "Provincia", PrCode | PrNullBlank},
    {"Pais", "País", PrCode | PrNullBlank, -1, "TluPaises"},
    {"DireccionPostal", "Dirección Postal", 0, 50},
    {"Idioma", "Idioma", PrCode | PrNullBlank, -1, "TluIdiomas"},
    {"FormatoDocumentos", "Formato Documentos", PrCode | PrNullBlank, -1, "TluFormatosDocumentosCab"},
    {"CtaPago", "Cód. Transferencia", PrCode | PrNullBlank | PrKeyWithCodigo, -1, "TluProveedoresCtaPago"},
    {"Telefono1", "Teléfono 1", 0, 12},
    {"Telefono2", "Teléfono 2", 0, 12},
    {"Telefono3", "Teléfono 3", 0, 12},
    {"TTelefono3", "Tipo Telf. 3", PrLeftAligned, 10},
    {"Fax", "Fax", 0, 12},
    {"EMail1", "EMail 1"},
    {"EMail2", "EMail 2"},
    {"PaginaWeb", "Internet"},
    {"MensajeAviso", "Mensaje Aviso", 0, 60},
    {"Comentario", "Comentario", 0, 60},
    {"FormaPago", "Forma Pago", PrRequired | PrCode | PrNullBlank, -1, "TluFormasPago"},
    {"Banco", "Banco", PrLeftAligned | PrCode | PrNullBlank, 20, "TluBancos"},
    {"DiaPago1", "Dia Pago 1"},
    {"DiaPago2", "Dia Pago 2"},
    {"DiaPago3", "Dia Pago 3"},
    {"TipoFra", "Tipo Facturación"},
    {"RegimenIVA", "Régimen IVA"},
    {"TipoIRPF", "Tipo IRPF", PrCode | PrNullBlank, -1, "TluTiposIRPF"},
    {"PlazoEntrega", "Plazo Entrega"},
    {"Comprador", "Comprador", PrCode | PrNullBlank, -1, "TluVendedores"},
    {"GrupoContable", "Grupo Contable", PrCode | PrNullBlank, -1, "TluGruposContablesNegocio"},
    {"Dto", "% Dto. General", 0, -1, nullptr, nullptr, "FmtDtos"},
    {"Transportista", "Transportista", PrCode | PrNullBlank, -1, "TluTransportistas"},
    {"Portes", "Portes", PrCode | PrNullBlank, -1, "TluPortes"},
    {"IncotermsCodigo", "Incoterms", PrCode | PrNullBlank, -1, "TluIncoterms"},
    {"IncotermsPoblacion", "Incoterms (Población)", PrNullBlank},
    {"IntrastatNaturaleza", "Intrastat - Naturaleza Transacción", PrCode | PrNullBlank, -1, "TluIntrastatNaturalezaTransaccion"},
    {"IntrastatModoTransporte", "Intrastat - Modo Transporte", PrCode | PrNullBlank, -1, "TluIntrastatModoTransporte"},
    {"IntrastatPuerto", "Intrastat - Cód. Puerto", PrCode | PrNullBlank, -1, "TluIntrastatPuerto"},
    {"Vacaciones", "Vacaciones"},
    {"Serie", "Serie", PrLeftAligned, 3},
    {"FacturarA", "Facturar a", 0, -1, nullptr, "TqzPV010", "FmtEntero"},
    {"Operador", "Actualizado por", PrReadOnly, -1, "TluUsuarios"},
    {"FechaAlta", "Fecha Alta", PrNewOnly},
    {"Aniversario", "Aniversario"},
    {"Actualizado", "Actualizado", PrReadOnly},
    {"Moneda", "Moneda", PrLeftAligned | PrCode | PrNullBlank, 20, "TluMonedas"},
    {"Bloqueado", "Bloqueado", PrSiNo},
    {"AplicarIPV", "Aplicar Impto. Especial (RAEE/IBEE/PV, ...)", PrSiNo},
    {"NuestroCodigo", "Nuestro Codigo"},
    {"LibreClave1", nullptr, PrCode | PrNullBlank, -1, "TluCTC_Proveedor1"},
    {"LibreClave2", nullptr, PrCode | PrNullBlank, -1, "TluCTC_Proveedor2"},
    {"LibreTexto1", nullptr},
    {"LibreTexto2", nullptr},
    {"LibreFecha1", nullptr},
    {"LibreEntero1", nullptr},
    {"LibreNumerico1", nullptr},
};

// The ranges the whole-number fields accept.
struct TPrRango {
    const char* name;
    // Both ends are inclusive. They are 64-bit so that a value beyond the 32-bit limit of Codigo
    // can be compared and reported instead of wrapping round.
    qint64 min, max;
};
// The bounds of Estatus and TipoNIF follow their option lists in DefineFields: two words give 0 to
// 1, eight give 0 to 7. A word added there needs its upper bound raised here, or Validate will
// refuse it.
const TPrRango kPrRangos[] = {{"Codigo", 0, 2147483647}, {"Estatus", 0, 1},  {"TipoNIF", 0, 7},
                          {"DiaPago1", 0, 31},       {"DiaPago2", 0, 31}, {"DiaPago3", 0, 31}};

// Compares each listed field with its range and reports a value outside it, passing the key field
// along with the error. With DiaPago1 = 32 the message reads "32 no es un valor válido. El rango
// permitido es de 0 a 31". The component must have every field named in kPrRangos, since each is
// looked up by name and used at once.
void PrCheckRangos(const TkxDataComponent& dc, const TField* key)
{
    for (const TPrRango& r : kPrRangos) {
        const TField* f = dc.FieldByName(QString::fromLatin1(r.name));
        // An empty field passes: a supplier may have no payment days, and whether a value is
        // required is declared in the field table instead.
        if (f->IsNull()) continue;
        const qint64 v = f->AsLargeInt();
        if (v < r.min || v > r.max)
            RaiseFieldError(f, QStringLiteral("%1 no es un valor válido. El rango permitido es de %2 a %3").arg(v).arg(r.min).arg(r.max), key);
    }
}

// Every post stamps the time and the user.
void PrStamp(TkxDataComponent& dc)
{
    // Overwrites whatever the two fields held, so a value set earlier by other code doesn't
    // survive the post. The field tables mark both as read-only for the same reason: they belong
    // to the program, not to the user.
    dc.FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    dc.FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

// Gives the list constructors a plain function pointer that creates their component, with one
// instantiation per component class.
template <class T>
TkxDataComponent* PrMake(QObject* owner, TkxConnection* connection)
{
    return CreateDataComponent<T>(owner, connection);
}

// The first element of the lookup key of a list (the supplier).
Variant PrFirstKey(const TkxLookUpList& list)
{
    // The lookup key may be composite, as for the bank accounts, whose key is Proveedor;Codigo;
    // then the supplier is the first element. A key with no elements is taken to be the supplier
    // itself and is returned whole, so both forms work as a filter.
    Variant key;
    list.GetLookupKey(key);
    const VariantList values = key.Elements();
    return values.isEmpty() ? key : values.first();
}

} // namespace

void TdcTablaProveedores::BeforePost()
{
    // The right is tested before the base class runs, so a refused post has done none of the
    // inherited work. The value 1 is the read-only right. With no user logged in the test is
    // skipped, which lets processes without a session user write.
    if (Session().UserLoggedIn && Session().UserSuppliersRight == 1) throw EkxException(kxNoPermissionMessage);
    TkxDataComponent::BeforePost();
}

void TdcTablaProveedores::BeforeDelete()
{
    // Deleting needs the same right as posting and has its own test, because a delete doesn't go
    // through BeforePost.
    if (Session().UserLoggedIn && Session().UserSuppliersRight == 1) throw EkxException(kxNoPermissionMessage);
    TkxDataComponent::BeforeDelete();
}

// ------------------------------------------------------------ suppliers

void TdcProveedores::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("Proveedores"));
}

// The field table is applied first and the calls after it refine single fields. The order matters
// where both touch the same setting, such as the width of Codigo or the captions of the free
// columns.
void TdcProveedores::DefineFields()
{
    SetCaption(QStringLiteral("Proveedores"));
    AuditFieldNames = QStringLiteral("Nombre");
    for (const TCampo& c : kProveedores) masters::AplicarCampo(*this, c);
    // The width depends on the configured length of auxiliary codes, so it can't be a constant in
    // the field table; a length of 5 gives a width of 6.
    FieldByName(kPrCodigo)->SetDisplayWidth(accounting::GetLongitudCodigoAuxiliar() + 1);
    PrSetOptions(*this, "Estatus", {QStringLiteral("Activo"), QStringLiteral("Baja")});
    // The first word is empty so that 0 shows as no type at all. That makes 1 "NIF", the value
    // OnNewRecord gives to a new supplier.
    PrSetOptions(*this, "TipoNIF",
               {QString(), QStringLiteral("NIF"), QStringLiteral("NIF-IVA (Intracomunitario)"), QStringLiteral("Pasaporte"),
                QStringLiteral("Doc. Oficial Identif. País Residencia"), QStringLiteral("Cert. Residencia Fiscal"),
                QStringLiteral("Otro"), QStringLiteral("No Censado")});
    PrSetOptions(*this, "TipoFra",
               {QStringLiteral("Albaran-Factura"), QStringLiteral("Diaria"), QStringLiteral("Semanal"), QStringLiteral("Quinzenal"),
                QStringLiteral("Mensual"), QStringLiteral("Trimestral")});
    PrSetOptions(*this, "RegimenIVA",
               {QStringLiteral("Normal"), QStringLiteral("Con Recargo"), QStringLiteral("Exento"), QStringLiteral("Especial"),
                QStringLiteral("Intracomunitario"), QStringLiteral("Importación"), QStringLiteral("Inv. Sujeto Pasivo"),
                QStringLiteral("Criterio de Caja"), QStringLiteral("Agencias de Viaje")});
    // Builds 27 options: a blank for no series, then the letters A to Z.
    QStringList series{QString()};
    for (char c = 'A'; c <= 'Z'; ++c) series << QString(QChar(c));
    PrSetOptions(*this, "Serie", series);
    // The 0 in the second part of the mask keeps the slashes and the word "al" out of the stored
    // text. The field therefore holds only the characters typed, as ddmmddmm, and
    // IsVacacionesValid relies on those fixed positions. Storing the literals would break that
    // check.
    FieldByName(QStringLiteral("Vacaciones"))->SetEditMask(QStringLiteral("##/##\\ \\a\\l\\ ##/##;0;_"));
    for (const char* name : {"Comentario", "MensajeAviso"}) {
        const QString field = QString::fromLatin1(name);
        // The handler runs long after this loop has ended, so it captures its own copy of the
        // field name; a reference would point to a destroyed string. It also captures the
        // component, which has to be alive whenever the button is pressed.
        GetFieldAnnex(FieldByName(field))->OnEditButton = [this, field](TkxFieldAnnex*) { ShowTextFormOf(DataSet(), field, true); };
    }
    TitulosLibresProveedor(*this);
}

void TitulosLibresProveedor(TkxDataComponent& dc)
{
    const TPurchasesOptions& o = PurchasesOptions();
    // Pairs each free column with a pointer to its title in the settings, which avoids copying the
    // strings. The pointers are used only within this call. A component passed here must have the
    // column of every title that is filled in, since the field is used without a null test.
    const std::pair<const char*, const QString*> titles[] = {
        {"LibreClave1", &o.ProvLibreClave1Titulo}, {"LibreClave2", &o.ProvLibreClave2Titulo},
        {"LibreTexto1", &o.ProvLibreTexto1Titulo}, {"LibreTexto2", &o.ProvLibreTexto2Titulo},
        {"LibreFecha1", &o.ProvLibreFecha1Titulo}, {"LibreEntero1", &o.ProvLibreEntero1Titulo},
        {"LibreNumerico1", &o.ProvLibreNumerico1Titulo},
    };
    // An empty title leaves the label the field already has, so a company that doesn't name a free
    // column doesn't end up with a blank caption.
    for (const auto& [name, title] : titles)
        if (!title->isEmpty()) dc.FieldByName(QString::fromLatin1(name))->SetDisplayLabel(*title);
}

void TdcProveedores::OnNewRecord()
{
    TdcTablaProveedores::OnNewRecord();
    FieldByName(QStringLiteral("TTelefono3"))->SetAsInteger(6);
    // The time is set to midnight, so the field holds a pure date and compares equal for all
    // suppliers created on the same day.
    FieldByName(QStringLiteral("FechaAlta"))->SetAsDateTime(QDateTime(CurrentDate(), QTime(0, 0)));
    FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(1);
    FieldByName(QStringLiteral("AplicarIPV"))->SetAsInteger(0);
}

void TdcProveedores::BeforePost()
{
    // The base comes first because it may refuse the post; the stamp is then written only on a
    // record the user is allowed to save.
    TdcTablaProveedores::BeforePost();
    PrStamp(*this);
}

void TdcProveedores::Validate()
{
    // The inherited validation runs before the checks specific to suppliers. The code field is
    // fetched once and handed to both error paths as the key of the record at fault.
    TdcTablaProveedores::Validate();
    const TField* codigo = FieldByName(kPrCodigo);
    PrCheckRangos(*this, codigo);
    if (!IsVacacionesValid()) RaiseFieldError(FieldByName(QStringLiteral("Vacaciones")), QStringLiteral("Valor Incorrecto"), codigo);
}

bool TdcProveedores::IsVacacionesValid() const
{
    // A holiday period is optional, so blank text is valid. Anything else must yield two real
    // dates.
    const QString v = FieldByName(QStringLiteral("Vacaciones"))->AsString().trimmed();
    if (v.isEmpty()) return true;
    // Positions 1, 3, 5 and 7; a part that is not a number counts as 0.
    const auto part = [&](int from) { return v.mid(from, 2).toInt(); };
    // Both dates are built in the current year, day before month in the text. "01081508" gives 1
    // August and 15 August and is valid. "20120501" gives 20 December and 5 January of the same
    // year, so the end precedes the start and it is refused. Incomplete text such as "0108" leaves
    // day and month 0 for the end, which QDate treats as invalid.
    const int year = CurrentDate().year();
    const QDate inicio(year, part(2), part(0));
    const QDate fin(year, part(6), part(4));
    return inicio.isValid() && fin.isValid() && fin >= inicio;
}

void TdcProveedores::SetCuentaContableFromCodigo()
{
    const QString codigo = FieldByName(kPrCodigo)->AsString();
    // The length comes from the settings of the active company, so the same supplier code can give
    // different accounts in different companies.
    const int length = masters::RegistroEmpresaActiva().ContableSubcuentasLong;
    TField* cuenta = FieldByName(QStringLiteral("CuentaContable"));
    // A code that already fills a sub-account is used unchanged. With a length of 9, "400000012"
    // is copied as it stands, while "12" goes on to be combined with the group.
    if (codigo.size() >= length) {
        cuenta->SetAsString(codigo);
        return;
    }
    const QString grupo = accounting::PrimerGrupoProveedores();
    if (grupo.isEmpty()) return;
    // Group and code are joined by a dot before the expansion: group "400" and code "12" are
    // passed as "400.12" together with the target length.
    cuenta->SetAsString(masters::ExpandirSubcuenta(grupo + u'.' + codigo, length));
}

void TdcProveedores::CheckProveedor()
{
    // The questions below wait for the user, and a transaction left open meanwhile would keep its
    // locks. Inside one the whole method is skipped, so code that needs the warnings must call it
    // before starting the transaction.
    if (Connection() && Connection()->InTransaction()) return;
    const QString nombre = FieldByName(QStringLiteral("Nombre"))->AsString();
    const QString continuar = kPrCRLF + kPrCRLF + QStringLiteral("¿Desea Continuar?");
    if (FieldByName(QStringLiteral("Bloqueado"))->AsInteger() == 1) {
        // For a logged-in user without access to restricted areas a block is final. Everybody
        // else, including a process with no user logged in, gets the question below and may go on.
        if (Session().UserLoggedIn && !Session().UserRestrictedAreaAccess) RaiseStop(QStringLiteral("Proveedor Bloqueado"));
        // Only an explicit yes continues; closing the dialog counts as a refusal. EAbort stops the
        // caller's operation without a further message, as the user has just made the decision.
        if (ShowMessageDlgEx(QStringLiteral("Proveedor Bloqueado") + continuar, nombre, TMsgDlgType::mtConfirmation, mbYesNo, 2, false,
                             0) != mrYes)
            throw EAbort(QString());
    }
    // The state is tested first, so the dialog appears only for an inactive supplier. This
    // question is independent of the one above: a supplier both blocked and inactive asks twice,
    // and both must be accepted.
    if (FieldByName(QStringLiteral("Estatus"))->AsInteger() == 1 &&
        ShowMessageDlgEx(QStringLiteral("Este Proveedor esta de Baja.") + continuar, nombre, TMsgDlgType::mtConfirmation, mbYesNo, 2,
                         false, 0) != mrYes)
        throw EAbort(QString());
    // Reached only once the earlier questions have been accepted. The supplier's code goes along
    // with the warning text so that the notes of this supplier can be found.
    ConfirmAvisoConNotas(FieldByName(QStringLiteral("MensajeAviso"))->AsString(), nombre, TMsgDlgType::mtConfirmation,
                         QStringLiteral("TqzPV003"), Variant(FieldByName(kPrCodigo)->AsInteger()));
}

// Does the work for both public address methods, which differ only in the flag. The text passed in
// is replaced, not extended.
void TdcProveedores::AddressBlock(QString& text, bool postal) const
{
    const auto value = [this](const char* name) { return FieldByName(QString::fromLatin1(name))->AsString(); };
    const auto filled = [](const QString& s) { return !s.trimmed().isEmpty(); };
    QStringList lines{value("Nombre")};
    const QString fiscal = value("NombreFiscal");
    // The fiscal name gets its own line only when it really differs, ignoring case and outer
    // blanks. "Talleres Sol" with a fiscal name of "TALLERES SOL" prints one line.
    if (filled(fiscal) && fiscal.trimmed().toUpper() != value("Nombre").trimmed().toUpper()) lines << fiscal;
    // A postal address replaces the street, town and country lines together, so it has to be
    // complete in itself. When it is blank, the postal block falls back to the fiscal address and
    // both blocks come out the same.
    if (postal && filled(value("DireccionPostal"))) {
        lines << value("DireccionPostal");
    } else {
        for (const char* name : {"DirFiscal1", "DirFiscal2"})
            if (filled(value(name))) lines << value(name);
        // Postcode and town share a line, with the province in brackets when there is one:
        // "28001", "Madrid" and "M" give "28001 Madrid (M)".
        QString town = value("CPostal").trimmed() + u' ' + value("Poblacion");
        if (filled(value("Estado"))) town += QStringLiteral(" (") + value("Estado") + u')';
        lines << town;
        if (filled(value("Pais"))) lines << value("Pais");
    }
    text = lines.join(kPrCRLF);
}

void TdcProveedores::GetTextoDireccionFiscal(QString& text) const { AddressBlock(text, false); }

void TdcProveedores::GetTextoDireccionPostal(QString& text) const { AddressBlock(text, true); }

// ------------------------------------------------------------ bank accounts

void TdcProveedoresCtaPago::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("ProveedoresCtaPago"));
}

void TdcProveedoresCtaPago::DefineFields()
{
    SetCaption(QStringLiteral("Proveedores Ctas. de Pagos"));
    AuditFieldNames = QStringLiteral("NumeroCuenta");
    // The captions and column names cross here. The account number the user sees as "IBAN" is
    // stored in NumeroCuenta, while the column called IBAN is hidden and captioned as obsolete.
    // Code that needs the account must read NumeroCuenta.
    masters::AplicarCampos(*this, {
                                      {"Proveedor", "Proveedor", PrRequired},
                                      {"Codigo", "Codigo", PrRequired | PrCode},
                                      {"IBAN", "Obsoleto", PrCode | PrHidden},
                                      {"NumeroCuenta", "IBAN", PrCode | PrUpper},
                                      {"Swift", "BIC", PrCode | PrUpper, 18, "TluBancosBIC"},
                                      {"Comentario", "Comentario"},
                                      {"Actualizado", "Actualizado", PrReadOnly},
                                      {"Operador", "Operador", PrReadOnly, -1, "TluUsuarios"},
                                  });
    // The mask has room for 34 characters, the longest IBAN allowed: four at the start, seven
    // groups of four and two more. The blanks between groups are display only, because the 0 keeps
    // literals out of the stored value.
    FieldByName(QStringLiteral("NumeroCuenta"))->SetEditMask(QStringLiteral("cc99 cccc cccc cccc cccc cccc cccc cccc cc;0; "));
}

void TdcProveedoresCtaPago::BeforePost()
{
    // Same order as for the supplier: the right is checked first, then the row is stamped.
    TdcTablaProveedores::BeforePost();
    PrStamp(*this);
}

// The leading :: is essential. Without it the name would resolve to this same member and the call
// would recurse without end.
bool TdcProveedoresCtaPago::IsValidIBAN(const QString& text) { return ::IsValidIBAN(text); }

// ------------------------------------------------------------ categories, notes, links, contacts

void TdcProveedoresCategorias::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("ProveedoresCategorias"));
}

void TdcProveedoresCategorias::DefineFields()
{
    SetCaption(QStringLiteral("Categorias de Proveedores"));
    AuditFieldNames = QStringLiteral("Descripcion");
    masters::AplicarCampos(*this, {{"Codigo", "Nombre", PrCode}, {"Descripcion", "Descripción", 0, 30}});
}

void TdcProveedoresNotas::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("ProveedoresNotas"));
}

void TdcProveedoresNotas::DefineFields()
{
    SetCaption(QStringLiteral("Notas Proveedores"));
    masters::AplicarCampos(*this, {{"Proveedor", "Proveedor", PrRequired}, {"Notas", "Notas"}});
}

void TdcProveedoresVinculos::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("ProveedoresVinculos"));
}

void TdcProveedoresVinculos::DefineFields()
{
    SetCaption(QStringLiteral("Vínculos Proveedores"));
    AuditFieldNames = QStringLiteral("Vinculo");
    masters::AplicarCampos(*this, {{"Proveedor", "Proveedor", PrRequired | PrReadOnly},
                                   {"Nombre", "Nombre", PrRequired, 30},
                                   {"Tipo", "Tipo", PrLeftAligned},
                                   {"Vinculo", "Vínculo", 0, 40}});
    // As with the other option lists, the position is the stored value: 0 shows as blank, 1 is a
    // document, 2 an e-mail and 3 a web address.
    PrSetOptions(*this, "Tipo", {QStringLiteral(" "), QStringLiteral("Documento"), QStringLiteral("EMail"), QStringLiteral("WEB Internet")});
}

void TdcProveedoresContactos::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("ProveedoresContactos"));
}

void TdcProveedoresContactos::DefineFields()
{
    SetCaption(QStringLiteral("Proveedores Contactos"));
    AuditFieldNames = QStringLiteral("Nombre");
    // Proveedor and Contador are read-only because they tie the row to its supplier and identify
    // it; the user edits only the descriptive columns.
    masters::AplicarCampos(*this, {
                                      {"Proveedor", "Proveedor", PrReadOnly},
                                      {"Contador", "Contador", PrReadOnly},
                                      {"Nombre", "Nombre", 0, 20},
                                      {"Departamento", "Departamento", 0, 20},
                                      {"Direccion1", "Dirección", 0, 30},
                                      {"Direccion2", "Dirección 2", 0, 30},
                                      {"Poblacion", "Población", 0, 20},
                                      {"CPostal", "C. Postal", 0, -1, nullptr, "TqzGN039B"},
                                      {"Estado", "Provincia", PrCode | PrNullBlank},
                                      {"Pais", "Pais", PrCode | PrNullBlank, -1, "TluPaises"},
                                      {"Telefono1", "Teléfono 1", 0, 12},
                                      {"Telefono2", "Teléfono 2", 0, 12},
                                      {"Fax", "Fax", 0, 12},
                                      {"EMail", "EMail", 0, 20},
                                      {"Comentario", "Comentario", 0, 30},
                                  });
}

// ------------------------------------------------------------ lists

TluProveedoresCtaPago::TluProveedoresCtaPago(QObject* owner)
    : TkxDataComponentLookUpList(owner, &PrMake<TdcProveedoresCtaPago>, kPrCodigo, QStringLiteral("Codigo;NumeroCuenta"), kPrCodigo)
{
    SetModuleName(QStringLiteral("TqzPV005"));
}

// Loads only the rows whose Proveedor equals the first element of the lookup key, ordered by
// Codigo. Account codes are unique just within a supplier, so an unfiltered list could offer
// another supplier's account under the same code. With no data component there is nothing to load
// and the call does nothing.
void TluProveedoresCtaPago::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Proveedor")}, 0, kPrCodigo, PrFirstKey(*this), Variant(QStringLiteral("=")));
}

// Categories don't depend on a supplier, so this list keeps the inherited refresh instead of
// filtering as the other two do.
TluProveedoresCategorias::TluProveedoresCategorias(QObject* owner)
    : TkxDataComponentLookUpList(owner, &PrMake<TdcProveedoresCategorias>, kPrCodigo, QStringLiteral("Codigo;Descripcion"), kPrCodigo)
{
    SetModuleName(QStringLiteral("TqzPV006"));
}

TluEmailProveedoresContactos::TluEmailProveedoresContactos(QObject* owner)
    : TkxDataComponentLookUpList(owner, &PrMake<TdcProveedoresContactos>, QStringLiteral("EMail"),
                                 QStringLiteral("EMail;Departamento;Nombre"), QStringLiteral("Nombre"))
{
    SetModuleName(QStringLiteral("TqzPV002"));
}

// Filters by supplier in the same way as the bank account list, but orders by contact name. The
// e-mail is the key of the list, so choosing a contact yields the address itself and not the
// contact's number.
void TluEmailProveedoresContactos::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Proveedor")}, 0, QStringLiteral("Nombre"), PrFirstKey(*this), Variant(QStringLiteral("=")));
}

// The field tables refer to lists by class name, for example "TluProveedoresCtaPago", so this has
// to run before such a name is resolved. A new component or list in this unit needs its own line
// here. TdcTablaProveedores is left out because it is only a base and names no table.
void RegisterProveedores()
{
    RegisterDataComponentClass<TdcProveedores>();
    RegisterDataComponentClass<TdcProveedoresCtaPago>();
    RegisterDataComponentClass<TdcProveedoresCategorias>();
    RegisterDataComponentClass<TdcProveedoresNotas>();
    RegisterDataComponentClass<TdcProveedoresVinculos>();
    RegisterDataComponentClass<TdcProveedoresContactos>();
    RegisterLookUpListClass<TluProveedoresCtaPago>();
    RegisterLookUpListClass<TluProveedoresCategorias>();
    RegisterLookUpListClass<TluEmailProveedoresContactos>();
}

} // namespace purchases
