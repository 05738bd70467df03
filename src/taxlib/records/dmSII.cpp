/*
 * Builds the fields of the SII record sets from static tables and gives the operations that find,
 * total, classify and check their records. The DefineFields overrides add the common fields first
 * and then those of the record kind; the other methods reach them by name. The getters read the
 * current record, so a caller places the cursor first, for instance with a Locate method. Those go
 * through LocateWhere, which stops on the match, while ClearSIIFields and the duplicate check go
 * through ForEachRecord, which ends on the first record. The methods that write the invoice class
 * post nothing: the record stays in edit until the caller posts it.
 */
#include "taxlib/records/dmSII.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

#include <QHash>

#include <cstring>
#include <span>
#include <vector>

namespace taxlib {

namespace {

const QString kDuplicada = QStringLiteral("Factura Duplicada en remesa de envio: ");
// Joins the parts of a duplicate key: no text of a record holds it (the
// dataset refuses texts with a NUL character).
const QChar kKeySeparator = QChar(0);

// One field of a layout: name, size for texts (0 for the other kinds),
// display label and width (0: none set).
enum class Kind { Integer, Smallint, Largeint, String, BCD, Date, DateTime };
// An empty label or a width of 0 leaves that property unset, as for Regimen, which has neither.
// Names are read as Latin-1 but labels as UTF-8, so accented letters belong only in the labels.
struct FieldDef {
    const char* name;
    Kind kind;
    int size;
    const char* label;
    int width;
};

// Fields that TdmSII::DefineFields gives to the record sets. The order of the rows is the order in
// which the fields are added.
const FieldDef kSII[] = {
    {"SII_EstadoRegistro", Kind::Integer, 0, "Est. Reg.", 5},
    {"SII_CSV", Kind::String, 38, "CSV", 8},
    {"SII_CodigoError", Kind::Largeint, 0, "Cód. Error", 5},
    {"SII_DescripcionError", Kind::String, 500, "Desc. Error", 10},
    {"PeriodoEjercicio", Kind::Integer, 0, "Ejercicio", 4},
    {"PeriodoMes", Kind::Integer, 0, "Mes", 2},
    {"ContraParteNIF", Kind::String, 9, "NIF", 9},
    {"ContraParteNombre", Kind::String, 120, "Nombre", 20},
    {"ContraPartePais", Kind::String, 2, "País", 0},
    {"ContraParteTipoID", Kind::String, 2, "Tipo ID", 0},
    {"ContraParteOtroID", Kind::String, 20, "Otro ID", 9},
    {"ImporteTotal", Kind::BCD, 0, "Importe Total", 0},
    {"SII_TimestampPresentacion", Kind::DateTime, 0, "TS Presen.", 10},
    {"SII_TimestampUltimaModificacion", Kind::DateTime, 0, "TS Últ. Mod.", 10},
    {"SII_EstadoRegistroSII", Kind::Smallint, 0, "Estado SII", 8},
    {"ClaveOrigen", Kind::String, 25, "Clave Origen", 5},
    {"RecepcionConfirmada", Kind::Smallint, 0, "Recepcion Confirmada", 5},
};

// Invoice fields added before the VAT slots; kFrasTail holds those added after them.
const FieldDef kFrasHead[] = {
    {"ClaseFactura", Kind::String, 30, "C. Fra", 10},
    {"NumFra", Kind::String, 60, "Nº Fra.", 10},
    {"FechaExpedicion", Kind::Date, 0, "F. Expedición", 10},
    {"SII_EstadoCuadre", Kind::Integer, 0, "E. Cuadre", 5},
    {"TipoFra", Kind::String, 10, "T. Fra.", 5},
    {"TipoAplicacionIVA", Kind::Smallint, 0, "Tipo Aplicación IVA", 5},
    {"TipoNoExenta", Kind::String, 2, "T. No Exenta", 0},
    {"Regimen", Kind::String, 2, "", 0},
    {"CausaExencion", Kind::String, 2, "C. Exención", 0},
    {"DescripcionOperacion", Kind::String, 500, "Desc. Operación", 30},
};

const FieldDef kFrasTail[] = {
    {"CuotaDeducible", Kind::BCD, 0, "Cuota Deducible", 0},
    {"NumFraResumenFin", Kind::String, 60, "Nº Fra. Fin", 5},
    {"FechaRegContable_Operacion", Kind::Date, 0, "F. Reg. Contab. / F. Operac.", 10},
    {"TipoRectificativa", Kind::String, 1, "T. Rectificativa", 0},
    {"BaseRectificada", Kind::BCD, 0, "Base Rectif.", 0},
    {"CuotaRectificada", Kind::BCD, 0, "Cuota Rectif.", 0},
};

// What a payment or collection adds to the common fields. NumFra and FechaExpedicion have the
// names used in the invoice tables, so the locators of both kinds test the same names.
const FieldDef kPagosCobros[] = {
    {"NumFra", Kind::String, 60, "Nº Fra.", 10},
    {"FechaExpedicion", Kind::Date, 0, "F. Expedición", 10},
    {"Fecha", Kind::Date, 0, "Fecha", 10},
    {"TipoMedio", Kind::String, 2, "Tipo Medio", 2},
    {"CuentaOMedio", Kind::String, 34, "Cuenta / Medio", 10},
};

// Parts of one goods slot; the row below holds those of a services slot. With slots 1 to 4 they
// give 5 x 4 + 3 x 4 = 32 fields. A part added here gets its fields, its cached names and its
// place in the empty-slot test, but GetSumaBases and GetSumaCuotas name their parts themselves.
const char* const kGoodsParts[] = {"Base", "Tipo", "Cuota", "TipoRE", "CuotaRE"};
const char* const kServiceParts[] = {"BaseServicios", "TipoServicios", "CuotaServicios"};

QString SlotField(const char* part, int n) { return SlotFieldName(part, n); }

// The four ready names of one part; slot n is at index n - 1.
struct TSlotNames {
    const char* part;
    QString names[4];
};

} // namespace

// Looks the name up in a table filled at the first call. The part is compared by its text, not its
// pointer, so a literal from elsewhere matches too: ("Cuota", 3) finds the entry "Cuota" and
// returns names[2], "Cuota3". A part outside the two lists, or n outside 1 to 4, gets a newly
// built string with no range error.
QString SlotFieldName(const char* part, int n)
{
    static const std::vector<TSlotNames> names = [] {
        std::vector<TSlotNames> out;
        for (const auto& parts : {std::span<const char* const>(kGoodsParts), std::span<const char* const>(kServiceParts)})
            for (const char* p : parts) {
                TSlotNames s{p, {}};
                for (int i = 0; i < 4; ++i) s.names[i] = QString::fromLatin1(p) + QString::number(i + 1);
                out.push_back(std::move(s));
            }
        return out;
    }();
    if (n >= 1 && n <= 4)
        for (const TSlotNames& s : names)
            if (std::strcmp(s.part, part) == 0) return s.names[n - 1];
    return QString::fromLatin1(part) + QString::number(n);
}

namespace {

// Indexed by the enumeration value, so the order must follow TClaseFacturaEmitida exactly; a class
// added there needs its name at the same position here.
const char* const kEmitidaNames[] = {"cfeDesconocida", "cfeComun", "cfeExportacion", "cfeIntracomunitaria",
                                     "cfeInversionSujetoPasivo", "cfeAgenciasViaje", "cfeExenta", "cfeCriterioCaja"};
// Same rule, for TClaseFacturaRecibida.
const char* const kRecibidaNames[] = {"cfrDesconocida", "cfrComun", "cfrImportacionAduana", "cfrIntracomunitaria",
                                      "cfrInversionSujetoPasivo", "cfrImportacionProveedor", "cfrAgenciasViaje",
                                      "cfrCriterioCaja"};

// Walks every record from the first with the controls disabled, and
// leaves the cursor on the first record, also after an error.
void ForEachRecord(TDataSet* ds, const std::function<void()>& step)
{
    ds->DisableControls();
    // The controls must be enabled again on both ways out, or the dataset would stay disabled
    // after an error. The cursor goes back to the first record before that, so the controls don't
    // follow the move.
    try {
        // The step works on the current record and must leave the cursor on it, because Next goes
        // on from there.
        for (ds->First(); !ds->Eof(); ds->Next()) step();
        ds->First();
    } catch (...) {
        ds->First();
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

} // namespace

QString ClaseFacturaEmitidaName(TClaseFacturaEmitida value)
{
    // The value must be one of the enumerators, since it is used as the index without a test.
    return QString::fromLatin1(kEmitidaNames[value]);
}

QString ClaseFacturaRecibidaName(TClaseFacturaRecibida value)
{
    return QString::fromLatin1(kRecibidaNames[value]);
}

// --- TdmSII

namespace {

// Creates one field for each row through make, then sets the label and the width where the row has
// them. The make function must return a field for each row, as its result is used at once.
void AddFields(TkxClientDataSet* cds, const FieldDef* defs, size_t count, TField* (*make)(TkxClientDataSet*, const FieldDef&))
{
    for (size_t i = 0; i < count; ++i) {
        TField* f = make(cds, defs[i]);
        if (*defs[i].label) f->SetDisplayLabel(QString::fromUtf8(defs[i].label));
        if (defs[i].width > 0) f->SetDisplayWidth(defs[i].width);
    }
}

// Maps a row's kind to the dataset call that adds such a field; only String uses the size.
TField* MakeField(TkxClientDataSet* cds, const FieldDef& def)
{
    const QString name = QString::fromLatin1(def.name);
    switch (def.kind) {
    case Kind::Integer: return cds->AddIntegerField(name);
    case Kind::Smallint: return cds->AddSmallintField(name);
    case Kind::Largeint: return cds->AddLargeintField(name);
    case Kind::String: return cds->AddStringField(name, def.size);
    case Kind::BCD: return cds->AddBCDField(name);
    case Kind::Date: return cds->AddDateField(name);
    case Kind::DateTime: return cds->AddDateTimeField(name);
    }
    // Reached only with a value outside Kind. A new kind needs its case above, because AddFields
    // uses the returned pointer without testing it.
    return nullptr;
}

// Takes the row count from the array type, so a table can grow without a count to keep in step.
template <size_t N>
void AddFields(TkxClientDataSet* cds, const FieldDef (&defs)[N])
{
    AddFields(cds, defs, N, &MakeField);
}

} // namespace

void TdmSII::DefineFields()
{
    AddFields(this, kSII);
}

TField* TdmSII::Field(const QString& name) const
{
    return DataSet()->FieldByName(name);
}

void TdmSII::OpenEmpty()
{
    TDataSet* ds = DataSet();
    ds->Close();
    ds->Open();
}

QString TdmSII::Text(const QString& field) const
{
    return Field(field)->AsString();
}

bool TdmSII::SameText(const QString& field, const QString& value) const
{
    // Ignores case but not spaces: "a-1" matches "A-1", while "A-1 " does not. An empty value
    // matches a field without text.
    return Text(field).compare(value, Qt::CaseInsensitive) == 0;
}

// Compares the day only, ignoring a time of day in the field. A null field and an invalid date
// count as equal; when just one of them is missing the result is false. A search with an invalid
// date therefore finds records without a date.
bool TdmSII::SameDate(const QString& field, const QDate& value) const
{
    const TField* f = Field(field);
    if (f->IsNull() || !value.isValid()) return f->IsNull() && !value.isValid();
    return f->AsDateTime().date() == value;
}

QString TdmSII::ClaveText() const
{
    return QStringLiteral(" {Clave:") + Field(QStringLiteral("ClaveOrigen"))->DisplayText() + u'}';
}

// Shared by the Locate methods. Each search begins at the first record, not at the cursor, so
// repeating it with the same values and unchanged data stops at the same record again. The test
// reads the current record and must not move the cursor.
bool TdmSII::LocateWhere(const std::function<bool()>& test)
{
    TDataSet* ds = DataSet();
    ds->CheckBrowseMode();
    // Kept to go back to when nothing matches; the loop leaves the cursor at the end.
    const int start = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (test()) return true;
    // Only a positive number is a place to return to.
    if (start > 0) ds->SetRecNo(start);
    return false;
}

void TdmSII::ClearSIIFields()
{
    // A field added to the agency's answer must be listed here too, or the old answer would
    // survive the clearing.
    static const char* const answerFields[] = {"RecepcionConfirmada", "SII_EstadoRegistro", "SII_CSV",
                                               "SII_CodigoError", "SII_DescripcionError", "SII_TimestampPresentacion",
                                               "SII_TimestampUltimaModificacion", "SII_EstadoRegistroSII"};
    TDataSet* ds = DataSet();
    // The fields are looked up once, before the walk, instead of by name in each record.
    QList<TField*> fields;
    for (const char* name : answerFields) fields.append(Field(QString::fromLatin1(name)));
    ForEachRecord(ds, [&] {
        // Each record is edited and posted on its own, so an error halfway leaves the earlier ones
        // already cleared.
        ds->Edit();
        for (TField* f : fields) f->Clear();
        ds->Post();
    });
}

bool TdmSII::LocateByNIF(const QString& value)
{
    return LocateWhere([&] { return SameText(QStringLiteral("ContraParteNIF"), value); });
}

bool TdmSII::LocateByOtroID(const QString& pais, const QString& id, const QString& tipoID)
{
    return LocateWhere([&] {
        return SameText(QStringLiteral("ContraPartePais"), pais) && SameText(QStringLiteral("ContraParteTipoID"), tipoID) &&
               SameText(QStringLiteral("ContraParteOtroID"), id);
    });
}

// The NIF itself is not looked at: a record with no NIF, no country and no other id also counts as
// national.
bool TdmSII::EsNacional() const
{
    return Text(QStringLiteral("ContraParteOtroID")).isEmpty() && Text(QStringLiteral("ContraPartePais")).isEmpty();
}

bool TdmSII::DesglosarOperacion() const
{
    // The three tests are alternatives. NIF "N123" or "n123" is enough without a country, and so
    // is country "FR" with an empty NIF.
    return Text(QStringLiteral("ContraParteNIF")).startsWith(u'N', Qt::CaseInsensitive) ||
           !Text(QStringLiteral("ContraParteOtroID")).isEmpty() || !Text(QStringLiteral("ContraPartePais")).isEmpty();
}

bool TdmSII::TieneNIF_O_OtroID_EnContraparte() const
{
    // A country alone does not identify the counterpart, so it is not tested.
    return !Text(QStringLiteral("ContraParteNIF")).isEmpty() || !Text(QStringLiteral("ContraParteOtroID")).isEmpty();
}

EstadoRegistroType TdmSII::GetEstadoRegistro() const
{
    // The stored number is cast as it stands, so the field must already hold one of the
    // EstadoRegistroType values.
    return static_cast<EstadoRegistroType>(Field(QStringLiteral("SII_EstadoRegistro"))->AsInteger());
}

// The stored numbers are one below the enumeration, where 0 is ssehVacio: a stored 0 gives
// ssehAceptada, which is 1. Hence a switch and not a cast, with null tested first so that "no
// state" is not taken for 0.
TSII_EstadoHacienda TdmSII::GetEstadoHacienda() const
{
    const TField* f = Field(QStringLiteral("SII_EstadoRegistroSII"));
    if (f->IsNull()) return ssehVacio;
    switch (f->AsInteger()) {
    case 0: return ssehAceptada;
    case 1: return ssehAceptadaConErrores;
    case 2: return ssehAnulada;
    default: break;
    }
    throw EkxException(f->DisplayLabel() + QStringLiteral("= \"") + f->DisplayText() +
                       QStringLiteral("\": Valor no previsto"));
}

// --- TdmFrasSII

void TdmFrasSII::DefineFields()
{
    // The common fields come first, then the head, the goods slots, the services slots and the
    // tail.
    TdmSII::DefineFields();
    AddFields(this, kFrasHead);
    // The slot number is the outer loop, so the parts of a slot stay together: Base1, Tipo1,
    // Cuota1, TipoRE1, CuotaRE1, then Base2.
    for (int n = 1; n <= 4; ++n)
        for (const char* part : kGoodsParts) AddBCDField(SlotField(part, n));
    for (int n = 1; n <= 4; ++n)
        for (const char* part : kServiceParts) AddBCDField(SlotField(part, n));
    AddFields(this, kFrasTail);
}

// A slot is empty only when all its parts are null. A stored 0 counts as content, so a slot with
// Base 100 and Tipo 0 is in use, and so is one holding nothing but a Cuota of 0.
bool TdmFrasSII::BaseEntregaIsEmpty(int numeroBase) const
{
    if (numeroBase < 1 || numeroBase > 4)
        throw EkxException(QStringLiteral("Solo se permiten 4 bases") + Field(QStringLiteral("NumFra"))->DisplayText() +
                           QStringLiteral(" (") + Field(QStringLiteral("ContraParteNombre"))->DisplayText() + u')');
    for (const char* part : kGoodsParts)
        if (!Field(SlotField(part, numeroBase))->IsNull()) return false;
    return true;
}

// Same rule as for goods, over the three parts of a services slot.
bool TdmFrasSII::BaseServiciosIsEmpty(int numeroBase) const
{
    if (numeroBase < 1 || numeroBase > 4)
        throw EkxException(QStringLiteral("Solo se permiten 4 bases") + Field(QStringLiteral("NumFra"))->DisplayText() +
                           QStringLiteral(" (") + Field(QStringLiteral("ContraParteNombre"))->DisplayText() + u')');
    for (const char* part : kServiceParts)
        if (!Field(SlotField(part, numeroBase))->IsNull()) return false;
    return true;
}

// Counts used slots wherever they are: with slots 1 and 3 filled the result is 2, so it must not
// be taken as the number of the last used slot.
int TdmFrasSII::CalcularBasesEntrega() const
{
    int count = 0;
    for (int n = 1; n <= 4; ++n)
        if (!BaseEntregaIsEmpty(n)) ++count;
    return count;
}

int TdmFrasSII::CalcularBasesServicios() const
{
    int count = 0;
    for (int n = 1; n <= 4; ++n)
        if (!BaseServiciosIsEmpty(n)) ++count;
    return count;
}

int TdmFrasSII::CalcularBases() const
{
    // Goods and services are counted apart, so a number used in both counts twice; the result runs
    // from 0 to 8.
    return CalcularBasesEntrega() + CalcularBasesServicios();
}

// Adds the goods and services bases of the four slots: Base1 100, Base2 40 and BaseServicios1 50
// give 190 when the others are 0.
Money TdmFrasSII::GetSumaBases() const
{
    Money sum;
    for (int n = 1; n <= 4; ++n) {
        sum += Field(SlotField("Base", n))->AsCurrency();
        sum += Field(SlotField("BaseServicios", n))->AsCurrency();
    }
    return sum;
}

// CuotaRE is added to the goods tax, and services have no such part: Cuota1 21, CuotaRE1 5.20 and
// CuotaServicios1 10 give 36.20 when the others are 0. CuotaDeducible and CuotaRectificada stay
// out of the sum.
Money TdmFrasSII::GetSumaCuotas() const
{
    Money sum;
    for (int n = 1; n <= 4; ++n) {
        sum += Field(SlotField("Cuota", n))->AsCurrency();
        sum += Field(SlotField("CuotaRE", n))->AsCurrency();
        sum += Field(SlotField("CuotaServicios", n))->AsCurrency();
    }
    return sum;
}

TEstadoCuadre TdmFrasSII::GetEstadoCuadre() const
{
    const TField* f = Field(QStringLiteral("SII_EstadoCuadre"));
    if (f->IsNull()) return ecVacio;
    const int v = f->AsInteger();
    // Only 1 to 5 are converted. Other numbers, such as 0 or 6, read as ecVacio like a null and
    // raise nothing, unlike GetEstadoHacienda.
    return v >= 1 && v <= 5 ? static_cast<TEstadoCuadre>(v) : ecVacio;
}

bool TdmFrasSII::LocateByFra(const QString& numero, const QString& fechaSII)
{
    return LocateByFra(numero, FromSIIFecha(fechaSII));
}

bool TdmFrasSII::LocateByFra(const QString& numero, const QDate& fechaFra)
{
    return LocateWhere(
        [&] { return SameText(QStringLiteral("NumFra"), numero) && SameDate(QStringLiteral("FechaExpedicion"), fechaFra); });
}

bool TdmFrasSII::LocateByNIFFra(const QString& nif, const QString& numero, const QString& fechaSII)
{
    // Converted once, before the walk, and not again for each record.
    const QDate fecha = FromSIIFecha(fechaSII);
    return LocateWhere([&] {
        return SameText(QStringLiteral("ContraParteNIF"), nif) && SameText(QStringLiteral("NumFra"), numero) &&
               SameDate(QStringLiteral("FechaExpedicion"), fecha);
    });
}

// Country, kind of id and id must all match together with the invoice. A field the record leaves
// empty matches only an empty argument.
bool TdmFrasSII::LocateByOtroIDFra(const QString& pais, const QString& id, const QString& numero,
                                   const QString& fechaSII, const QString& tipoID)
{
    const QDate fecha = FromSIIFecha(fechaSII);
    return LocateWhere([&] {
        return SameText(QStringLiteral("ContraPartePais"), pais) && SameText(QStringLiteral("ContraParteTipoID"), tipoID) &&
               SameText(QStringLiteral("ContraParteOtroID"), id) && SameText(QStringLiteral("NumFra"), numero) &&
               SameDate(QStringLiteral("FechaExpedicion"), fecha);
    });
}

namespace {

// What one class writes in the key fields; an empty text means the field is cleared. The row of
// cfeExportacion gives regimen 02, cause E2, no TipoNoExenta and TipoAplicacionIVA 1.
struct ClaseKeys {
    const char* regimen;
    const char* causa;
    const char* noExenta;
    int aplicacion;
};

// The keys written for each class of issued invoice, in enumeration order.
const ClaseKeys kEmitidaKeys[] = {
    {"", "", "", 0},     {"01", "", "S1", 0}, {"02", "E2", "", 1}, {"01", "E5", "", 1},
    {"01", "", "S2", 0}, {"05", "", "S1", 0}, {"01", "E6", "", 1}, {"07", "", "S1", 0},
};

} // namespace

// Writes the keys of the class and its name, in such a way that GetClaseFacturaEmitida reads the
// same class back from the keys alone. A change in kEmitidaKeys therefore needs the matching
// change in that getter.
void TdmFrasSII::SetClaseFacturaEmitida(TClaseFacturaEmitida value)
{
    TDataSet* ds = DataSet();
    // Edit is called only from Browse, so a record already being edited or inserted goes on as it
    // is. The caller posts it.
    if (ds->State() == TDataSetState::Browse) ds->Edit();
    const ClaseKeys& k = kEmitidaKeys[value];
    Field(QStringLiteral("ClaseFactura"))->Clear();
    // An empty key becomes a null field, so no key of the record's earlier class remains.
    auto set = [&](const char* field, const char* text) {
        TField* f = Field(QString::fromLatin1(field));
        if (*text) f->SetAsString(QString::fromLatin1(text));
        else f->Clear();
    };
    set("Regimen", k.regimen);
    set("CausaExencion", k.causa);
    set("TipoNoExenta", k.noExenta);
    Field(QStringLiteral("TipoAplicacionIVA"))->SetAsInteger(k.aplicacion);
    Field(QStringLiteral("ClaseFactura"))->SetAsString(ClaseFacturaEmitidaName(value));
}

// Clears the class fields and writes those of the new class. TipoAplicacionIVA and TipoFra are not
// touched; the second matters when the class is read back, because cfrImportacionAduana is
// recognised by it.
void TdmFrasSII::SetClaseFacturaRecibida(TClaseFacturaRecibida value)
{
    TDataSet* ds = DataSet();
    if (ds->State() == TDataSetState::Browse) ds->Edit();
    for (const char* name : {"ClaseFactura", "Regimen", "CausaExencion", "TipoNoExenta"})
        Field(QString::fromLatin1(name))->Clear();
    // Indexed by the enumeration value, so it follows the order of TClaseFacturaRecibida. Three
    // classes share 01: S2 in TipoNoExenta marks cfrInversionSujetoPasivo, and TipoFra F6 tells
    // cfrImportacionAduana from cfrComun.
    static const char* const regimen[] = {"", "01", "01", "09", "01", "13", "05", "07"};
    if (*regimen[value]) Field(QStringLiteral("Regimen"))->SetAsString(QString::fromLatin1(regimen[value]));
    if (value == cfrInversionSujetoPasivo) Field(QStringLiteral("TipoNoExenta"))->SetAsString(QStringLiteral("S2"));
    Field(QStringLiteral("ClaseFactura"))->SetAsString(ClaseFacturaRecibidaName(value));
}

// Works the class out from the four key fields and does not read the ClaseFactura column, which
// ActualizarCampoClaseFactura can set on its own. A combination that fits no test gives
// cfeDesconocida.
TClaseFacturaEmitida TdmFrasSII::GetClaseFacturaEmitida() const
{
    const QString regimen = Text(QStringLiteral("Regimen"));
    const QString causa = Text(QStringLiteral("CausaExencion"));
    const QString noExenta = Text(QStringLiteral("TipoNoExenta"));
    const int aplicacion = Field(QStringLiteral("TipoAplicacionIVA"))->AsInteger();
    const QString empty;
    if (regimen == u"01" && SameAnsiText(noExenta, QStringLiteral("S1")) && aplicacion == 0) return cfeComun;
    // The cause is not tested here, so regimen 02 with a cause other than the E2 the setter writes
    // is still an export.
    if (regimen == u"02" && SameAnsiText(noExenta, empty) && aplicacion == 1) return cfeExportacion;
    if (regimen == u"01" && SameAnsiText(causa, QStringLiteral("E5")) && SameAnsiText(noExenta, empty) && aplicacion == 1)
        return cfeIntracomunitaria;
    if (regimen == u"01" && SameAnsiText(noExenta, QStringLiteral("S2")) && aplicacion == 0) return cfeInversionSujetoPasivo;
    if (regimen == u"05" && SameAnsiText(noExenta, QStringLiteral("S1")) && aplicacion == 0) return cfeAgenciasViaje;
    // Covers causes other than E5, an empty one included, and not just the E6 the setter writes.
    // The explicit E5 test keeps this apart from cfeIntracomunitaria whatever the order of the two
    // lines.
    if (regimen == u"01" && !SameAnsiText(causa, QStringLiteral("E5")) && SameAnsiText(noExenta, empty) && aplicacion == 1)
        return cfeExenta;
    if (regimen == u"07" && SameAnsiText(noExenta, QStringLiteral("S1")) && aplicacion == 0) return cfeCriterioCaja;
    return cfeDesconocida;
}

TClaseFacturaRecibida TdmFrasSII::GetClaseFacturaRecibida() const
{
    const QString regimen = Text(QStringLiteral("Regimen"));
    const bool sinCausa = Text(QStringLiteral("CausaExencion")).isEmpty();
    const QString noExenta = Text(QStringLiteral("TipoNoExenta"));
    const bool sinNoExenta = noExenta.isEmpty();
    // No received class is written with an exemption cause, so a record that has one fits none of
    // them.
    if (!sinCausa) return cfrDesconocida;
    if (regimen == u"01" && sinNoExenta)
        return SameAnsiText(Text(QStringLiteral("TipoFra")), QStringLiteral("F6")) ? cfrImportacionAduana : cfrComun;
    if (regimen == u"13" && sinNoExenta) return cfrImportacionProveedor;
    if (regimen == u"09" && sinNoExenta) return cfrIntracomunitaria;
    if (regimen == u"01" && SameAnsiText(noExenta, QStringLiteral("S2"))) return cfrInversionSujetoPasivo;
    if (regimen == u"05" && sinNoExenta) return cfrAgenciasViaje;
    if (regimen == u"07" && sinNoExenta) return cfrCriterioCaja;
    return cfrDesconocida;
}

// Keeps the keys met so far and stops at the first one that comes again, in one pass over the
// records. Keys are compared exactly, case included. Both functions read the current record.
void TdmFrasSII::CheckDuplicateKeys(const std::function<QString()>& key, const std::function<QString()>& message)
{
    QHash<QString, int> seen;
    TDataSet* ds = DataSet();
    seen.reserve(ds->RecordCount());
    ForEachRecord(ds, [&] {
        const QString k = key();
        // The message is built before the exception leaves the step, while the cursor is still on
        // the repeated record; ForEachRecord then moves it to the first.
        if (seen.contains(k)) throw EkxException(kDuplicada + message());
        seen.insert(k, ds->RecNo());
    });
}

namespace {

// The day in year-month-day form, without the time or the user's date format, so equal days give
// equal keys. A null date gives an empty part, and two records without a date can therefore be
// duplicates.
QString DateKey(const TField* f)
{
    return f->IsNull() ? QString() : f->AsDateTime().date().toString(Qt::ISODate);
}

} // namespace

// --- TdmFrasEmitidasSII

void TdmFrasEmitidasSII::ActualizarCampoClaseFactura(TClaseFacturaEmitida value)
{
    TDataSet* ds = DataSet();
    if (ds->State() == TDataSetState::Browse) ds->Edit();
    // Writes the name only and leaves the key fields alone, unlike SetClaseFactura. ClaseFactura()
    // goes on answering from the keys.
    Field(QStringLiteral("ClaseFactura"))->SetAsString(ClaseFacturaEmitidaName(value));
}

QString TdmFrasEmitidasSII::GetCurrentFraID() const
{
    return u' ' + Field(QStringLiteral("NumFra"))->DisplayText() + QStringLiteral(" (") +
           Field(QStringLiteral("ContraParteNombre"))->DisplayText() + u')' + ClaveText();
}

void TdmFrasEmitidasSII::CheckForDuplicates()
{
    CheckDuplicateKeys(
        [this] {
            // The separator keeps the parts apart: without it, numbers "12" and "3" would give the
            // same key as "1" and "23".
            return Text(QStringLiteral("NumFra")) + kKeySeparator + Text(QStringLiteral("NumFraResumenFin")) +
                   kKeySeparator + DateKey(Field(QStringLiteral("FechaExpedicion")));
        },
        [this] {
            return Field(QStringLiteral("NumFra"))->DisplayText() + QStringLiteral(" (") +
                   Field(QStringLiteral("ContraParteNombre"))->DisplayText() + u')' + ClaveText();
        });
}

// --- TdmFrasRecibidaSII

void TdmFrasRecibidaSII::ActualizarCampoClaseFactura(TClaseFacturaRecibida value)
{
    TDataSet* ds = DataSet();
    if (ds->State() == TDataSetState::Browse) ds->Edit();
    // As for issued invoices, only the name changes and the keys stay.
    Field(QStringLiteral("ClaseFactura"))->SetAsString(ClaseFacturaRecibidaName(value));
}

QString TdmFrasRecibidaSII::GetCurrentFraID() const
{
    // A foreign counterpart is shown by country and other id, even if the record has a NIF as
    // well.
    const QString who = EsNacional() ? Field(QStringLiteral("ContraParteNIF"))->DisplayText()
                                     : Field(QStringLiteral("ContraPartePais"))->DisplayText() + QStringLiteral(" - ") +
                                           Field(QStringLiteral("ContraParteOtroID"))->DisplayText();
    return u' ' + who + QStringLiteral(" - ") + Field(QStringLiteral("NumFra"))->DisplayText() + QStringLiteral(" (") +
           Field(QStringLiteral("ContraParteNombre"))->DisplayText() + u')' + ClaveText();
}

void TdmFrasRecibidaSII::CheckForDuplicates()
{
    // The counterpart is part of the key because two suppliers can use the same invoice number.
    // The date is FechaRegContable_Operacion, where issued invoices use FechaExpedicion.
    CheckDuplicateKeys(
        [this] {
            QString k;
            for (const char* name : {"ContraParteNIF", "ContraPartePais", "ContraParteOtroID", "NumFra", "NumFraResumenFin"})
                k += Text(QString::fromLatin1(name)) + kKeySeparator;
            return k + DateKey(Field(QStringLiteral("FechaRegContable_Operacion")));
        },
        [this] { return GetCurrentFraID(); });
}

// --- TdmCobrosSII

QString TdmCobrosSII::GetDisplayID() const
{
    const QString nif = Text(QStringLiteral("ContraParteNIF"));
    const QString nombre = Text(QStringLiteral("ContraParteNombre"));
    // The NIF alone decides the form, not EsNacional: a record with both a NIF and a country is
    // shown by its NIF.
    const QString who = !nif.isEmpty() ? nif + QStringLiteral(" - ") + nombre
                                       : Text(QStringLiteral("ContraPartePais")) + QStringLiteral(" - ") +
                                             Text(QStringLiteral("ContraParteOtroID"));
    return who + QStringLiteral(" (") + nombre + u')';
}

// --- TdmPagosCobrosSII

void TdmPagosCobrosSII::DefineFields()
{
    TdmSII::DefineFields();
    AddFields(this, kPagosCobros);
}

// Null and 0 both mean pending. ClearSIIFields empties this field, so after it all the records can
// be found again by the invoice locators.
bool TdmPagosCobrosSII::NotConfirmed() const
{
    const TField* f = Field(QStringLiteral("RecepcionConfirmada"));
    return f->IsNull() || f->AsInteger() == 0;
}

// Several payments can belong to one invoice. Skipping the confirmed ones lets repeated searches
// advance: with two payments of invoice 7, the second is found once the first has 1 in
// RecepcionConfirmada.
bool TdmPagosCobrosSII::LocateByFra(const QString& numero, const QString& fechaSII)
{
    const QDate fecha = FromSIIFecha(fechaSII);
    return LocateWhere([&] {
        return NotConfirmed() && SameText(QStringLiteral("NumFra"), numero) &&
               SameDate(QStringLiteral("FechaExpedicion"), fecha);
    });
}

bool TdmPagosCobrosSII::LocateByNIFFra(const QString& nif, const QString& numero, const QString& fechaSII)
{
    const QDate fecha = FromSIIFecha(fechaSII);
    return LocateWhere([&] {
        return NotConfirmed() && SameText(QStringLiteral("ContraParteNIF"), nif) &&
               SameText(QStringLiteral("NumFra"), numero) && SameDate(QStringLiteral("FechaExpedicion"), fecha);
    });
}

bool TdmPagosCobrosSII::LocateByOtroIDFra(const QString& pais, const QString& id, const QString& numero,
                                          const QString& fechaSII, const QString& tipoID)
{
    const QDate fecha = FromSIIFecha(fechaSII);
    return LocateWhere([&] {
        return NotConfirmed() && SameText(QStringLiteral("ContraPartePais"), pais) &&
               SameText(QStringLiteral("ContraParteTipoID"), tipoID) && SameText(QStringLiteral("ContraParteOtroID"), id) &&
               SameText(QStringLiteral("NumFra"), numero) && SameDate(QStringLiteral("FechaExpedicion"), fecha);
    });
}

QString TdmPagosCobrosSII::GetCurrentFraID() const
{
    // Trimmed because a record without another id would otherwise begin with the joining space: an
    // empty id and "7" give "7". The single leading space is put back below.
    const QString head = (Field(QStringLiteral("ContraParteOtroID"))->DisplayText() + u' ' +
                          Field(QStringLiteral("NumFra"))->DisplayText())
                             .trimmed();
    return u' ' + head + QStringLiteral(" (") + Field(QStringLiteral("FechaExpedicion"))->DisplayText() + u')' +
           ClaveText();
}

} // namespace taxlib
