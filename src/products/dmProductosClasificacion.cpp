/*
 * Defines the data components and lookup lists that classify products: units of measure per
 * product, a category tree and numbered attribute tables. Each component names its table in
 * GetParams and its columns in DefineFields, and the units and categories add defaults and rules
 * through the record events. The lookup lists build their component through a factory, so a screen
 * can offer the rows without knowing the component's class. RegisterProductosClasificacion
 * registers the concrete components and lists by class, and a new class here needs a line there
 * too.
 */
#include "products/dmProductosClasificacion.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmTransporte.h"
#include "products/productsFields_p.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"

#include <QDateTime>

namespace products {

// ------------------------------------------------------------ units of a product

QString GetCantPorUnidadMedidaCaption() { return QStringLiteral("Cant. por Und. Medida"); }

void TdcProductosUnidadesMed::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosUnidadesMed"));
}

// A unit belongs to one product, so both Producto and UnidadMedida are required. The unit itself
// is picked from the general list of units of measure.
void TdcProductosUnidadesMed::DefineFields()
{
    SetCaption(QStringLiteral("Unidades Medida Producto"));
    fields::Code(*this, QStringLiteral("Producto"), QStringLiteral("Producto"), -1, true)->SetRequired(true);
    auto* unidad = fields::Code(*this, QStringLiteral("UnidadMedida"), QStringLiteral("Unidad Medida"), -1, false, true);
    unidad->SetRequired(true);
    unidad->GetAnnex()->LookupListClass = LookUpListClassOf<masters::TluUnidadesMedida>();
    Decorate<TkxBCDField>(QStringLiteral("Cantidad"), GetCantPorUnidadMedidaCaption(), 8);
    Decorate<TkxFloatField>(QStringLiteral("CantPorEnvase"), QStringLiteral("Cant. Por Envase"), 8);
    Decorate<TkxSmallintField>(QStringLiteral("CantPorPalet"), QStringLiteral("Cant. Por Palet"));
    Decorate<TkxStringField>(QStringLiteral("EAN"), QStringLiteral("Cód. Barras (EAN)"));
}

// In a record that has passed Validate, at most one of this and GetCantidad is non-zero, and both
// may be 0.
double TdcProductosUnidadesMed::GetCantPorEnvase() const { return FieldByName(QStringLiteral("CantPorEnvase"))->AsFloat(); }

Money TdcProductosUnidadesMed::GetCantidad() const { return FieldByName(QStringLiteral("Cantidad"))->AsCurrency(); }

// The inherited defaults come first, so the zeros set here are the ones that stay. A new row
// therefore starts with neither quantity chosen, a state Validate accepts.
void TdcProductosUnidadesMed::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(Money());
    FieldByName(QStringLiteral("CantPorEnvase"))->SetAsFloat(0);
    FieldByName(QStringLiteral("CantPorPalet"))->SetAsInteger(0);
}

void TdcProductosUnidadesMed::Validate()
{
    TkxDataComponent::Validate();
    // AsFloat reads the decimal, float and small integer columns alike, so one test serves the
    // three. Zero passes and -1 is refused.
    for (const char* name : {"Cantidad", "CantPorEnvase", "CantPorPalet"}) {
        const TField* f = FieldByName(QString::fromLatin1(name));
        if (f->AsFloat() < 0)
            RaiseErrorFmt(QStringLiteral("El valor mínimo permitido para el campo \"%s\" es %n"),
                          {Variant(f->FieldName()), Variant(0.0)});
    }
    const TField* cantidad = FieldByName(QStringLiteral("Cantidad"));
    const TField* envase = FieldByName(QStringLiteral("CantPorEnvase"));
    // The two quantities exclude each other: Cantidad 12 with CantPorEnvase 0 passes, while 12
    // with 0.5 stops the post. Negatives were refused above, so non-zero means positive here.
    // CantPorPalet takes no part and may accompany either.
    if (cantidad->AsCurrency() != Money() && envase->AsFloat() != 0)
        RaiseStop(QStringLiteral("Solo puede rellenar uno de estos dos campos: ") + envase->DisplayLabel() + QStringLiteral(" o ") +
                  cantidad->DisplayLabel());
}

// ------------------------------------------------------------ categories

void TdcProductosCategorias::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosCategorias"));
}

void TdcProductosCategorias::DefineFields()
{
    SetCaption(QStringLiteral("Categorías Productos"));
    fields::Code(*this, QStringLiteral("Codigo"), QStringLiteral("Cód. Categoria"))->SetRequired(true);
    Decorate<TkxStringField>(QStringLiteral("Descripcion"), QStringLiteral("Descripción Categoría"));
    fields::Code(*this, QStringLiteral("GrupoContable"), QStringLiteral("Grupo Contable"), -1, false, true)
        ->GetAnnex()
        ->LookupListClass = LookUpListClassOf<masters::TluGruposContablesProductos>();
    // Added as a new field rather than decorated like its neighbours, since OnCalcFields builds
    // its text from the code and description.
    TField* piramide = AddField(QStringLiteral("CALPiramide"), TFieldType::String, 255);
    piramide->SetDisplayLabel(QStringLiteral("Nombre (Piramidal)"));
    piramide->SetDisplayWidth(50);
    fields::SiNo(*this, QStringLiteral("PublicarWeb"), QStringLiteral("Publicar en Web"));
    Decorate<TkxDateTimeField>(QStringLiteral("FechaCreada"), QStringLiteral("Fecha Creación"));
    Decorate<TkxDateTimeField>(QStringLiteral("FechaModificada"), QStringLiteral("Fecha Modificación"));
}

// The depth is not stored but read from the code, by counting the separator set in the product
// options. With "." as separator, "A" is level 0 and "A.01.03" is level 2. Changing that option
// changes the level of existing codes.
int TdcProductosCategorias::GetNivel() const
{
    return CountChar(ProductsOptions().SepSubCategorias, FieldByName(QStringLiteral("Codigo"))->AsString());
}

// The indent is one space plus four per level, so a level 2 category starts after nine spaces. It
// makes a flat list look like a tree, provided the rows are ordered by Codigo.
void TdcProductosCategorias::OnCalcFields()
{
    FieldByName(QStringLiteral("CALPiramide"))
        ->SetAsString(u' ' + QString(4 * GetNivel(), u' ') + FieldByName(QStringLiteral("Codigo"))->AsString() +
                      QStringLiteral("  ") + FieldByName(QStringLiteral("Descripcion"))->AsString());
}

void TdcProductosCategorias::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("PublicarWeb"))->SetAsInteger(1);
}

void TdcProductosCategorias::BeforePost()
{
    // The order matters: the modification stamp is settled first because an empty creation date
    // copies it, which makes both equal on a first post. With MantenerFechaModificada on, the
    // stamp is left as the caller set it; if that is null, FechaCreada stays null too.
    TField* modificada = FieldByName(QStringLiteral("FechaModificada"));
    if (!MantenerFechaModificada) modificada->SetAsDateTime(QDateTime::currentDateTime());
    TField* creada = FieldByName(QStringLiteral("FechaCreada"));
    if (creada->IsNull()) creada->SetValue(modificada->Value());
}

// ------------------------------------------------------------ attributes

TdcProductosAtributos::TdcProductosAtributos(QObject* owner, TkxConnection* connection, int number)
    : TkxDataComponent(owner, connection), m_number(number)
{
}

// The number chooses the table, so one class body serves them all: 2 gives ProductosAtributos2.
// DefineFields puts the same number in the captions.
void TdcProductosAtributos::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosAtributos%1").arg(m_number));
}

void TdcProductosAtributos::DefineFields()
{
    SetCaption(QStringLiteral("Atributos Productos %1").arg(m_number));
    fields::Code(*this, QStringLiteral("Codigo"), QStringLiteral("Código"), 14)->SetRequired(true);
    Decorate<TkxStringField>(QStringLiteral("Descripcion"), QStringLiteral("Descripción Atributo %1").arg(m_number), 35);
}

// ------------------------------------------------------------ lookup lists

namespace {

// Wraps the creation of a component class in the function type the lookup list expects, so a list
// only has to name its class.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory Factory()
{
    return [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<DC>(owner, connection);
    };
}

} // namespace

TluProductosUnidadesMed::TluProductosUnidadesMed(QObject* owner)
    : TkxDataComponentLookUpList(owner, Factory<TdcProductosUnidadesMed>(), QStringLiteral("UnidadMedida"),
                                 QStringLiteral("UnidadMedida;CantPorEnvase;Cantidad"), QStringLiteral("UnidadMedida"))
{
    SetConnection(MainConnection());
    SetModuleName(QStringLiteral("TqzPR003"));
}

// Narrows the list to the units of a single product, taken from the lookup key at each refresh.
void TluProductosUnidadesMed::RefreshList()
{
    TkxDataComponent* dc = DataComponent();
    if (!dc) return;
    // The third section of the format shows a zero as a blank, so of the two quantities only the
    // one in use appears in the row.
    dc->FieldByName(QStringLiteral("Cantidad"))->SetDisplayFormat(QStringLiteral("#,##0.##;; "));
    dc->FieldByName(QStringLiteral("CantPorEnvase"))->SetDisplayFormat(QStringLiteral("#,##0.####;; "));
    Variant key;
    GetLookupKey(key);
    const VariantList values = key.Elements();
    // The product must be the first element of the key; later elements are not read here. A key
    // without elements searches for an empty product code.
    const QString producto = values.isEmpty() ? QString() : values.first().ToString();
    dc->SelectWhere({QStringLiteral("Producto")}, 0, QStringLiteral("UnidadMedida"), Variant(producto), Variant(QStringLiteral("=")));
}

TluProductosCategorias::TluProductosCategorias(QObject* owner)
    : TkxDataComponentLookUpList(owner, Factory<TdcProductosCategorias>(), QStringLiteral("Codigo"), QStringLiteral("CALPiramide"),
                                 QStringLiteral("Codigo"))
{
    SetRowCount(20);
    SetModuleName(QStringLiteral("TqzPR004"));
}

namespace {

// Maps the number to its own class, since CreateDataComponent passes only owner and connection and
// the number must come from the class. Any value other than 1 to 3 gives the fourth attribute.
TkxDataComponent* CreateAtributos(int number, QObject* owner, TkxConnection* connection)
{
    switch (number) {
    case 1: return CreateDataComponent<TdcProductosAtributos1>(owner, connection);
    case 2: return CreateDataComponent<TdcProductosAtributos2>(owner, connection);
    case 3: return CreateDataComponent<TdcProductosAtributos3>(owner, connection);
    default: return CreateDataComponent<TdcProductosAtributos4>(owner, connection);
    }
}

} // namespace

// The factory captures the number by value, because it can be called after this constructor has
// returned.
TluProductosAtributos::TluProductosAtributos(QObject* owner, int number)
    : TkxDataComponentLookUpList(
          owner, [number](QObject* o, TkxConnection* connection) { return CreateAtributos(number, o, connection); },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetConnection(MainConnection());
    // The module follows from the number: 1 gives TqzPR014 and 4 gives TqzPR017.
    SetModuleName(QStringLiteral("TqzPR0%1").arg(13 + number));
}

// Only the numbered attribute classes are registered, not their common bases, which need a number
// to be constructed.
void RegisterProductosClasificacion()
{
    RegisterDataComponentClass<TdcProductosUnidadesMed>();
    RegisterDataComponentClass<TdcProductosCategorias>();
    RegisterDataComponentClass<TdcProductosAtributos1>();
    RegisterDataComponentClass<TdcProductosAtributos2>();
    RegisterDataComponentClass<TdcProductosAtributos3>();
    RegisterDataComponentClass<TdcProductosAtributos4>();
    RegisterLookUpListClass<TluProductosUnidadesMed>();
    RegisterLookUpListClass<TluProductosCategorias>();
    RegisterLookUpListClass<TluProductosAtributos1>();
    RegisterLookUpListClass<TluProductosAtributos2>();
    RegisterLookUpListClass<TluProductosAtributos3>();
    RegisterLookUpListClass<TluProductosAtributos4>();
}

} // namespace products
