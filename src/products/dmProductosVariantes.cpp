/*
 * Defines how the variants of a product are stored, listed, checked and seeded. The data
 * components set up their columns through the shared helpers at the top, so a code, a dimension
 * number or a value behaves alike in each table that has one. A list needs InitList before
 * RefreshList, which does nothing while there is no query. Refreshing the template list over an
 * empty table calls CrearPlantillasPredefinidas, and since that posts through the template
 * component, BeforePost stamps those rows too. Joining and splitting keys are plain text work and
 * read no table.
 */
#include "products/dmProductosVariantes.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "products/productsSchema.h"

#include <QDateTime>

namespace products {

namespace {

// A template proposed to every new database: the name of each dimension
// and its values, ";"-separated (an empty item is skipped).
struct TPlantillaPredefinida {
    const char* Codigo;
    const char* Descripcion;
    // The index in both arrays is the dimension, and index 0 is stored as NumVariante 1.
    // Definicion[i] names the dimension whose values are in Atributos[i], so fill them together.
    // An unused entry is an empty text and not a null pointer, because the loader reads its first
    // character.
    std::array<const char*, 3> Definicion;
    std::array<const char*, 3> Atributos;
};

// The templates below share these lists, so a change to one reaches each template that names it:
// kColoresHombre serves three. Templates already posted to a database keep their old values.
const char* const kColores = "Blanco;Beige;Marron;Negro;Azul;Rojo;Amarillo;Verde;Gris";
const char* const kColoresHombre = "Blanco;Beige;Marron;Negro;Azul";
const char* const kColoresMujer = "Blanco;Beige;Marron;Negro;Azul;Rojo";
const char* const kTallas = "XS;S;M;L;XL;XXL";

// Codigo is what the value rows store in CodPlantilla, so it must differ in each entry. The texts
// carry accents and are read as UTF-8. The cups "A;B;C;D;E;" give five values, as the closing ";"
// adds none.
const TPlantillaPredefinida kPlantillas[] = {
    {"Colores", "Colores Básicos", {"Color", "", ""}, {kColores, "", ""}},
    {"Zapatos H", "Zapatos Hombre", {"Número", "Color", ""}, {"36;37;38;39;40;41;42;43;44;45;46", kColoresHombre, ""}},
    {"Zapatos M", "Zapatos Mujer", {"Número", "Color", ""}, {"32;33;34;35;36;37;38;39;40;41;42;43", kColoresMujer, ""}},
    {"Tallas", "Tallas Básicas", {"Talla", "", ""}, {kTallas, "", ""}},
    {"Tallas+Color", "Tallas y Colores Básicos", {"Talla", "Color", ""}, {kTallas, kColores, ""}},
    {"Pantalones H", "Pantalones Hombre", {"Talla", "Color", ""}, {"40;42;44;46;48;50;52;54", kColoresHombre, ""}},
    {"Pantalones M", "Pantalones Mujer", {"Talla", "Color", ""}, {"36;38;40;42;44;46", kColoresMujer, ""}},
    {"Sujetadores", "Sujetadores", {"Talla", "Copa", "Color"}, {"75;80;85;90;95;105;110", "A;B;C;D;E;", kColoresHombre}},
};

// Disables a component's controls while alive.
struct TControlsOff {
    // Holds a plain pointer, so the component must outlive this object: declare it after the owner
    // of the component, and it is destroyed first.
    explicit TControlsOff(TkxDataComponent* dc) : m_dc(dc) { m_dc->DisableControls(); }
    ~TControlsOff() { m_dc->EnableControls(); }
    TkxDataComponent* m_dc;
};

// The product code and the value of a variant dimension, as the tables keep them.
void DecorateProductCode(TkxDataComponent* dc)
{
    dc->Decorate<TkxStringField>(QStringLiteral("CodProducto"), QStringLiteral("Cód. Producto"))->SetRequired(true);
}

void DecorateDimensionValue(TkxDataComponent* dc)
{
    dc->Decorate<TkxWordField>(QStringLiteral("NumVariante"), QString::fromUtf8("Nº Variante"))->SetRequired(true);
    auto* atributo = dc->Decorate<TkxStringField>(QStringLiteral("Atributo"), QStringLiteral("Atributo"), 15);
    atributo->SetRequired(true);
    atributo->GetAnnex()->SetIsCode(true);
    atributo->GetAnnex()->NullIfBlank = true;
}

void DecorateCode(TkxDataComponent* dc, const char* name, const char* label, bool required)
{
    // The column name is read as Latin-1 and the label as UTF-8, since only the labels have
    // accents.
    auto* f = dc->Decorate<TkxStringField>(QString::fromLatin1(name), QString::fromUtf8(label));
    f->SetRequired(required);
    f->GetAnnex()->SetIsCode(true);
}

} // namespace

// ------------------------------------------------------------ variant keys

QString JoinAtributosVariante(const QString& value1, const QString& value2, const QString& value3)
{
    // Splitting reverses this only when the values are filled from the left. "M" and "Rojo" as
    // values 1 and 3 join to "M:Rojo", which splits with "Rojo" as value 2. A ":" inside a value
    // would be taken for a separator.
    QString key = value1;
    if (!value2.isEmpty()) key += u':' + value2;
    if (!value3.isEmpty()) key += u':' + value3;
    return key;
}

std::array<QString, 3> SplitClaveVariante(const QString& key)
{
    // Values not reached stay empty, and parts after the third are ignored: "A:B:C:D" gives "A",
    // "B", "C".
    std::array<QString, 3> values;
    const QStringList parts = key.split(u':');
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        // A gap ends the key: "M::Rojo" gives "M" and two empty values, because value 2 is empty
        // when the third part is reached.
        if (i > 0 && values[i - 1].isEmpty()) break;
        values[i] = parts[i].trimmed();
    }
    return values;
}

// ------------------------------------------------------------ the tables

void TdcProductosVariantes::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosVariantes"));
}

void TdcProductosVariantes::DefineFields()
{
    SetCaption(QStringLiteral("Productos Variantes"));
    DecorateProductCode(this);
    DecorateDimensionValue(this);
}

void TdcProductosVariantesPrecios::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosVariantesPrecios"));
}

void TdcProductosVariantesPrecios::DefineFields()
{
    SetCaption(QStringLiteral("Precios Productos Variantes"));
    DecorateProductCode(this);
    Decorate<TkxStringField>(QStringLiteral("ClaveVariante"), QStringLiteral("Clave Variante"))->SetRequired(true);
    Decorate<TkxStringField>(QStringLiteral("Referencia"), QStringLiteral("Referencia"));
    Decorate<TkxStringField>(QStringLiteral("CodBarras"), QStringLiteral("Cód. EAN"));
    const char* const amounts[][2] = {{"PrecioCoste", "Precio Coste"}, {"DtoCoste1", "% Dto. Coste 1"},
                                      {"DtoCoste2", "% Dto. Coste 2"}, {"PrecioVenta", "Precio Venta"},
                                      {"DtoVenta", "% Dto. Venta"}};
    // These labels are plain ASCII, so Latin-1 is enough; one with an accent would need fromUtf8.
    for (const auto& a : amounts) Decorate<TkxBCDField>(QString::fromLatin1(a[0]), QString::fromLatin1(a[1]));
}

void TdcProductosVariantesPlantillas::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosVariantesPlantillas"));
}

void TdcProductosVariantesPlantillas::DefineFields()
{
    SetCaption(QStringLiteral("Plantillas Variantes Productos"));
    DecorateCode(this, "Codigo", "Código", true);
    Decorate<TkxStringField>(QStringLiteral("Descripcion"), QString::fromUtf8("Descripción"));
    DecorateCode(this, "Variante1Definicion", "Definición Variante 1", true);
    DecorateCode(this, "Variante2Definicion", "Definición Variante 2", false);
    DecorateCode(this, "Variante3Definicion", "Definición Variante 3", false);
    DecorateCode(this, "Variante4Definicion", "Definición Variante 4", false);
    // The rest of this unit works with dimensions 1 to 3, so the fourth name is defined but kept
    // out of view.
    FieldByName(QStringLiteral("Variante4Definicion"))->SetVisible(false);
    Decorate(QStringLiteral("Comentario"), QStringLiteral("Comentario"));
    const char* const stamps[][3] = {{"FechaCreado", "Fecha Creado", "OperadorCreado"},
                                     {"FechaModificado", "Fecha Modificado", "OperadorModificado"}};
    // Runs in step with stamps: label i belongs to the operator column of row i, so a new pair
    // needs an entry in both.
    const char* const operatorLabels[] = {"Creado por", "Modificado por"};
    for (int i = 0; i < 2; ++i) {
        Decorate<TkxDateTimeField>(QString::fromLatin1(stamps[i][0]), QString::fromLatin1(stamps[i][1]))->SetRequired(true);
        auto* op = Decorate<TkxSmallintField>(QString::fromLatin1(stamps[i][2]), QString::fromLatin1(operatorLabels[i]));
        op->SetRequired(true);
        op->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluUsuarios"));
    }
}

void TdcProductosVariantesPlantillas::BeforePost()
{
    TField* fechaModificado = FieldByName(QStringLiteral("FechaModificado"));
    TField* operadorModificado = FieldByName(QStringLiteral("OperadorModificado"));
    // The modified pair is written first because the created pair copies it. A new template
    // therefore carries exactly the same moment and operator in both, while a later post finds the
    // created pair filled and leaves it alone.
    fechaModificado->SetAsDateTime(QDateTime::currentDateTime());
    operadorModificado->SetAsInteger(CurrentUserNumber());
    TField* fechaCreado = FieldByName(QStringLiteral("FechaCreado"));
    if (fechaCreado->IsNull()) fechaCreado->SetAsDateTime(fechaModificado->AsDateTime());
    TField* operadorCreado = FieldByName(QStringLiteral("OperadorCreado"));
    if (operadorCreado->IsNull()) operadorCreado->SetAsInteger(operadorModificado->AsInteger());
}

void TdcProductosVariantesPlantillasAtributos::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosVariantesPlantillasAtributos"));
}

void TdcProductosVariantesPlantillasAtributos::DefineFields()
{
    SetCaption(QStringLiteral("Atributos Plantillas Variantes Productos"));
    Decorate<TkxStringField>(QStringLiteral("CodPlantilla"), QString::fromUtf8("Código Plantilla"))->SetRequired(true);
    DecorateDimensionValue(this);
}

// ------------------------------------------------------------ lookup lists

TluVarianteBase::TluVarianteBase(int dimension, QObject* owner) : TkxLookUpList(owner), m_dimension(dimension) {}

TluVarianteBase::~TluVarianteBase() = default;

void TluVarianteBase::InitList()
{
    TkxLookUpList::InitList();
    // Created once and owned by this list, so a second InitList reuses it. Its SQL is not set here
    // because it depends on the lookup key.
    if (!m_query) m_query = new TkxQuery(this);
    SetListDataSet(m_query);
    SetKeyFieldName(QStringLiteral("Atributo"));
    SetListFieldNames(QStringLiteral("Atributo"));
}

void TluVarianteBase::RefreshList()
{
    if (!m_query) return;
    Variant key;
    GetLookupKey(key);
    // The key may hold several values and just the first, the product code, counts here. With no
    // key the product stays empty and the values of the company's products are listed together.
    const VariantList keys = key.IsEmpty() ? VariantList() : key.Elements();
    const QString product = keys.isEmpty() ? QString() : keys.first().ToString();
    m_query->Close();
    m_query->SetConnection(MainConnection());
    QStringList sql{QStringLiteral("SELECT Distinct Atributo FROM ProductosVariantes Where  Empresa = :PARAM_Empresa AND "
                                   "NumVariante = :PARAM_NumVariante")};
    // The product parameter exists only when this clause is in the SQL, so the test here and the
    // one before setting the value must stay the same.
    if (!product.isEmpty()) sql << QStringLiteral("AND CodProducto = :PARAM_Producto");
    sql << QStringLiteral("Order By Atributo");
    m_query->SetSQL(sql);
    m_query->ParamByName(QStringLiteral("PARAM_Empresa")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_NumVariante")).SetAsInteger(m_dimension);
    if (!product.isEmpty()) m_query->ParamByName(QStringLiteral("PARAM_Producto")).SetValue(product);
    m_query->Open();
}

TluProductosVariantesPlantillas::TluProductosVariantesPlantillas(QObject* owner) : TkxLookUpList(owner)
{
    SetModuleName(QStringLiteral("TqzPR035"));
}

TluProductosVariantesPlantillas::~TluProductosVariantesPlantillas() = default;

void TluProductosVariantesPlantillas::InitList()
{
    TkxLookUpList::InitList();
    // This SQL never varies, so it is set once, unlike that of the dimension lists.
    if (!m_query) {
        m_query = new TkxQuery(this);
        m_query->SetSQL({QStringLiteral("SELECT Codigo, Descripcion FROM ProductosVariantesPlantillas"),
                         QStringLiteral("ORDER BY Codigo")});
    }
    SetListDataSet(m_query);
    SetKeyFieldName(QStringLiteral("Codigo"));
    SetListFieldNames(QStringLiteral("Codigo;Descripcion"));
}

void TluProductosVariantesPlantillas::RefreshList()
{
    if (!m_query) return;
    m_query->Close();
    m_query->SetConnection(MainConnection());
    m_query->Open();
    // Templates are created only when the first read finds none, since creating them again would
    // append the same codes. The query must then be reopened to show the rows, which were posted
    // through other components. It is tried once, with no loop if the table stays empty.
    if (!m_query->IsEmpty()) return;
    CrearPlantillasPredefinidas(MainConnection());
    m_query->Close();
    m_query->Open();
}

// ------------------------------------------------------------ the check of a variant

TqzExisteVariante::TqzExisteVariante(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(connection ? connection : MainConnection());
    // Reads the product's values for its dimensions together, so one opening of the query serves
    // the whole check in Execute.
    m_query->SetSQL({QStringLiteral("SELECT NumVariante, Atributo"), QStringLiteral("FROM"),
                     QStringLiteral("    ProductosVariantes"), QStringLiteral("WHERE"), QStringLiteral("    ("),
                     QStringLiteral("\t    Empresa = :PARAM_EMPRESA AND"), QStringLiteral("     \tCodProducto = :PARAM_PRODUCTO"),
                     QStringLiteral("    )")});
}

TqzExisteVariante::~TqzExisteVariante() = default;

bool TqzExisteVariante::Execute(const QString& product, const QString& value1, const QString& value2,
                                const QString& value3, int dimensions)
{
    const QString code = product.trimmed();
    const std::array<QString, 3> values{value1.trimmed(), value2.trimmed(), value3.trimmed()};
    if (code.isEmpty() || values[0].isEmpty()) return false;
    // The filled values must match the number of dimensions exactly: "M" alone with two dimensions
    // is refused, and so is "M", "Rojo" with one. This settles such cases before the query is
    // opened.
    const bool fits = (dimensions == 1 && values[1].isEmpty() && values[2].isEmpty()) ||
                      (dimensions == 2 && !values[1].isEmpty() && values[2].isEmpty()) ||
                      (dimensions == 3 && !values[1].isEmpty() && !values[2].isEmpty());
    if (!fits) return false;
    m_query->Close();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetValue(code);
    m_query->Open();
    if (m_query->IsEmpty()) return false;
    TField* numVariante = m_query->FieldByName(QStringLiteral("NumVariante"));
    TField* atributo = m_query->FieldByName(QStringLiteral("Atributo"));
    // Each filled value is searched from the first row among those of its own dimension, so "Rojo"
    // stored for dimension 2 does not satisfy dimension 1. With sizes S, M and colour Rojo, "m"
    // and "rojo" pass. Values are tested one by one: whether the combination has a price row plays
    // no part.
    for (int dimension = 3; dimension >= 1; --dimension) {
        const QString& value = values[dimension - 1];
        if (value.isEmpty()) continue;
        bool found = false;
        for (m_query->First(); !found && !m_query->Eof(); m_query->Next())
            found = numVariante->AsInteger() == dimension &&
                    atributo->AsString().compare(value, Qt::CaseInsensitive) == 0;
        if (!found) return false;
    }
    return true;
}

// ------------------------------------------------------------ predefined templates

void CrearPlantillasPredefinidas(TkxConnection* connection)
{
    if (!connection) connection = MainConnection();
    std::unique_ptr<TdcProductosVariantesPlantillas> plantillas(
        CreateDataComponent<TdcProductosVariantesPlantillas>(nullptr, connection));
    std::unique_ptr<TdcProductosVariantesPlantillasAtributos> atributos(
        CreateDataComponent<TdcProductosVariantesPlantillasAtributos>(nullptr, connection));
    // Declared after the two components, so the controls are enabled again before the components
    // are destroyed, also when a post throws.
    TControlsOff offPlantillas(plantillas.get());
    TControlsOff offAtributos(atributos.get());
    const char* const definitions[] = {"Variante1Definicion", "Variante2Definicion", "Variante3Definicion"};
    for (const TPlantillaPredefinida& p : kPlantillas) {
        plantillas->AppendRecord();
        plantillas->FieldByName(QStringLiteral("Codigo"))->SetAsString(QString::fromUtf8(p.Codigo));
        plantillas->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString::fromUtf8(p.Descripcion));
        // An unused dimension is left unset instead of being given an empty text.
        for (int d = 0; d < 3; ++d)
            if (*p.Definicion[d])
                plantillas->FieldByName(QString::fromLatin1(definitions[d]))->SetAsString(QString::fromUtf8(p.Definicion[d]));
        // The template is posted before its values, which refer to it by Codigo. "Tallas+Color"
        // posts one template, then 6 sizes under NumVariante 1 and 9 colours under NumVariante 2.
        plantillas->Post();
        for (int d = 0; d < 3; ++d) {
            for (const QString& value : QString::fromUtf8(p.Atributos[d]).split(u';', Qt::SkipEmptyParts)) {
                atributos->AppendRecord();
                atributos->FieldByName(QStringLiteral("CodPlantilla"))->SetAsString(QString::fromUtf8(p.Codigo));
                atributos->FieldByName(QStringLiteral("NumVariante"))->SetAsInteger(d + 1);
                atributos->FieldByName(QStringLiteral("Atributo"))->SetAsString(value);
                atributos->Post();
            }
        }
    }
}

void RegisterProductosVariantes()
{
    // TluVarianteBase is left out because it needs a dimension number; its three subclasses fix
    // that number and can be built from an owner alone.
    RegisterDataComponentClass<TdcProductosVariantes>();
    RegisterDataComponentClass<TdcProductosVariantesPrecios>();
    RegisterDataComponentClass<TdcProductosVariantesPlantillas>();
    RegisterDataComponentClass<TdcProductosVariantesPlantillasAtributos>();
    RegisterLookUpListClass<TluVariante1>();
    RegisterLookUpListClass<TluVariante2>();
    RegisterLookUpListClass<TluVariante3>();
    RegisterLookUpListClass<TluProductosVariantesPlantillas>();
}

} // namespace products
