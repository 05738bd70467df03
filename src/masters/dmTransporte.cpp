/*
 * Defines the data components of the logistics tables and the drop-down lists that read them. Each
 * component names its table in GetParams and decorates its columns in DefineFields, with small
 * helpers giving the code columns common input rules. The lists hold no query of their own: each
 * hands its base class a factory for the matching component, the columns to use and the name of a
 * window. The tariffs add the search logic: first select a carrier's rows, then locate a postcode
 * among them. One registration call at the end makes components and lists known to the framework.
 */
#include "masters/dmTransporte.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/mastersSchema.h"

namespace masters {

namespace {

// A code: trimmed, first letter upper-cased, the characters a code refuses
// refused.
TkxStringField* TrCode(TkxDataComponent* dc, const char* name, const QString& label)
{
    TkxStringField* f = dc->Decorate<TkxStringField>(name, label);
    f->GetAnnex()->SetIsCode(true);
    return f;
}

// Editable only while the record is new.
TkxStringField* TrNewOnly(TkxStringField* f)
{
    // The same value that AplicarCampo sets for kSoloNuevo; 1 would make the field read-only
    // altogether.
    f->GetAnnex()->InputKind = 2;
    return f;
}

// The code and description of the simple code tables.
// The code is the table's key: never empty, even where no rule asks for it.
void TrDefineCodeTable(TkxDataComponent* dc, const QString& caption)
{
    dc->SetCaption(caption);
    // The helpers can be nested because each returns the field it has just changed: code rules
    // first, then new-only, then required.
    TrNewOnly(TrCode(dc, "Codigo", QStringLiteral("Código")))->SetRequired(true);
    dc->Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
}

// Gives a lookup list the means to build its component later. The lambda captures nothing, so
// owner and connection are whatever the caller passes at that moment.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory TrFactory()
{
    return [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<DC>(o, connection);
    };
}

// These names serve the lists, the order of SelectCarrier and the comparison in LocatePostcode
// alike, so a table read by a list here must have both a Codigo and a Descripcion column.
const QString kTrCodigo = QStringLiteral("Codigo");
const QString kTrCodigoDescripcion = QStringLiteral("Codigo;Descripcion");

} // namespace

// ------------------------------------------------------------ carriers

void TdcTransportistas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Transportistas"));
}

void TdcTransportistas::DefineFields()
{
    SetCaption(QStringLiteral("Transportistas"));
    TrNewOnly(TrCode(this, "Codigo", QStringLiteral("Código")))->SetRequired(true);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Nombre"), 30);
    Decorate<TkxStringField>("NIF", QStringLiteral("NIF"));
    Decorate<TkxStringField>("Direccion1", QStringLiteral("Direccion1"));
    Decorate<TkxStringField>("Direccion2", QStringLiteral("Direccion2"));
    Decorate<TkxStringField>("Poblacion", QStringLiteral("Poblacion"), 20);
    // The value is picked in a window, named here by its class, whereas the country below gets a
    // drop-down list.
    Decorate<TkxStringField>("CPostal", QStringLiteral("CPostal"))->GetAnnex()->LookupModule = QStringLiteral("TqzGN039B");
    // Province and country are optional codes: a blank entry becomes null instead of an empty
    // code.
    TrCode(this, "Estado", QStringLiteral("Provincia"))->GetAnnex()->NullIfBlank = true;
    TkxStringField* pais = TrCode(this, "Pais", QStringLiteral("Pais"));
    pais->GetAnnex()->NullIfBlank = true;
    pais->GetAnnex()->LookupListClass = LookUpListClassOf<TluPaises>();
    Decorate<TkxStringField>("Responsable", QStringLiteral("Responsable"), 20);
    Decorate<TkxStringField>("Telefono1", QStringLiteral("Telefono1"), 12);
    Decorate<TkxStringField>("Telefono2", QStringLiteral("Telefono2"), 12);
    Decorate<TkxStringField>("Fax", QStringLiteral("Fax"), 12);
    Decorate<TkxStringField>("EMail1", QStringLiteral("EMail1"));
    Decorate<TkxStringField>("Matricula", QStringLiteral("Matrícula"));
    Decorate<TkxStringField>("Comentario", QStringLiteral("Comentario"), 60);
    Decorate<TkxStringField>("PaginaWEB", QStringLiteral("Página Internet"), 30);
}

void TdcTransportistasTarifas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("TransportistasTarifas"));
}

void TdcTransportistasTarifas::DefineFields()
{
    SetCaption(QStringLiteral("Tarifas Transportistas"));
    // The carrier is fixed once the tariff exists, while the destination code below lacks the
    // new-only rule and can still be changed. Both are required, since together they say whom and
    // where the price is for.
    TrNewOnly(TrCode(this, "Transportista", QStringLiteral("Transportista")))->SetRequired(true);
    TrCode(this, "Codigo", QStringLiteral("Código"))->SetRequired(true);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
    auto* precio = Decorate<TkxFloatField>(QStringLiteral("Precio"), QStringLiteral("Precio"));
    precio->SetRequired(true);
    Decorate<TkxStringField>("Comentario", QStringLiteral("Comentario"), 30);
}

// Filters on the Transportista column with an explicit "=" operator and sorts by Codigo. Call it
// before LocatePostcode, which searches only the rows this data set currently holds.
bool TdcTransportistasTarifas::SelectCarrier(const QString& carrier)
{
    return SelectWhere({QStringLiteral("Transportista")}, 0, kTrCodigo, Variant(carrier), Variant(QStringLiteral("=")));
}

bool TdcTransportistasTarifas::LocatePostcode(const QString& postcode)
{
    // With a closed or empty data set there is no row to read or return to, so the answer is false
    // and nothing moves.
    if (!GetActive() || IsEmpty()) return false;
    // For "28013" the code sought is "28". A postcode shorter than two characters is used whole,
    // so "8" looks for a tariff coded "8".
    const QString code = postcode.left(2);
    // Compared here, not by the database: the match is exact, letter case
    // included, on either backend.
    TDataSet* ds = DataSet();
    TField* field = FieldByName(kTrCodigo);
    // The scan below moves the current row, so its code is noted first to find the way back when
    // nothing matches.
    const QString before = field->AsString();
    // Keeps attached controls from following every step of the scan. Both outcomes run on to the
    // matching EnableControls, because the loops leave with break and not with return.
    ds->DisableControls();
    bool found = false;
    // The field object reads whichever row is current, so it is fetched once and compared after
    // each move. Leaving at the first match keeps the cursor on the wanted tariff.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (field->AsString() == code) {
            found = true;
            break;
        }
    // Goes back by code, not by position, and so expects the rows of a single carrier, as
    // SelectCarrier leaves them, where one code stands for one tariff.
    if (!found)
        for (ds->First(); !ds->Eof(); ds->Next())
            if (field->AsString() == before) break;
    ds->EnableControls();
    return found;
}

// ------------------------------------------------------------ simple code tables

void TdcRutas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Rutas"));
}

void TdcRutas::DefineFields()
{
    TrDefineCodeTable(this, QStringLiteral("Rutas"));
}

void TdcZonas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Zonas"));
}

void TdcZonas::DefineFields()
{
    TrDefineCodeTable(this, QStringLiteral("Zonas"));
}

void TdcPortes::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Portes"));
}

void TdcPortes::DefineFields()
{
    TrDefineCodeTable(this, QStringLiteral("Portes"));
    // Added after the shared columns, so freight terms have code, description and this longer
    // remark.
    Decorate<TkxStringField>("Comentario", QStringLiteral("Comentario"), 50);
}

void TdcUnidadesMedida::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("UnidadesMedida"));
}

void TdcUnidadesMedida::DefineFields()
{
    TrDefineCodeTable(this, QStringLiteral("Unidades Medida"));
}

void TdcPalets::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Palets"));
}

// Does not use TrDefineCodeTable: the pallet code is required, but it gets neither the code input
// rules nor the new-only restriction, so it stays editable on existing records.
void TdcPalets::DefineFields()
{
    SetCaption(QStringLiteral("Palets"));
    Decorate<TkxStringField>("Codigo", QStringLiteral("Código"))->SetRequired(true);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"));
    // The bar code is optional, and a pallet without one holds null instead of an empty text.
    Decorate<TkxStringField>("CodigoBarras", QStringLiteral("Código Barras"))->GetAnnex()->NullIfBlank = true;
}

// ------------------------------------------------------------ lookup lists

TluTransportistas::TluTransportistas(QObject* owner)
    : TkxDataComponentLookUpList(owner, TrFactory<TdcTransportistas>(), kTrCodigo, kTrCodigoDescripcion, kTrCodigo)
{
    SetModuleName(QStringLiteral("TqzGN002"));
}

TluRutas::TluRutas(QObject* owner)
    : TkxDataComponentLookUpList(owner, TrFactory<TdcRutas>(), kTrCodigo, kTrCodigoDescripcion, kTrCodigo)
{
    SetModuleName(QStringLiteral("TqzGN034"));
}

TluZonas::TluZonas(QObject* owner)
    : TkxDataComponentLookUpList(owner, TrFactory<TdcZonas>(), kTrCodigo, kTrCodigoDescripcion, kTrCodigo)
{
    SetModuleName(QStringLiteral("TqzGN016"));
}

TluPortes::TluPortes(QObject* owner)
    : TkxDataComponentLookUpList(owner, TrFactory<TdcPortes>(), kTrCodigo, kTrCodigoDescripcion, kTrCodigo)
{
    SetModuleName(QStringLiteral("TqzGN037"));
}

TluUnidadesMedida::TluUnidadesMedida(QObject* owner)
    : TkxDataComponentLookUpList(owner, TrFactory<TdcUnidadesMedida>(), kTrCodigo, kTrCodigoDescripcion, kTrCodigo)
{
    SetModuleName(QStringLiteral("TqzGN003"));
}

TluPalets::TluPalets(QObject* owner)
    : TkxDataComponentLookUpList(owner, TrFactory<TdcPalets>(), kTrCodigo, kTrCodigoDescripcion, kTrCodigo)
{
    SetModuleName(QStringLiteral("TqzGN051"));
}

// The connection has to be set before the base class prepares the list, so that it finds one
// already in place. A connection assigned earlier by the caller is kept.
void TluPalets::InitList()
{
    if (!Connection()) SetConnection(MainConnection());
    TkxDataComponentLookUpList::InitList();
}

// Run this before anything asks for these classes by name, as AplicarCampo does for the drop-down
// list of a field.
void RegisterTransporte()
{
    RegisterDataComponentClass<TdcTransportistas>();
    RegisterDataComponentClass<TdcTransportistasTarifas>();
    RegisterDataComponentClass<TdcRutas>();
    RegisterDataComponentClass<TdcZonas>();
    RegisterDataComponentClass<TdcPortes>();
    RegisterDataComponentClass<TdcUnidadesMedida>();
    RegisterDataComponentClass<TdcPalets>();
    // The text is the key a field table writes in its lookup column, so renaming a list class
    // means changing this string and those tables together.
    RegisterLookUpListClass(QStringLiteral("TluTransportistas"), LookUpListClassOf<TluTransportistas>());
    RegisterLookUpListClass(QStringLiteral("TluRutas"), LookUpListClassOf<TluRutas>());
    RegisterLookUpListClass(QStringLiteral("TluZonas"), LookUpListClassOf<TluZonas>());
    RegisterLookUpListClass(QStringLiteral("TluPortes"), LookUpListClassOf<TluPortes>());
    RegisterLookUpListClass(QStringLiteral("TluUnidadesMedida"), LookUpListClassOf<TluUnidadesMedida>());
    RegisterLookUpListClass(QStringLiteral("TluPalets"), LookUpListClassOf<TluPalets>());
}

} // namespace masters
