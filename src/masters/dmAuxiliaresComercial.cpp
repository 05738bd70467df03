/*
 * Defines the small commercial masters (tariffs, centres, classification tables, order periods,
 * activities, employees and EDI parties) and the drop-down lists that offer their keys. Each
 * component names its table in GetParams and labels and restricts its fields in DefineFields, with
 * helpers for the field shapes that repeat. Most lists just wrap a component made by MakerOf.
 * TluTarifas runs a query of its own instead, to add two fixed entries, and TluTablasClasificacion
 * narrows its component to one classification table.
 */
#include "masters/dmAuxiliaresComercial.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/mastersContributions.h"
#include "masters/mastersSchema.h"

namespace masters {

namespace {

const QString kFieldCodigo = QStringLiteral("Codigo");
const QString kFieldDescripcion = QStringLiteral("Descripcion");
const QString kShownCodigoDescripcion = QStringLiteral("Codigo;Descripcion");

// Labels a text field and marks it as a code. It returns the field so that callers can chain the
// further settings, such as SetRequired or a lookup list.
TkxStringField* CodeLabelled(TkxDataComponent* dc, const char* name, const QString& label)
{
    TkxStringField* f = dc->Decorate<TkxStringField>(name, label);
    f->GetAnnex()->SetIsCode(true);
    return f;
}

// "Código", a code typed only while the row is new.
void NewOnlyCodigo(TkxDataComponent* dc)
{
    CodeLabelled(dc, "Codigo", QStringLiteral("Código"))->GetAnnex()->InputKind = 2;
}

// Builds the factory a list uses to make its component, one per component class. The lambda
// captures nothing, so the factory holds no state, and its stated return type turns each class
// into the common base pointer.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory MakerOf()
{
    return [](QObject* o, TkxConnection* connection) -> TkxDataComponent* { return CreateDataComponent<DC>(o, connection); };
}

// Code, description and EAN of an EDI party.
void DefineEDIPartyFields(TkxDataComponent* dc, const QString& caption)
{
    // Serves both CentralesCompra and PuntosOperacionales, so a change here reaches the two
    // screens.
    dc->SetCaption(caption);
    CodeLabelled(dc, "Codigo", QStringLiteral("Código"))->SetRequired(true);
    dc->Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
    TkxStringField* ean = dc->Decorate<TkxStringField>("EAN", QStringLiteral("EAN"), 13);
    ean->SetRequired(true);
    // Typed EANs go through SetEANText instead of straight into the field, which is how the blank
    // and check-digit cases are handled.
    ean->OnSetText = &SetEANText;
}

} // namespace

// Takes the text typed into an EAN field. A blank text clears the field and skips the EAN check,
// so emptying it gives no warning about a wrong value.
void SetEANText(TField* field, const QString& typed)
{
    if (typed.trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    // A wrong EAN is put to ConfirmFieldWarning, not refused outright: once that call returns, the
    // text is stored as typed. Only an exception from it would keep the old value.
    if (!IsValidEAN13(typed)) ConfirmFieldWarning(field, QStringLiteral("Valor Incorrecto"), 0);
    field->SetAsString(typed);
}

// ------------------------------------------------------------ components

void TdcTarifas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Tarifas"));
}

void TdcTarifas::DefineFields()
{
    SetCaption(QStringLiteral("Tarifas"));
    NewOnlyCodigo(this);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
}

void TdcCentros::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Centros"));
}

void TdcCentros::DefineFields()
{
    SetCaption(QStringLiteral("Centros"));
    // The code can be typed only on a new centre, so an existing one is not renamed from here.
    NewOnlyCodigo(this);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);

    // The warehouses' list belongs to a library above masters
    // (mastersContributions.h).
    TkxStringField* almacen = CodeLabelled(this, "Almacen", QStringLiteral("Almacen"));
    almacen->GetAnnex()->LookupListClass = SharedList(TSharedList::Warehouses);
    // NullIfBlank is set on the three optional references of a centre: its warehouse, its
    // accounting centre and the tariff to change to.
    almacen->GetAnnex()->NullIfBlank = true;

    auto* serie = Decorate<TkxSmallintField>("Serie", QStringLiteral("Serie"), 3);
    serie->SetRequired(true);
    serie->SetAlignment(Qt::AlignLeft);
    // The field stores a number and the pick list supplies the letter shown for it, hence the left
    // alignment of a numeric field.
    serie->SetDisplayFormat(GetSeriesLetterPickList());
    serie->OnValidate = [](TField* f) {
        // Null is let through because SetRequired already covers a missing series; the range test
        // is for real values only.
        if (f->IsNull()) return;
        const int value = f->AsInteger();
        // Both ends are allowed: 1 and 26 pass, while 0 and 27 raise the error with the value in
        // its text.
        if (value < 1 || value > 26)
            RaiseFieldError(f, QStringLiteral("%1 está fuera del rango permitido (de 1 a 26)").arg(value));
    };

    TkxStringField* contable = CodeLabelled(this, "CentroContable", QStringLiteral("Centro Contable"));
    // Only a module is named here, with no list class, unlike the warehouse above and the tariff
    // below.
    contable->GetAnnex()->LookupModule = QStringLiteral("TqzZEV582");
    contable->GetAnnex()->NullIfBlank = true;

    Decorate<TkxBCDField>("CambioTarifaSiTotalUnidadesEsSuperiorA", QStringLiteral("Cambiar Tarifa si Total Unidades es Superior a"));
    TkxStringField* tarifa = CodeLabelled(this, "CambioTarifaNombre", QStringLiteral("Cambio Tarifa Nombre"));
    // This list also offers the two fixed entries that TluTarifas adds, so the name stored here
    // may be one that has no row in Tarifas.
    tarifa->GetAnnex()->LookupListClass = LookUpListClassOf<TluTarifas>();
    tarifa->GetAnnex()->NullIfBlank = true;
}

void TdcTablasClasificacion::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("TablasClasificacion"));
}

// One table holds several independent classifications, told apart by Tabla. Both Tabla and Codigo
// are therefore required: a row without Tabla would match none of the lists that filter by it.
void TdcTablasClasificacion::DefineFields()
{
    SetCaption(QStringLiteral("Tablas Clasificación"));
    CodeLabelled(this, "Tabla", QStringLiteral("Tabla"))->SetRequired(true);
    TkxStringField* codigo = CodeLabelled(this, "Codigo", QStringLiteral("Código"));
    codigo->SetRequired(true);
    codigo->GetAnnex()->InputKind = 2;
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
}

void TdcPedidosPeriocidad::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("PedidosPeriocidad"));
}

void TdcPedidosPeriocidad::DefineFields()
{
    SetCaption(QStringLiteral("Periocidad Pedidos"));
    NewOnlyCodigo(this);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"));
}

void TdcActividades::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Actividades"));
}

void TdcActividades::DefineFields()
{
    SetCaption(QStringLiteral("Actividades"));
    CodeLabelled(this, "Codigo", QStringLiteral("Código"))->SetRequired(true);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
}

void TdcEmpleados::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Empleados"));
}

void TdcEmpleados::DefineFields()
{
    SetCaption(QStringLiteral("Empleados"));
    // The code is decorated as plain text, not through CodeLabelled, so it does not get the code
    // mark the other masters here give theirs.
    Decorate<TkxStringField>("Codigo", QStringLiteral("Codigo"));
    Decorate<TkxStringField>("Nombre", QStringLiteral("Nombre"), 30);
    Decorate<TkxStringField>("Comentario", QStringLiteral("Comentario"), 30);
}

void TdcCentralesCompra::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("CentralesCompra"));
}

void TdcCentralesCompra::DefineFields()
{
    DefineEDIPartyFields(this, QStringLiteral("EDI - Centrales Compra"));
}

void TdcPuntosOperacionales::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("PuntosOperacionales"));
}

void TdcPuntosOperacionales::DefineFields()
{
    DefineEDIPartyFields(this, QStringLiteral("Puntros Operacionales (EDI)"));
}

// ------------------------------------------------------------ lookup lists

TluTarifas::TluTarifas(QObject* owner) : TkxLookUpList(owner) {}

// Prepares the query but does not open it; the rows arrive with RefreshList. The query is created
// only on the first call, so calling this again reuses it and just repeats the list settings.
void TluTarifas::InitList()
{
    TkxLookUpList::InitList();
    if (!m_query) {
        m_query = new TkxQuery(this);
        m_query->SetName(QStringLiteral("qTarifas"));
        m_query->SetSQL({QStringLiteral("SELECT Codigo, Descripcion"), QStringLiteral("FROM"), QStringLiteral("Tarifas"),
                         QStringLiteral("WHERE"), QStringLiteral("("), QStringLiteral("Empresa = :PARAM_EMPRESA"),
                         QStringLiteral(")")});
    }
    SetListDataSet(m_query);
    SetKeyFieldName(kFieldCodigo);
    SetListFieldNames(kShownCodigoDescripcion);
    SetModuleName(QStringLiteral("TqzGN004"));
}

// Reloads the tariffs of the company open at this moment, so a refresh is needed after changing
// company. Before InitList has run there is no query and the call does nothing.
void TluTarifas::RefreshList()
{
    if (!m_query) return;
    // Closing comes first because the connection and the parameter are about to change. Reopening
    // also drops the fixed entries added by the previous refresh, which would otherwise pile up.
    m_query->Close();
    m_query->SetConnection(MainConnection());
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->Open();
    // The rows are read whole: the list keeps them and the rows added below
    // stay in memory (the query writes nothing back).
    m_query->FieldByName(kFieldCodigo)->SetDisplayWidth(15);
    m_query->FieldByName(kFieldDescripcion)->SetDisplayWidth(35);
    // The codes are held by reference to the shared constants, so the list offers exactly the
    // values other code compares against.
    const struct {
        const QString& codigo;
        QString descripcion;
    } fixed[] = {{kTarifaCompra, QStringLiteral("Tarifa de Compra del producto sin Dtos.")},
                 {kCosteNeto, QStringLiteral("Coste Neto del Producto")}};
    for (const auto& f : fixed) {
        // The entries are appended after the company's own tariffs and appear even when the
        // company has none.
        m_query->Append();
        m_query->FieldByName(kFieldCodigo)->SetAsString(f.codigo);
        m_query->FieldByName(kFieldDescripcion)->SetAsString(f.descripcion);
        m_query->Post();
    }
    // Appending leaves the cursor on the last fixed entry, so it is moved back to the top.
    m_query->First();
}

TluCentros::TluCentros(QObject* owner)
    : TkxDataComponentLookUpList(owner, MakerOf<TdcCentros>(), kFieldCodigo, kShownCodigoDescripcion, kFieldCodigo)
{
    SetModuleName(QStringLiteral("TqzGN032"));
}

TluTablasClasificacion::TluTablasClasificacion(QObject* owner, const QString& tabla, const QString& module)
    : TkxDataComponentLookUpList(owner, MakerOf<TdcTablasClasificacion>(), kFieldCodigo, kShownCodigoDescripcion, kFieldCodigo),
      m_tabla(tabla)
{
    // An empty module name leaves the list's module unset.
    if (!module.isEmpty()) SetModuleName(module);
}

// Replaces the inherited loading with a selection of the rows whose Tabla equals m_tabla, ordered
// by code. Without a table name nothing is selected, rather than mixing the codes of every
// classification.
void TluTablasClasificacion::RefreshList()
{
    if (m_tabla.isEmpty() || !DataComponent()) return;
    DataComponent()->SelectWhere({QStringLiteral("Tabla")}, 0, kFieldCodigo, Variant(m_tabla), Variant(QStringLiteral("=")));
}

// The six lists below differ only in the table key and the module they pass on; loading and
// filtering stay in TluTablasClasificacion. The key must match what is stored in Tabla, or the
// list comes up empty.
TluCTC_Cliente1::TluCTC_Cliente1(QObject* owner) : TluTablasClasificacion(owner, kClaveClientes1, QStringLiteral("TqzGN017")) {}
TluCTC_Cliente2::TluCTC_Cliente2(QObject* owner) : TluTablasClasificacion(owner, kClaveClientes2, QStringLiteral("TqzGN018")) {}
TluCTC_Producto1::TluCTC_Producto1(QObject* owner) : TluTablasClasificacion(owner, kClaveProductos1, QStringLiteral("TqzGN019")) {}
TluCTC_Producto2::TluCTC_Producto2(QObject* owner) : TluTablasClasificacion(owner, kClaveProductos2, QStringLiteral("TqzGN020")) {}
TluCTC_Proveedor1::TluCTC_Proveedor1(QObject* owner)
    : TluTablasClasificacion(owner, kClaveProveedores1, QStringLiteral("TqzGN021"))
{
}
TluCTC_Proveedor2::TluCTC_Proveedor2(QObject* owner)
    : TluTablasClasificacion(owner, kClaveProveedores2, QStringLiteral("TqzGN022"))
{
}

// Like the lists after it, this one only supplies a component and field names: Codigo is the key,
// and code and description are shown.
TluPedidosPeriocidad::TluPedidosPeriocidad(QObject* owner)
    : TkxDataComponentLookUpList(owner, MakerOf<TdcPedidosPeriocidad>(), kFieldCodigo, kShownCodigoDescripcion, kFieldCodigo)
{
    SetModuleName(QStringLiteral("TqzGN033"));
}

TluActividades::TluActividades(QObject* owner)
    : TkxDataComponentLookUpList(owner, MakerOf<TdcActividades>(), kFieldCodigo, kShownCodigoDescripcion, kFieldCodigo)
{
    SetModuleName(QStringLiteral("TqzGN036"));
}

TluCentralesCompra::TluCentralesCompra(QObject* owner)
    : TkxDataComponentLookUpList(owner, MakerOf<TdcCentralesCompra>(), kFieldCodigo, kShownCodigoDescripcion, kFieldCodigo)
{
    SetModuleName(QStringLiteral("TqzGN026"));
}

TluPuntosOperacionales::TluPuntosOperacionales(QObject* owner)
    : TkxDataComponentLookUpList(owner, MakerOf<TdcPuntosOperacionales>(), kFieldCodigo, kShownCodigoDescripcion, kFieldCodigo)
{
    SetModuleName(QStringLiteral("TqzGN027"));
}

// Makes the classes available by name, so it has to run before anything looks one of them up. The
// lists are registered under names written out as text: renaming a class does not change its text,
// and code that asks for the old name depends on it. Employees get a component but no list here.
void RegisterAuxiliaresComercial()
{
    RegisterDataComponentClass<TdcTarifas>();
    RegisterDataComponentClass<TdcCentros>();
    RegisterDataComponentClass<TdcTablasClasificacion>();
    RegisterDataComponentClass<TdcPedidosPeriocidad>();
    RegisterDataComponentClass<TdcActividades>();
    RegisterDataComponentClass<TdcEmpleados>();
    RegisterDataComponentClass<TdcCentralesCompra>();
    RegisterDataComponentClass<TdcPuntosOperacionales>();
    RegisterLookUpListClass(QStringLiteral("TluTarifas"), LookUpListClassOf<TluTarifas>());
    RegisterLookUpListClass(QStringLiteral("TluCentros"), LookUpListClassOf<TluCentros>());
    RegisterLookUpListClass(QStringLiteral("TluTablasClasificacion"), LookUpListClassOf<TluTablasClasificacion>());
    RegisterLookUpListClass(QStringLiteral("TluCTC_Cliente1"), LookUpListClassOf<TluCTC_Cliente1>());
    RegisterLookUpListClass(QStringLiteral("TluCTC_Cliente2"), LookUpListClassOf<TluCTC_Cliente2>());
    RegisterLookUpListClass(QStringLiteral("TluCTC_Producto1"), LookUpListClassOf<TluCTC_Producto1>());
    RegisterLookUpListClass(QStringLiteral("TluCTC_Producto2"), LookUpListClassOf<TluCTC_Producto2>());
    RegisterLookUpListClass(QStringLiteral("TluCTC_Proveedor1"), LookUpListClassOf<TluCTC_Proveedor1>());
    RegisterLookUpListClass(QStringLiteral("TluCTC_Proveedor2"), LookUpListClassOf<TluCTC_Proveedor2>());
    RegisterLookUpListClass(QStringLiteral("TluPedidosPeriocidad"), LookUpListClassOf<TluPedidosPeriocidad>());
    RegisterLookUpListClass(QStringLiteral("TluActividades"), LookUpListClassOf<TluActividades>());
    RegisterLookUpListClass(QStringLiteral("TluCentralesCompra"), LookUpListClassOf<TluCentralesCompra>());
    RegisterLookUpListClass(QStringLiteral("TluPuntosOperacionales"), LookUpListClassOf<TluPuntosOperacionales>());
}

} // namespace masters
