/*
 * Defines the descriptive tables around a product, among them notes, links, translations, lots,
 * manufacturing phases and seasons, along with the lookup lists for some of them. Most components
 * only bind a table and label its fields, using the small helpers at the top. Notes call the
 * e-commerce sync after a post or a delete. Lots replace or wrap their query's writes so that each
 * change also adds a row to the block history in the same transaction. Phases stamp who saved them
 * and when, and can show instructions obtained through a factory that is set from outside.
 */
#include "products/dmProductosDescriptivos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmAuxiliaresProductos.h"
#include "products/dmProductos.h"
#include "products/productsFields_p.h"
#include "products/productsSchema.h"

#include <QDateTime>

#include <tuple>

namespace products {

namespace {

const QString kProductoCol = QStringLiteral("Producto");
const QString kCodigoCol = QStringLiteral("Codigo");

// The field of the product's code ("Producto"), a code field or not; it
// is part of the key, so always asked.
void ProductoField(const TkxDataComponent& dc, bool code)
{
    // Either way the same column is decorated; the flag only chooses whether it gets the treatment
    // of a code field.
    TField* f = code ? fields::Code(dc, kProductoCol, kProductoCol) : dc.Decorate(kProductoCol, kProductoCol);
    f->SetRequired(true);
}

// Required fields of the labels given.
void RequiredFields(const TkxDataComponent& dc, std::initializer_list<std::pair<const char*, const char*>> namesAndLabels)
{
    // Names are plain ASCII column names, while labels may carry accents, as "Código" does, and
    // must be read as UTF-8 to show correctly.
    for (const auto& [name, label] : namesAndLabels)
        dc.Decorate(QString::fromLatin1(name), QString::fromUtf8(label))->SetRequired(true);
}

// The fields a lot and a block reason share.
void DecorateLot(const TkxDataComponent& dc)
{
    // Serves both the lots and their block history, so both tables must have all these columns. A
    // column added here has to exist in the two of them, and EscribirHistorial must then copy it.
    ProductoField(dc, true);
    fields::Code(dc, QStringLiteral("Lote"), QStringLiteral("Lote"))->SetRequired(true);
    fields::SiNo(dc, QStringLiteral("Bloqueado"), QStringLiteral("Bloqueado"))->SetRequired(true);
    RequiredFields(dc, {{"FechaCaducidad", "Fecha Caducidad"}, {"Fecha", "Fecha"}, {"Motivo", "Motivo"}});
}

// Turns a component type into a function the lookup list can call later, with the owner and
// connection it has by then. The lambda captures nothing, so it may safely outlive this call.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory ComponentFactory()
{
    return [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<DC>(owner, connection);
    };
}

// The stamps of a post: the modification now by the current user; the
// creation the first time.
void StampPhase(TkxDataComponent& dc)
{
    // The clock is read once, so on a first post the creation and modification stamps are
    // identical.
    const QDateTime now = QDateTime::currentDateTime();
    const int user = CurrentUserNumber();
    dc.FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(now);
    dc.FieldByName(QStringLiteral("ActualizadoPor"))->SetAsInteger(user);
    TField* creado = dc.FieldByName(QStringLiteral("FechaCreado"));
    // An empty creation date is what marks a first post. From then on FechaCreado and CreadoPor
    // are left alone, whoever saves the row.
    if (!creado->IsNull()) return;
    creado->SetAsDateTime(now);
    dc.FieldByName(QStringLiteral("CreadoPor"))->SetAsInteger(user);
}

} // namespace

// ------------------------------------------------------------ notes

void TdcProductosNotas::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosNotas"));
}

void TdcProductosNotas::DefineFields()
{
    SetCaption(QStringLiteral("Notas Productos"));
    ProductoField(*this, true);
    Decorate(QStringLiteral("Notas"), QStringLiteral("Notas"));
}

// The sync runs after the post, so that it finds the new text already saved. SincronizarECommerce
// is passed along as the condition.
void TdcProductosNotas::AfterPost()
{
    TkxDataComponent::AfterPost();
    SyncGuardarProductoIf(SincronizarECommerce, Connection(), FieldByName(kProductoCol)->AsString());
}

void TdcProductosNotas::BeforeDelete()
{
    TkxDataComponent::BeforeDelete();
    // Once the row is gone the current record is no longer this one, so the product's code is kept
    // here for AfterDelete.
    m_deleted = FieldByName(kProductoCol)->AsString();
}

void TdcProductosNotas::AfterDelete()
{
    TkxDataComponent::AfterDelete();
    // Uses the code saved by BeforeDelete; reading the field here could give another row's
    // product, or none.
    SyncGuardarProductoIf(SincronizarECommerce, Connection(), m_deleted);
}

// ------------------------------------------------------------ pictures, links, translations

void TdcProductosImagenes::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosImagenes"));
}

void TdcProductosImagenes::DefineFields()
{
    SetCaption(QStringLiteral("Productos Imagenes"));
    ProductoField(*this, false);
    Decorate(QStringLiteral("Imagen"), QStringLiteral("Imagen"));
}

void TdcProductosVinculos::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosVinculos"));
}

void TdcProductosVinculos::DefineFields()
{
    SetCaption(QStringLiteral("Vínculos Productos"));
    ProductoField(*this, true);
    Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre"), 30);
    Decorate(QStringLiteral("Vinculo"), QStringLiteral("Vínculo"), 40);
    Decorate(QStringLiteral("Tipo"), QStringLiteral("Tipo"))
        ->SetDisplayFormat(JoinOptions({QStringLiteral(" "), QStringLiteral("Documento"), QStringLiteral("EMail"),
                                        QStringLiteral("WEB Internet")}));
}

void TdcProductosTraducciones::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosTraducciones"));
}

void TdcProductosTraducciones::DefineFields()
{
    SetCaption(QStringLiteral("Traducciones Productos"));
    // This table names the product's code Codigo rather than Producto, so ProductoField does not
    // fit and the required flag is set by hand.
    fields::Code(*this, kCodigoCol, QStringLiteral("Código"))->SetRequired(true);
    auto* idioma = fields::Code(*this, QStringLiteral("Idioma"), QStringLiteral("Idioma"));
    idioma->SetRequired(true);
    idioma->GetAnnex()->LookupListClass = LookUpListClassOf<masters::TluIdiomas>();
    RequiredFields(*this, {{"Nombre", "Nombre Producto"}});
}

// ------------------------------------------------------------ lots

void TdcProductosLotes::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosLotes"));
}

void TdcProductosLotes::DefineFields()
{
    SetCaption(QStringLiteral("Productos Lotes"));
    DecorateLot(*this);
}

// Installs the three write hooks on the query once it exists. Each one runs the change to the lot
// and its history row inside one RunInTransaction call, so that a failure in either leaves neither
// behind. A new way of writing lots has to go through these hooks or call EscribirHistorial
// itself.
void TdcProductosLotes::AfterCreate()
{
    TkxDataComponent::AfterCreate();
    // The normal insert arrives as a callback and must be called here, or no lot would be written.
    // The history row is then taken from the same values.
    Query()->InsertBracket = [this](TRowValues& values, const std::function<void()>& insert) {
        RunInTransaction(*Connection(), [&] {
            insert();
            EscribirHistorial(values);
        });
    };
    // Takes the place of the normal update. Only the block flag, the date and the reason are
    // written; company, product, lot and expiry date serve to find the row. A further editable
    // column would have to be added to this statement to be saved.
    Query()->UpdateWriter = [this](TRowValues& values, const TRowValues& original) {
        // A row's values lie in the order of the component's fields, so each column is found by
        // its field's index. The row is a parameter because both the new and the original values
        // are read.
        const auto valor = [&](const TRowValues& row, const char* campo) -> const Variant& {
            return row[FieldByName(QString::fromLatin1(campo))->Index()];
        };
        RunInTransaction(*Connection(), [&] {
            TkxDBCommand cmd;
            cmd.SetConnection(Connection());
            cmd.SetCommandText(QStringLiteral("UPDATE ProductosLotes SET Bloqueado = :B, Fecha = :F, Motivo = :M WHERE Empresa = :E "
                                              "AND Producto = :P AND Lote = :L AND FechaCaducidad = :C"));
            cmd.ParamByName(QStringLiteral("B")).SetValue(valor(values, "Bloqueado"));
            cmd.ParamByName(QStringLiteral("F")).SetValue(valor(values, "Fecha"));
            cmd.ParamByName(QStringLiteral("M")).SetValue(valor(values, "Motivo"));
            // The key comes from the original values, which are the ones the stored row still has.
            cmd.ParamByName(QStringLiteral("E")).SetValue(valor(original, "Empresa"));
            cmd.ParamByName(QStringLiteral("P")).SetValue(valor(original, "Producto"));
            cmd.ParamByName(QStringLiteral("L")).SetValue(valor(original, "Lote"));
            cmd.ParamByName(QStringLiteral("C")).SetValue(valor(original, "FechaCaducidad"));
            cmd.Execute();
            // The history gets the new values, so each row in it shows the state the lot passed to
            // at that date, not the one it left.
            EscribirHistorial(values);
        });
    };
    // A deleted batch leaves its last history row: stamped now, unblocked
    // (the batch blocks nothing any more), with the user who deleted it.
    Query()->DeleteBracket = [this](const TRowValues& values, const std::function<void()>& remove) {
        RunInTransaction(*Connection(), [&] {
            remove();
            // The values arrive as const and describe the lot as it was, so the closing history
            // row is built on a copy.
            TRowValues borrado = values;
            // The new date is needed for the row to be written at all. Say the lot was last
            // blocked on 3 May: the history already holds a row for that key and date, and keeping
            // 3 May would make the NOT EXISTS test skip this one.
            borrado[FieldByName(QStringLiteral("Fecha"))->Index()] = Variant(CurrentDateTime());
            borrado[FieldByName(QStringLiteral("Bloqueado"))->Index()] = Variant(0);
            borrado[FieldByName(QStringLiteral("Motivo"))->Index()] = Variant(QStringLiteral("Lote eliminado"));
            EscribirHistorial(borrado);
        });
    };
}

// Adds one history row from a lot's values. It opens no transaction of its own and relies on the
// hooks to call it inside theirs. The values must follow the field order of this component, since
// columns are found through its fields.
void TdcProductosLotes::EscribirHistorial(const TRowValues& values)
{
    const auto valor = [&](const char* campo) -> const Variant& { return values[FieldByName(QString::fromLatin1(campo))->Index()]; };
    // One row per key and date: the same change saved again writes nothing.
    TkxDBCommand cmd;
    cmd.SetConnection(Connection());
    cmd.SetCommandText(QStringLiteral(
        "INSERT INTO ProductosLotesMotivosBloqueo (Empresa, Producto, Lote, FechaCaducidad, Fecha, Bloqueado, Motivo, Usuario) "
        "SELECT :E, :P, :L, :C, :F, :B, :M, :U WHERE NOT EXISTS (SELECT 1 FROM ProductosLotesMotivosBloqueo WHERE Empresa = :E2 "
        "AND Producto = :P2 AND Lote = :L2 AND FechaCaducidad = :C2 AND Fecha = :F2)"));
    // These five columns identify a history row. Each is bound twice, once for the inserted value
    // and once for the NOT EXISTS test: Lote goes to both L and L2.
    for (const auto& [p, campo] : {std::pair{"E", "Empresa"}, std::pair{"P", "Producto"}, std::pair{"L", "Lote"},
                                   std::pair{"C", "FechaCaducidad"}, std::pair{"F", "Fecha"}}) {
        cmd.ParamByName(QString::fromLatin1(p)).SetValue(valor(campo));
        cmd.ParamByName(QString::fromLatin1(p) + u'2').SetValue(valor(campo));
    }
    // The flag, reason and user are stored but take no part in the duplicate test. Two saves with
    // the same key and Fecha therefore keep only the first row, even when the reason differs.
    cmd.ParamByName(QStringLiteral("B")).SetValue(valor("Bloqueado"));
    cmd.ParamByName(QStringLiteral("M")).SetValue(valor("Motivo"));
    // The lot has no user column, so the user comes from the session: whoever makes this change.
    cmd.ParamByName(QStringLiteral("U")).SetValue(Variant(CurrentUserNumber()));
    cmd.Execute();
}

void TdcProductosLotesMotivosBloqueo::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosLotesMotivosBloqueo"));
}

void TdcProductosLotesMotivosBloqueo::DefineFields()
{
    SetCaption(QStringLiteral("Productos Lotes Motivos Bloqueo"));
    DecorateLot(*this);
    RequiredFields(*this, {{"Usuario", "Usuario"}});
}

void TdcProductosLotesMotivosBloqueo::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // Serves rows added through this component. Those written by EscribirHistorial go straight to
    // the table by SQL and bind the user themselves.
    FieldByName(QStringLiteral("Usuario"))->SetAsInteger(CurrentUserNumber());
}

// ------------------------------------------------------------ manufacturing phases

TInstruccionesFaseFactory& InstruccionesFaseFactory()
{
    static TInstruccionesFaseFactory factory;
    return factory;
}

void TdcProductosFasesFabricacion::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosFasesFabricacion"));
}

void TdcProductosFasesFabricacion::DefineFields()
{
    SetCaption(QStringLiteral("Productos Fases Fabricación"));
    ProductoField(*this, false);
    // The four stamp fields are required as well, but nobody has to type them: BeforePost fills
    // them through StampPhase.
    RequiredFields(*this, {{"Codigo", "Código"},
                           {"Orden", "Nº Orden"},
                           {"Nombre", "Nombre"},
                           {"CreadoPor", "Creado Por"},
                           {"FechaCreado", "Fecha Creado"},
                           {"ActualizadoPor", "Modificado Por"},
                           {"Actualizado", "Fecha Modificado"}});
    FieldByName(QStringLiteral("Nombre"))->SetDisplayWidth(15);
    Decorate<TkxStringField>(QStringLiteral("TipoProductos"), QStringLiteral("Filtro Tipo Productos"), 30)
        ->GetAnnex()
        ->LookupModule = QStringLiteral("TqzPR026");
    // The column is spelled this way, and OnNewRecord looks it up by the same text. The spelling
    // here must stay equal to the schema's.
    fields::SiNo(*this, QStringLiteral("Aplicacble"), QStringLiteral("Aplicacble"))->SetDisplayWidth(8);
    TField* instrucciones = AddField(QStringLiteral("CALInstrucciones"), TFieldType::String, 255);
    instrucciones->SetDisplayLabel(QStringLiteral("Instrucciones"));
    instrucciones->SetDisplayWidth(30);
}

void TdcProductosFasesFabricacion::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Aplicacble"))->SetAsInteger(1);
}

void TdcProductosFasesFabricacion::BeforePost()
{
    StampPhase(*this);
}

// Shows the instructions for the row's product and phase code. CalcInstrucciones turns this on, so
// that lists that do not show the column skip a lookup per row.
void TdcProductosFasesFabricacion::OnCalcFields()
{
    TField* instrucciones = FieldByName(QStringLiteral("CALInstrucciones"));
    // Cleared first, so that each early return below leaves the field empty instead of with an
    // earlier text.
    instrucciones->Clear();
    if (!CalcInstrucciones) return;
    // Made at the first row that needs it and kept for the following ones. It works on the main
    // connection, not on this component's own. If no factory is set yet, nothing is remembered and
    // the next row tries again.
    if (!m_instrucciones && InstruccionesFaseFactory()) m_instrucciones = InstruccionesFaseFactory()(MainConnection());
    if (!m_instrucciones) return;
    instrucciones->SetAsString(
        m_instrucciones->Instrucciones(FieldByName(kProductoCol)->AsString(), FieldByName(kCodigoCol)->AsString()));
}

// ------------------------------------------------------------ allergens and phytosanitary classes

void TdcProductosAlergenos::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosAlergenos"));
}

void TdcProductosAlergenos::DefineFields()
{
    SetCaption(QStringLiteral("Productos Alérgenos"));
    ProductoField(*this, false);
    // Both this and the phytosanitary class below are plain links between a product and one code,
    // picked from the list of a master table.
    auto* alergeno = fields::Code(*this, QStringLiteral("Alergeno"), QStringLiteral("Alergeno"), -1, false, true);
    alergeno->SetRequired(true);
    alergeno->GetAnnex()->LookupListClass = LookUpListClassOf<masters::TluAlergenos>();
}

void TdcProductosClasificacionFitosanitarios::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosClasificacionFitosanitarios"));
}

void TdcProductosClasificacionFitosanitarios::DefineFields()
{
    SetCaption(QStringLiteral("Productos Clasificación Fitosanitarios"));
    ProductoField(*this, false);
    auto* clase = fields::Code(*this, QStringLiteral("ClasificacionFitosanitario"), QStringLiteral("Clasificación Fitosanitario"),
                               -1, false, true);
    clase->SetRequired(true);
    clase->GetAnnex()->LookupListClass = LookUpListClassOf<masters::TluClasificacionFitosanitarios>();
}

// ------------------------------------------------------------ manufacturers, product types, seasons

void TdcProductosFabricantes::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosFabricantes"));
}

void TdcProductosFabricantes::DefineFields()
{
    SetCaption(QStringLiteral("Productos Fabricantes"));
    Decorate(kCodigoCol, QStringLiteral("Código"));
    Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre"));
}

void TdcProductosTipos::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosTipos"));
}

void TdcProductosTipos::DefineFields()
{
    SetCaption(QStringLiteral("Tipos Productos"));
    RequiredFields(*this, {{"Codigo", "Código"}});
    Decorate(QStringLiteral("Descripcion"), QStringLiteral("Descripción"));
    // Hidden because the user does not choose it: OnNewRecord sets it to 1 on types created here.
    Decorate(QStringLiteral("EsRecurso"), QStringLiteral("Es Recurso"))->SetVisible(false);
}

void TdcProductosTipos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("EsRecurso"))->SetAsInteger(1);
}

void TdcProductosTemporadas::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosTemporadas"));
}

void TdcProductosTemporadas::DefineFields()
{
    SetCaption(QStringLiteral("Productos Temporadas"));
    // The first entry spells out std::tuple and fixes the type for the other three. All four
    // fields are set up alike and differ only in whether they show; the start and end of the
    // season stay hidden in lists.
    for (const auto& [name, label, shown] : {std::tuple{"Codigo", "Código", true},
                                             {"Descripcion", "Descripción", true},
                                             {"DiaMesInicio", "Día/Mes Inicio", false},
                                             {"DiaMesFin", "Día/Mes Fin", false}}) {
        auto* f = Decorate<TkxStringField>(QString::fromLatin1(name), QString::fromUtf8(label));
        f->GetAnnex()->NullIfBlank = true;
        f->SetVisible(shown);
    }
}

// The list creates its own component through the factory and refers to columns by name, several in
// one text separated by semicolons. These names must match the fields of the component.
TluProductosFabricantes::TluProductosFabricantes(QObject* owner)
    : TkxDataComponentLookUpList(owner, ComponentFactory<TdcProductosFabricantes>(), kCodigoCol, QStringLiteral("Codigo;Nombre"), kCodigoCol)
{
    SetModuleName(QStringLiteral("TqzPR024"));
}

TluProductosTipos::TluProductosTipos(QObject* owner)
    : TkxDataComponentLookUpList(owner, ComponentFactory<TdcProductosTipos>(), kCodigoCol, QStringLiteral("Codigo;Descripcion"), kCodigoCol)
{
    SetModuleName(QStringLiteral("TqzPR025"));
}

TluProductosTemporadas::TluProductosTemporadas(QObject* owner)
    : TkxDataComponentLookUpList(owner, ComponentFactory<TdcProductosTemporadas>(), kCodigoCol, QStringLiteral("Codigo;Descripcion"), kCodigoCol)
{
    // Bound to the main connection from the start, unlike the manufacturers and product types,
    // whose constructors set none.
    SetConnection(MainConnection());
    SetModuleName(QStringLiteral("TqzPR036"));
}

// Answers through its two reference parameters. This list needs no component of its own: its
// entries come from a column of the products table itself.
void TluProductosLibreTexto1::GetParams(QString& listTableName, QString& listColumn)
{
    listTableName = QStringLiteral("Productos");
    listColumn = QStringLiteral("LibreTexto1");
}

// A component or list added to this file needs a line here as well, or it cannot be found by its
// name.
void RegisterProductosDescriptivos()
{
    RegisterDataComponentClass<TdcProductosNotas>();
    RegisterDataComponentClass<TdcProductosImagenes>();
    RegisterDataComponentClass<TdcProductosVinculos>();
    RegisterDataComponentClass<TdcProductosTraducciones>();
    RegisterDataComponentClass<TdcProductosLotes>();
    RegisterDataComponentClass<TdcProductosLotesMotivosBloqueo>();
    RegisterDataComponentClass<TdcProductosFasesFabricacion>();
    RegisterDataComponentClass<TdcProductosAlergenos>();
    RegisterDataComponentClass<TdcProductosClasificacionFitosanitarios>();
    RegisterDataComponentClass<TdcProductosFabricantes>();
    RegisterDataComponentClass<TdcProductosTipos>();
    RegisterDataComponentClass<TdcProductosTemporadas>();
    RegisterLookUpListClass<TluProductosFabricantes>();
    RegisterLookUpListClass<TluProductosTipos>();
    RegisterLookUpListClass<TluProductosTemporadas>();
    RegisterLookUpListClass<TluProductosLibreTexto1>();
}

// Gives a join that adds each product's classes as one text: a product with classes B and A gets
// "A;B;", with a separator after the last one too. Grouping leaves one row per company and
// product, so the join multiplies no products, and those without classes stay, with a null. The
// outer query must use the table Productos under that very name. The alias replaces every %1 and
// goes into the SQL as it stands, so it must be a plain identifier chosen in code, never text
// typed by a user.
QString JoinClasificacionFitosanitario(const QString& alias)
{
    // The classes of one product in order, aggregated from an ordered
    // subquery (string_agg: the server's, or the SQLite driver's).
    return QStringLiteral("LEFT JOIN (SELECT p1.Empresa, p1.Producto, "
                          "(SELECT string_agg(t.c, '') FROM (SELECT p2.ClasificacionFitosanitario || ';' AS c "
                          "FROM ProductosClasificacionFitosanitarios p2 WHERE p2.Empresa = p1.Empresa AND "
                          "p2.Producto = p1.Producto ORDER BY p2.ClasificacionFitosanitario) t) AS ClasificacionFitosanitario "
                          "FROM ProductosClasificacionFitosanitarios p1 GROUP BY p1.Empresa, p1.Producto) %1 "
                          "ON (Productos.Empresa = %1.Empresa AND Productos.Codigo = %1.Producto)")
        .arg(alias);
}

} // namespace products
