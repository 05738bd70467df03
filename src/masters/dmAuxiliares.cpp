/*
 * Defines the small master tables for VAT and withholding types, accounting groups, currencies,
 * their fractions and rates, with the lookup lists over them. Each component names its table in
 * GetParams and sets captions, formats and lookups in DefineFields; some add starting values in
 * OnNewRecord. ExpandirSubcuenta turns shorthand such as "7.1" into a full account and serves the
 * account fields of TdcGruposContablesCtas once SetExpandAccounts is on. Two loaders write
 * standard rows only where none are found. RegisterAuxiliares makes the classes known to the
 * framework.
 */
#include "masters/dmAuxiliares.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QDate>
#include <QDateTime>

namespace masters {

namespace {

const QString kPercentFormat = QStringLiteral("#0.0#;; ");
// Class names of the finder windows, set as LookupModule on account fields: the first for the VAT
// and withholding tables, the second for the accounting group accounts.
const QString kSubaccountFinder = QStringLiteral("TqzZEV512C");
const QString kAccountFinder = QStringLiteral("TqzZEV512D");

TkxStringField* CodeField(TkxDataComponent* dc, const char* name, const QString& label, int width = -1)
{
    TkxStringField* f = dc->Decorate<TkxStringField>(name, label, width);
    f->GetAnnex()->SetIsCode(true);
    return f;
}

// Decorates an account field and ties it to a finder window. The code flag is optional because the
// fields of TdcGruposContablesCtas are not marked as codes.
TkxStringField* AccountField(TkxDataComponent* dc, const char* name, const QString& label, int width,
                             const QString& finder, bool code)
{
    TkxStringField* f = dc->Decorate<TkxStringField>(name, label, width);
    if (code) f->GetAnnex()->SetIsCode(true);
    f->GetAnnex()->LookupModule = finder;
    return f;
}

TkxBCDField* PercentField(TkxDataComponent* dc, const char* name, const QString& label)
{
    TkxBCDField* f = dc->Decorate<TkxBCDField>(name, label, 4);
    f->SetDisplayFormat(kPercentFormat);
    return f;
}

// Codes and descriptions of an accounting group table.
void DefineGroupFields(TkxDataComponent* dc, const QString& caption)
{
    dc->SetCaption(caption);
    CodeField(dc, "Codigo", QStringLiteral("Código"))->SetRequired(true);
    dc->Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"));
}

} // namespace

// ------------------------------------------------------------ sub-accounts

QString ExpandirSubcuenta(const QString& text, int length)
{
    // Digits and the first dot only, up to one character more than a
    // sub-account has.
    QString kept;
    // Position of the first dot in kept, or -1 while none has been met; later dots are dropped.
    int dot = -1;
    for (const QChar c : text) {
        // One character above the length leaves room for the dot, which is taken out again below.
        if (kept.size() >= length + 1) break;
        // isDigit also accepts digits of other scripts, so the second test keeps only ASCII ones.
        if (c.isDigit() && c.unicode() < 128) kept += c;
        else if (c == u'.' && dot < 0) {
            dot = static_cast<int>(kept.size());
            kept += c;
        }
    }
    // Text without a digit or a dot, such as "abc", gives an empty result.
    if (kept.isEmpty()) return QString();
    QString result = kept;
    if (dot >= 0) {
        const QString left = kept.left(dot).trimmed();
        const QString right = kept.mid(dot + 1).trimmed().left(12);
        // The dot stands for as many zeros as are needed to reach the full length. With length 8,
        // "7.1" has one digit on each side, so 6 zeros go between them and the result is
        // "70000001"; "602.1" needs 4 and becomes "60200001". The limit in the loop keeps both
        // parts together within the length, so the count does not go below zero.
        const int zeros = length - static_cast<int>(left.size()) - static_cast<int>(right.size());
        result = zeros > 0 ? left + QString(zeros, u'0') + right : left + right;
    }
    // Matters for text without a dot, which may still be one digit too long: with length 8,
    // "472000019" is cut to "47200001". Shorter text is not padded, so "47" stays "47" and then
    // fails IsSubcuenta.
    return result.left(length).trimmed();
}

QString ExpandirSubcuenta(const QString& text)
{
    // The length comes from the active company, so the same shorthand can expand differently after
    // a change of company.
    return ExpandirSubcuenta(text, RegistroEmpresaActiva().ContableSubcuentasLong);
}

bool IsSubcuenta(const QString& text, int length)
{
    // Only the length is compared; the characters are not looked at.
    return text.size() == length;
}

bool IsSubcuenta(const QString& text)
{
    return IsSubcuenta(text, RegistroEmpresaActiva().ContableSubcuentasLong);
}

// ------------------------------------------------------------ VAT types

void TdcTiposIVA::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("TiposIVA"));
}

void TdcTiposIVA::DefineFields()
{
    SetCaption(QStringLiteral("Tipos IVA"));
    CodeField(this, "Nombre", QStringLiteral("Nombre"))->SetRequired(true);
    PercentField(this, "IVA", QStringLiteral("% IVA"));
    PercentField(this, "RE", QStringLiteral("% RE"));
    Decorate<TkxSmallintField>("TipoCalculado", QStringLiteral("Tipo Calculado"))->SetVisible(false);
    AccountField(this, "CtaSoportado", QStringLiteral("Cuenta Soportado"), 10, kSubaccountFinder, true);
    AccountField(this, "CtaRepercutido", QStringLiteral("Cuenta Repercutido"), 10, kSubaccountFinder, true);
    AccountField(this, "CtaSoportadoRE", QStringLiteral("Cuenta Sopor. RE"), 10, kSubaccountFinder, true);
    AccountField(this, "CtaRepercutidoRE", QStringLiteral("Cuenta Reper. RE"), 10, kSubaccountFinder, true);
    // Stored as a small integer but marked as boolean; OnNewRecord sets it to 1.
    Decorate<TkxSmallintField>("RetencionIRPF", QStringLiteral("Retención IRPF"), 10)->GetAnnex()->SetIsBoolean(true);
}

void TdcTiposIVA::OnNewRecord()
{
    // The base class runs first, so the defaults below have the last word.
    TkxDataComponent::OnNewRecord();
    // Full eight-digit accounts are stored as they are; they are not adapted to the company's
    // sub-account length.
    FieldByName(QStringLiteral("CtaSoportado"))->SetAsString(QStringLiteral("47200001"));
    FieldByName(QStringLiteral("CtaRepercutido"))->SetAsString(QStringLiteral("47700001"));
    FieldByName(QStringLiteral("RetencionIRPF"))->SetAsInteger(1);
}

// ------------------------------------------------------------ withholding types

const QStringList& GruposIRPF()
{
    // The position in this list is the number held in the field Grupo, with 0 as the blank entry:
    // 1 is "Profesionales", 2 "Alquileres", 3 "Agricolas y Ganaderas". Add new names at the end
    // only, since reordering would change the meaning of stored records and of the seeds in
    // SeedDefaultTypes.
    static const QStringList names{
        QString(),
        QStringLiteral("Profesionales"),
        QStringLiteral("Alquileres"),
        QStringLiteral("Agricolas y Ganaderas"),
        QStringLiteral("Estimación Objetiva"),
        QStringLiteral("Consejeros"),
        QStringLiteral("Intereses de préstamos no bancarios"),
        QStringLiteral("Atribución de cargos"),
    };
    return names;
}

QString GruposIRPFOptions()
{
    return JoinOptions(GruposIRPF());
}

void TdcTiposIRPF::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("TiposIRPF"));
}

void TdcTiposIRPF::DefineFields()
{
    SetCaption(QStringLiteral("Tipos IRPF"));
    CodeField(this, "Codigo", QStringLiteral("Código"))->GetAnnex()->InputKind = 2;
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"));
    PercentField(this, "PorcIRPF", QStringLiteral("% IRPF"));
    TkxSmallintField* grupo = Decorate<TkxSmallintField>("Grupo", QStringLiteral("Grupo"), 12);
    // The joined names serve as display format, so the field shows the name that belongs to its
    // number.
    grupo->SetDisplayFormat(GruposIRPFOptions());
    // The field shows words rather than figures, hence the left alignment.
    grupo->SetAlignment(Qt::AlignLeft);
    TkxSmallintField* calculo = Decorate<TkxSmallintField>("CalculoIRPF", QStringLiteral("Tipo Cálculo"), 12);
    // The order fixes the stored values: 0 is "Base Imponible", the default set in OnNewRecord,
    // and 1 adds the VAT amount to the base.
    calculo->SetDisplayFormat(JoinOptions({QStringLiteral("Base Imponible"), QStringLiteral("Base Imp. + Cuota IVA")}));
    calculo->SetAlignment(Qt::AlignLeft);
    AccountField(this, "CtaVentas", QStringLiteral("Cta. Contable Ventas"), 10, kSubaccountFinder, true);
    AccountField(this, "CtaCompras", QStringLiteral("Cta. Contable Compras"), 10, kSubaccountFinder, true);
}

void TdcTiposIRPF::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("PorcIRPF"))->SetAsCurrency(Money());
    FieldByName(QStringLiteral("CalculoIRPF"))->SetAsInteger(0);
    FieldByName(QStringLiteral("CtaCompras"))->SetAsString(QStringLiteral("47510002"));
    FieldByName(QStringLiteral("CtaVentas"))->SetAsString(QStringLiteral("47300002"));
}

// Writes the four standard withholding types for a company that has none and returns how many were
// written. A company with at least one type is left alone and gives 0, so repeated calls add no
// duplicates.
int TdcTiposIRPF::SeedDefaultTypes(int company)
{
    // A negative number stands for the current company.
    if (company < 0) company = CurrentCompany();
    struct Seed {
        const char* Codigo;
        const char* Descripcion;
        const char* Porc;
        int Grupo;
    };
    // Grupo holds positions in GruposIRPF, so both lists must be changed together.
    static const Seed seeds[] = {
        {"Profesional", "Retenciones Profesionales", "15", 1},
        {"Profes_Nuevo", "Retenciones Profesionales Nuevos", "9", 1},
        {"Inmobiliario", "Retenciones Capital Inmobiliario", "19.5", 2},
        {"Agricola", "Retenciones Actividades Agrícolas", "2", 3},
    };
    auto* dc = CreateDataComponent<TdcTiposIRPF>(nullptr, Connection());
    // Takes ownership at once, so the component is freed on the early return and on an exception
    // too.
    std::unique_ptr<TdcTiposIRPF> owner(dc);
    if (dc->SelectAllForCompany(company)) return 0;
    dc->DisableControls();
    int written = 0;
    for (const Seed& s : seeds) {
        dc->Append();
        // Set explicitly because the company asked for may differ from the current one.
        dc->FieldByName(QStringLiteral("Empresa"))->SetAsInteger(company);
        dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QString::fromUtf8(s.Codigo));
        // The descriptions contain accented letters, so they are read as UTF-8; the percentages
        // are plain ASCII.
        dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString::fromUtf8(s.Descripcion));
        // The parsed value is used without a test, so each percentage must stay a valid number
        // with a decimal point, as in "19.5".
        dc->FieldByName(QStringLiteral("PorcIRPF"))->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(s.Porc)));
        dc->FieldByName(QStringLiteral("Grupo"))->SetAsInteger(s.Grupo);
        dc->Post();
        ++written;
    }
    dc->EnableControls();
    return written;
}

// ------------------------------------------------------------ accounting groups

void TdcGruposContablesNegocio::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("GruposContablesNegocio"));
}

void TdcGruposContablesNegocio::DefineFields()
{
    DefineGroupFields(this, QStringLiteral("Grupos Contables Negocio"));
}

void TdcGruposContablesProductos::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("GruposContablesProductos"));
}

void TdcGruposContablesProductos::DefineFields()
{
    DefineGroupFields(this, QStringLiteral("Grupos Contables Productos"));
}

void TdcGruposContablesCtas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("GruposContablesCtas"));
}

void TdcGruposContablesCtas::DefineFields()
{
    SetCaption(QStringLiteral("Tabla Configuración Cuentas Contables"));
    Decorate("Contador", QStringLiteral("Contador"));
    TkxStringField* negocio = CodeField(this, "GrupoContableNegocio", QStringLiteral("G.C. Negoció"));
    negocio->SetVisible(false);
    // The two group fields take their choices from the lookup lists defined near the end of this
    // file.
    negocio->GetAnnex()->LookupListClass = LookUpListClassOf<TluGruposContablesNegocio>();
    negocio->GetAnnex()->NullIfBlank = true;
    TkxStringField* producto = CodeField(this, "GrupoContableProducto", QStringLiteral("G.C. Producto"));
    producto->GetAnnex()->LookupListClass = LookUpListClassOf<TluGruposContablesProductos>();
    producto->GetAnnex()->NullIfBlank = true;
    AccountField(this, "CtaVentas", QStringLiteral("Cta. Ventas"), -1, kAccountFinder, false);
    AccountField(this, "CtaCompras", QStringLiteral("Cta. Compras"), -1, kAccountFinder, false);
    AccountField(this, "CtaExistencias", QStringLiteral("Cta. Existencias"), -1, kAccountFinder, false)->SetVisible(false);
    AccountField(this, "CtaCostes", QStringLiteral("Cta. Costes"), -1, kAccountFinder, false)->SetVisible(false);
}

// Switches the expansion of typed shorthand on or off for the four account fields. It works on the
// field objects themselves, so they must exist before the call.
void TdcGruposContablesCtas::SetExpandAccounts(bool on)
{
    m_expand = on;
    for (const char* name : {"CtaVentas", "CtaCompras", "CtaExistencias", "CtaCostes"}) {
        TField* f = FieldByName(QString::fromLatin1(name));
        if (!on) {
            // Without the handler, typed text no longer passes through ExpandirSubcuenta.
            f->OnSetText = nullptr;
            continue;
        }
        f->OnSetText = [](TField* field, const QString& typed) {
            const QString text = typed.trimmed();
            // Clearing an account is allowed, so blank text is stored before the length check and
            // brings no warning.
            if (text.isEmpty()) {
                field->SetAsString(QString());
                return;
            }
            field->SetAsString(ExpandirSubcuenta(text));
            // Checks the value the field now holds. The warning does not undo the entry: with
            // length 8, a typed "43" is stored as "43" and the user is told it is wrong.
            if (!IsSubcuenta(field->AsString())) ShowWarning(QStringLiteral("Cuenta Incorrecta"));
        };
    }
}

void TdcGruposContablesCtas::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // As typed, so that the expansion runs when it is on.
    FieldByName(QStringLiteral("CtaVentas"))->SetText(QStringLiteral("7.1"));
    FieldByName(QStringLiteral("CtaCompras"))->SetText(QStringLiteral("6.1"));
    // With the handler on and length 8, the four shorthands become "70000001", "60000001",
    // "60200001" and "32500001".
    FieldByName(QStringLiteral("CtaCostes"))->SetText(QStringLiteral("602.1"));
    FieldByName(QStringLiteral("CtaExistencias"))->SetText(QStringLiteral("325.1"));
}

// ------------------------------------------------------------ currencies

void TdcMonedas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Monedas"));
}

void TdcMonedas::DefineFields()
{
    SetCaption(QStringLiteral("Monedas"));
    TkxStringField* codigo = CodeField(this, "Codigo", QStringLiteral("Código"));
    codigo->SetRequired(true);
    codigo->GetAnnex()->InputKind = 2;
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
    Decorate<TkxStringField>("Simbolo", QStringLiteral("Símbolo"));
    TkxSmallintField* decimales = Decorate<TkxSmallintField>("DecimalesImportes", QStringLiteral("Decimales en Importes"));
    decimales->OnValidate = [](TField* f) {
        // An unset number of decimals is accepted; the range applies only to a given value.
        if (f->IsNull()) return;
        const int value = f->AsInteger();
        // Both ends are allowed, so 0, 1 and 2 pass while -1 and 3 raise a field error.
        if (value < 0 || value > 2)
            RaiseFieldError(f, QStringLiteral("%1 está fuera del rango permitido (de 0 a 2)").arg(value));
    };
    TkxSmallintField* auto_ = Decorate<TkxSmallintField>("AutoConversionTarifa", QStringLiteral("Auto-Conversion Tarifa"));
    auto_->SetVisible(false);
    auto_->GetAnnex()->SetIsBoolean(true);
}

// Adds the euro when it is not there and returns true only if it wrote the record. It works
// through a component of its own, so the record position of the object it is called on does not
// change.
bool TdcMonedas::EnsureEuro()
{
    std::unique_ptr<TdcMonedas> dc(CreateDataComponent<TdcMonedas>(nullptr, Connection()));
    if (dc->SelectByPK(QStringLiteral("EUR"))) return false;
    dc->Append();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("EUR"));
    dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Euro"));
    // Written as an escape, so the euro sign does not depend on the encoding of the source.
    dc->FieldByName(QStringLiteral("Simbolo"))->SetAsString(QStringLiteral("\u20AC"));
    // Must stay within the 0 to 2 that the validator of this field accepts.
    dc->FieldByName(QStringLiteral("DecimalesImportes"))->SetAsInteger(2);
    dc->Post();
    return true;
}

void TdcMonedasFracciones::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("MonedasFracciones"));
}

void TdcMonedasFracciones::DefineFields()
{
    SetCaption(QStringLiteral("Monedas Fracciones"));
    Decorate<TkxStringField>("CodigoMoneda", QStringLiteral("Cód. Moneda"));
    Decorate<TkxStringField>("CodigoFraccion", QStringLiteral("Cod. Fracción"));
    Decorate<TkxBCDField>("Valor", QStringLiteral("Valor"));
}

// Selects the fractions of a currency and, for the euro alone, writes the standard coins and notes
// when none are found. The result is the number of rows written, not the number selected: it is 0
// when fractions already exist and also when another currency has none.
int TdcMonedasFracciones::LoadFractions(const QString& currency)
{
    const QString kCodigoMoneda = QStringLiteral("CodigoMoneda");
    // Kept as a lambda so that the first test and the reload at the end use the same conditions.
    auto select = [&] { return SelectWhere({kCodigoMoneda}, 0, QStringLiteral("Valor"), currency, QStringLiteral("=")); };
    // The comparison is case-sensitive, so "eur" gets no standard rows.
    if (select() || currency != QStringLiteral("EUR")) return 0;

    struct Seed {
        const char* Codigo;
        const char* Valor;
    };
    static const Seed seeds[] = {
        {"1 CENT", "0.01"}, {"2 CENT", "0.02"},   {"5 CENT", "0.05"},     {"10 CENT", "0.10"},
        {"20 CENT", "0.20"}, {"50 CENT", "0.50"}, {"1 EURO", "1"},        {"2 EUROS", "2"},
        {"5 EUROS", "5"},   {"10 EUROS", "10"},   {"20 EUROS", "20"},     {"50 EUROS", "50"},
        {"100 EUROS", "100"}, {"200 EUROS", "200"}, {"500 EUROS", "500"},
    };
    std::unique_ptr<TdcMonedas> monedas(CreateDataComponent<TdcMonedas>(nullptr, Connection()));
    // The currency comes first, so that the new fractions do not refer to a missing one.
    monedas->EnsureEuro();
    int written = 0;
    DisableControls();
    // Re-enables the controls when the function is left, even if writing a row throws.
    struct Enable {
        TkxDataComponent* dc;
        ~Enable() { dc->EnableControls(); }
    } enable{this};
    for (const Seed& s : seeds) {
        Append();
        FieldByName(kCodigoMoneda)->SetAsString(QStringLiteral("EUR"));
        FieldByName(QStringLiteral("CodigoFraccion"))->SetAsString(QString::fromLatin1(s.Codigo));
        // As with the withholding seeds, the parsed amount is used without a test, so each Valor
        // must remain a valid number.
        FieldByName(QStringLiteral("Valor"))->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(s.Valor)));
        Post();
        ++written;
    }
    // Selects again, so that the component ends on the rows of the currency just as if they had
    // been there from the start. The controls are still disabled at this point; they are enabled
    // as the function returns. A full load returns 15.
    select();
    return written;
}

void TdcMonedasCotizaciones::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("MonedasCotizaciones"));
}

void TdcMonedasCotizaciones::DefineFields()
{
    SetCaption(QStringLiteral("Monedas Cotizaciones"));
    // One rate per currency and day: a typed date keeps no time.
    Decorate<TkxDateTimeField>("Fecha", QStringLiteral("Fecha"))->GetAnnex()->DateOnly = true;
    TkxStringField* moneda = Decorate<TkxStringField>("Moneda", QStringLiteral("Moneda"));
    // Currencies are picked from TluMonedas, which is built over TdcMonedas.
    moneda->GetAnnex()->LookupListClass = LookUpListClassOf<TluMonedas>();
    moneda->GetAnnex()->NullIfBlank = true;
    Decorate<TkxFloatField>("Cotizacion", QStringLiteral("Cotización"));
}

void TdcMonedasCotizaciones::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // Midnight of the current day, in line with the DateOnly setting of this field.
    FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// ------------------------------------------------------------ lookup lists

namespace {

// Gives a lookup list the function that creates its data component. The component type is fixed
// when compiling, while the owner object and the connection arrive with each call.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory Factory()
{
    return [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<DC>(o, connection);
    };
}

} // namespace

// Reads its rows through a TdcTiposIVA made by the factory; the lists below follow the same
// pattern with their own component, fields and module name.
TluTiposIVA::TluTiposIVA(QObject* owner)
    : TkxDataComponentLookUpList(owner, Factory<TdcTiposIVA>(), QStringLiteral("Nombre"), QStringLiteral("Nombre;IVA"),
                                 QStringLiteral("Nombre"))
{
    SetModuleName(QStringLiteral("TqzGN009"));
}

TluTiposIRPF::TluTiposIRPF(QObject* owner)
    : TkxDataComponentLookUpList(owner, Factory<TdcTiposIRPF>(), QStringLiteral("Codigo"),
                                 QStringLiteral("Codigo;Descripcion;PorcIRPF"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN053"));
}

TluGruposContablesNegocio::TluGruposContablesNegocio(QObject* owner)
    : TkxDataComponentLookUpList(owner, Factory<TdcGruposContablesNegocio>(), QStringLiteral("Codigo"),
                                 QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN008"));
}

TluGruposContablesProductos::TluGruposContablesProductos(QObject* owner)
    : TkxDataComponentLookUpList(owner, Factory<TdcGruposContablesProductos>(), QStringLiteral("Codigo"),
                                 QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN030"));
}

// Offers the symbol beside the code, where the group lists offer the description.
TluMonedas::TluMonedas(QObject* owner)
    : TkxDataComponentLookUpList(owner, Factory<TdcMonedas>(), QStringLiteral("Codigo"), QStringLiteral("Codigo;Simbolo"),
                                 QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN012"));
}

// Registers the data components by type and the lookup lists under a text name. A new class in
// this file needs its line here as well; the group accounts, fractions and rates have no list of
// their own.
void RegisterAuxiliares()
{
    RegisterDataComponentClass<TdcTiposIVA>();
    RegisterDataComponentClass<TdcTiposIRPF>();
    RegisterDataComponentClass<TdcGruposContablesNegocio>();
    RegisterDataComponentClass<TdcGruposContablesProductos>();
    RegisterDataComponentClass<TdcGruposContablesCtas>();
    RegisterDataComponentClass<TdcMonedas>();
    RegisterDataComponentClass<TdcMonedasFracciones>();
    RegisterDataComponentClass<TdcMonedasCotizaciones>();
    // The text is the name the list is registered under, so keep it equal to the class name when
    // renaming.
    RegisterLookUpListClass(QStringLiteral("TluTiposIVA"), LookUpListClassOf<TluTiposIVA>());
    RegisterLookUpListClass(QStringLiteral("TluTiposIRPF"), LookUpListClassOf<TluTiposIRPF>());
    RegisterLookUpListClass(QStringLiteral("TluGruposContablesNegocio"), LookUpListClassOf<TluGruposContablesNegocio>());
    RegisterLookUpListClass(QStringLiteral("TluGruposContablesProductos"), LookUpListClassOf<TluGruposContablesProductos>());
    RegisterLookUpListClass(QStringLiteral("TluMonedas"), LookUpListClassOf<TluMonedas>());
}

} // namespace masters
