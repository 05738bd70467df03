/*
 * Describes the data components for sales agents, commission groups and commission rows, and the
 * drop-down lists that offer agents and groups. GetParams ties a component to its table in the
 * sales schema, and DefineFields then sets captions, lookups and checks on its fields. The lists
 * create their component through a factory, on the connection the list passes in.
 * RegisterVendedores makes the components and lists known and installs the buyer check used by
 * purchases, so it has to run before anything relies on those registrations.
 */
#include "sales/dmVendedores.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "masters/dmAuxiliaresGeo.h"
#include "purchases/pcCompradorCompras.h"
#include "sales/salesSchema.h"

#include <memory>

namespace sales {

namespace {

// Both lists use this field as their key and again as the last constructor argument; the agent and
// group components decorate it as their code.
const QString kVenCodigo = QStringLiteral("Codigo");

// A code field: trimmed, first letter upper-cased, the characters
// " % & ' * | refused.
TkxStringField* VenCodeField(const TkxDataComponent& dc, const QString& name, const QString& label, int width = -1)
{
    // The annex flag is what turns an ordinary text field into a code field. The field is returned
    // so that callers can add a lookup or make it required.
    auto* f = dc.Decorate<TkxStringField>(name, label, width);
    f->GetAnnex()->SetIsCode(true);
    return f;
}

// Makes the component of a drop-down list on the list's connection.
template <class T>
TkxDataComponentLookUpList::TComponentFactory VenMaker()
{
    // The lambda captures nothing, so the factory can be kept and called later, with whatever
    // owner and connection the list has by then.
    return [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<T>(owner, connection);
    };
}

// Shared by agents and commission rows, whose column names differ (GrupoComis and GrupoComision),
// so that both offer the same list of groups.
TkxStringField* GrupoComisionField(const TkxDataComponent& dc, const QString& name)
{
    auto* f = VenCodeField(dc, name, QStringLiteral("Grupo Comisión"));
    f->GetAnnex()->LookupListClass = LookUpListClassOf<TluComisionesGrupos>();
    return f;
}

} // namespace

const QStringList& OpcionesModalidadComision()
{
    // The position in the list is the stored value, so the order must not change: inserting an
    // option before "Exenta" would give existing rows with value 2 another meaning. The list is
    // built on first use and lives until the program ends, so the returned reference stays valid.
    static const QStringList options{QStringLiteral("Directa"), QStringLiteral("Indirecta"), QStringLiteral("Exenta")};
    return options;
}

// ------------------------------------------------------------ agents

void TdcVendedores::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("Vendedores"));
}

void TdcVendedores::DefineFields()
{
    SetCaption(QStringLiteral("Vendedores"));
    VenCodeField(*this, kVenCodigo, QStringLiteral("Codigo"));
    Decorate<TkxStringField>("Nombre", QStringLiteral("Nombre"), 30);
    GrupoComisionField(*this, QStringLiteral("GrupoComis"));
    Decorate<TkxStringField>("EMail1", QStringLiteral("Email"));
}

void TdcVendedores2::GetParams(TkxDCParams& params)
{
    // The same table as TdcVendedores: the two components are a short and a full view of one
    // record, so a schema change to Vendedores touches both.
    params.Table = &sales::Table(QStringLiteral("Vendedores"));
}

void TdcVendedores2::DefineFields()
{
    SetCaption(QStringLiteral("Vendedores"));
    // The code is required here, where the full record is defined, but not in the short view.
    VenCodeField(*this, kVenCodigo, QStringLiteral("Código"))->SetRequired(true);
    Decorate<TkxStringField>("Nombre", QStringLiteral("Nombre"));
    GrupoComisionField(*this, QStringLiteral("GrupoComis"));
    auto* estatus = Decorate<TkxSmallintField>("Estatus", QStringLiteral("Estatus"), 12);
    estatus->SetVisible(false);
    // The options are joined in value order, so 0 shows as "Activo" and 1 as "Baja". A new state
    // needs its text added here and the upper limit raised in the check below.
    estatus->SetDisplayFormat(JoinOptions({QStringLiteral("Activo"), QStringLiteral("Baja")}));
    estatus->OnValidate = [](TField* f) {
        // Null is accepted; a value such as 2 or -1 raises a field error that quotes it.
        if (!f->IsNull() && (f->AsInteger() < 0 || f->AsInteger() > 1))
            RaiseFieldError(f, QStringLiteral("%1 está fuera del rango permitido (de 0 a 1)").arg(f->AsInteger()));
    };
    Decorate<TkxStringField>("NIF", QStringLiteral("NIF"));
    Decorate<TkxBCDField>("PorcRetencion", QStringLiteral("% Retención"));
    Decorate<TkxStringField>("DirFiscal1", QStringLiteral("Dirrección"));
    Decorate<TkxStringField>("DirFiscal2", QStringLiteral("Dirrección (cont.)"));
    Decorate<TkxStringField>("Poblacion", QStringLiteral("Población"));
    // The postal code names a lookup module, while the country below takes a lookup list class.
    Decorate<TkxStringField>("CPostal", QStringLiteral("Cód. Postal"))->GetAnnex()->LookupModule = QStringLiteral("TqzGN039B");
    VenCodeField(*this, QStringLiteral("Estado"), QStringLiteral("Provincia"));
    VenCodeField(*this, QStringLiteral("Pais"), QStringLiteral("País"))->GetAnnex()->LookupListClass =
        LookUpListClassOf<masters::TluPaises>();
    // Gives Telefono1 to Telefono3 with the labels "Teléfono 1" to "Teléfono 3"; the number must
    // match the column's suffix.
    for (int n = 1; n <= 3; ++n)
        Decorate<TkxStringField>(QStringLiteral("Telefono%1").arg(n), QStringLiteral("Teléfono %1").arg(n));
    Decorate<TkxStringField>("Fax", QStringLiteral("Fax"));
    for (int n = 1; n <= 2; ++n) Decorate<TkxStringField>(QStringLiteral("EMail%1").arg(n), QStringLiteral("EMail %1").arg(n));
    // The mask has 34 character positions: four in the first group, seven more groups of four, and
    // two at the end. The width of 24 is set separately from it.
    Decorate<TkxStringField>("CCC", QStringLiteral("Cta. Bancária"), 24)
        ->SetEditMask(QStringLiteral("cc99 cccc cccc cccc cccc cccc cccc cccc cc;0; "));
    Decorate<TkxStringField>("PaginaWeb", QStringLiteral("Pagina Web"));
    Decorate("Comentario", QStringLiteral("Comentario"), 60);
    for (int n = 1; n <= 2; ++n)
        Decorate<TkxStringField>(QStringLiteral("LibreTexto%1").arg(n), QStringLiteral("Libre Texto %1").arg(n));
    Decorate<TkxDateTimeField>("LibreFecha1", QStringLiteral("Libre Fecha 1"));
    Decorate<TkxIntegerField>("LibreEntero1", QStringLiteral("Libre Entero 1"));
    Decorate<TkxBCDField>("LibreNumerico1", QStringLiteral("Libre Numérico 1"));
}

// ------------------------------------------------------------ commission groups and table

void TdcComisionesGrupos::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("ComisionesGrupos"));
}

void TdcComisionesGrupos::DefineFields()
{
    SetCaption(QStringLiteral("Grupos Comisiones"));
    VenCodeField(*this, kVenCodigo, QStringLiteral("Código"))->SetRequired(true);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"));
}

void TdcComisiones::GetParams(TkxDCParams& params)
{
    params.Table = &sales::Table(QStringLiteral("Comisiones"));
}

void TdcComisiones::DefineFields()
{
    SetCaption(QStringLiteral("Tabla Comisiones"));
    GrupoComisionField(*this, QStringLiteral("GrupoComision"));
    auto* categoria = VenCodeField(*this, QStringLiteral("CategoriaProducto"), QStringLiteral("Categoría Producto"));
    // The category list is found by its registered name, which spares this code a dependency on
    // its class. If that name is not registered when the fields are defined, the field simply has
    // no drop-down list.
    if (TkxLookUpListClass c = LookUpListClassByName(QStringLiteral("TluProductosCategorias")))
        categoria->GetAnnex()->LookupListClass = c;
    Decorate<TkxDateTimeField>("FechaInicio", QStringLiteral("Fecha Inicio"));
    Decorate<TkxDateTimeField>("FechaFin", QStringLiteral("Fecha Fin"));
    Decorate<TkxBCDField>("Comision", QStringLiteral("% Comisión"));
    Decorate<TkxBCDField>("FactorDirecto", QStringLiteral("Factor Directo"));
    Decorate<TkxBCDField>("FactorIndirecto", QStringLiteral("Factor Indirecto"));
}

// The base runs first so that its own handling of a new record cannot overwrite these defaults.
// Starting at 1 also means that an untouched new row gives no warning in AvisarFactoresComision.
void TdcComisiones::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("FactorDirecto"))->SetAsCurrency(Money::FromInt(1));
    FieldByName(QStringLiteral("FactorIndirecto"))->SetAsCurrency(Money::FromInt(1));
}

// The two tests are independent, so a row with both factors at 0 shows two warnings. The function
// changes nothing and returns nothing, so the caller carries on whatever it finds.
void AvisarFactoresComision(TkxDataComponent& dc)
{
    if (dc.FieldByName(QStringLiteral("FactorDirecto"))->AsCurrency().IsZero())
        ShowWarning(QStringLiteral("Atención el factor Directo es 0, las ventas Directas no tendrán comisión"));
    if (dc.FieldByName(QStringLiteral("FactorIndirecto"))->AsCurrency().IsZero())
        ShowWarning(QStringLiteral("Atención el factor Indirecto es 0, las ventas Indirectas no tendrán comisión"));
}

// ------------------------------------------------------------ lists

TluVendedores::TluVendedores(QObject* owner)
    : TkxDataComponentLookUpList(owner, VenMaker<TdcVendedores>(), kVenCodigo, QStringLiteral("Codigo;Nombre"), kVenCodigo)
{
    SetModuleName(QStringLiteral("TqzVE901"));
}

// The list shows code and description and reads the whole TdcComisionesGrupos component; the
// agents' list above uses the short TdcVendedores, not the full record.
TluComisionesGrupos::TluComisionesGrupos(QObject* owner)
    : TkxDataComponentLookUpList(owner, VenMaker<TdcComisionesGrupos>(), kVenCodigo, QStringLiteral("Codigo;Descripcion"), kVenCodigo)
{
    SetModuleName(QStringLiteral("TqzVE902"));
}

void RegisterVendedores()
{
    // Code that asks for one of these classes by name, as TdcComisiones does for its category
    // list, depends on the registration having been done first.
    RegisterDataComponentClass<TdcVendedores>();
    RegisterDataComponentClass<TdcVendedores2>();
    RegisterDataComponentClass<TdcComisionesGrupos>();
    RegisterDataComponentClass<TdcComisiones>();
    RegisterLookUpListClass<TluVendedores>();
    RegisterLookUpListClass<TluComisionesGrupos>();
    // The buyer of a purchase document is one of the agents.
    purchases::RegisterComprobarComprador([](QObject* owner, TkxConnection& connection, const Variant& comprador) {
        // The component is needed for this one lookup. The unique_ptr frees it when the check
        // ends, also when the lookup raises, so nothing piles up under the owner.
        std::unique_ptr<TdcVendedores> vendedores(CreateDataComponent<TdcVendedores>(owner, &connection));
        // The selected record is not used: the call is made for its error when no agent has this
        // code.
        vendedores->SelectByPKOrRaise(comprador);
    });
}

} // namespace sales
