/*
 * Defines the master tables of allergens, phytosanitary classes and analysis codes, with a
 * drop-down list for each. Two routines also write rows: one appends the fixed list of classes to
 * its own component, the other adds one row per analysis code to a component given by the caller.
 * Both switch the controls off while they write, and a local guard switches them on again however
 * the routine ends. RegisterAuxiliaresProductos makes the components and lists known to the
 * framework.
 */
#include "masters/dmAuxiliaresProductos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "masters/mastersSchema.h"

#include <memory>

namespace masters {

namespace {

// One factory for the three lists below. The component type is fixed at compile time and the
// lambda captures nothing, so the factory can be kept and called later.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory ProductSideFactory()
{
    return [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<DC>(o, connection);
    };
}

} // namespace

// ------------------------------------------------------------ allergens

void TdcAlergenos::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Alergenos"));
}

void TdcAlergenos::DefineFields()
{
    SetCaption(QStringLiteral("Alérgenos"));
    Decorate<TkxStringField>("Nombre", QStringLiteral("Nombre"))->SetRequired(true);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 40);
}

// ------------------------------------------------------------ phytosanitary classes

const QList<TdcClasificacionFitosanitarios::TStandardClass>& TdcClasificacionFitosanitarios::StandardClasses()
{
    // Built on the first call and shared afterwards, so the reference returned stays valid. The
    // texts are read back as UTF-8, and their order here is the order in which they are appended.
    static const QList<TStandardClass> classes{
        {"Cat. A", "Productos de toxicidad baja"},
        {"Cat. B", "Productos moderadamente tóxicos"},
        {"Cat. C", "Productos muy peligrosos"},
        {"Xn", "Nocivo"},
        {"T", "Tóxico"},
        {"T+", "Muy tóxico"},
        {"C", "Corrosivos"},
        {"Xi", "Irritante"},
        {"F", "Fácilmente inflamables"},
        {"E", "Explosivos"},
    };
    return classes;
}

void TdcClasificacionFitosanitarios::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("ClasificacionFitosanitarios"));
}

void TdcClasificacionFitosanitarios::DefineFields()
{
    SetCaption(QStringLiteral("Tabla Clasificación Fitosanitarios"));
    auto* codigo = Decorate<TkxStringField>("Codigo", QStringLiteral("Codigo"), 8);
    codigo->SetRequired(true);
    codigo->GetAnnex()->SetIsCode(true);
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Descripción"), 30);
}

// Appends every class without looking for codes already present, and returns how many it posted.
// An exception from Post is not caught and nothing is undone here: if the third class is refused,
// the first two have already been posted.
int TdcClasificacionFitosanitarios::SeedStandardClasses()
{
    DisableControls();
    // The destructor runs on an exception as well, so a failed Post cannot leave the controls
    // disabled.
    struct Enable {
        TkxDataComponent* dc;
        ~Enable() { dc->EnableControls(); }
    } enable{this};
    int written = 0;
    for (const TStandardClass& c : StandardClasses()) {
        Append();
        FieldByName(QStringLiteral("Codigo"))->SetAsString(QString::fromUtf8(c.Codigo));
        FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString::fromUtf8(c.Descripcion));
        Post();
        ++written;
    }
    return written;
}

// ------------------------------------------------------------ analysis codes

void TdcCodigosAnalisis::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("CodigosAnalisis"));
}

void TdcCodigosAnalisis::DefineFields()
{
    SetCaption(QStringLiteral("BIO Códigos Análisis"));
    auto* codigo = Decorate<TkxStringField>("Codigo", QStringLiteral("Variable"));
    codigo->SetRequired(true);
    codigo->GetAnnex()->SetIsCode(true);
    Decorate<TkxStringField>("CodigoInterno", QStringLiteral("Código Interno"));
    Decorate<TkxSmallintField>("Orden", QStringLiteral("Orden"));
}

// Reads the codes by Orden, so the rows are added in that order. A component passed in `given` is
// selected anew and its cursor moved, so the caller must not count on its earlier position; with
// null, a temporary one is created on the connection of `analisis`.
int AnadirAnalisisPorCodigo(TkxDataComponent& analisis, TdcCodigosAnalisis* given)
{
    std::unique_ptr<TdcCodigosAnalisis> own;
    if (!given) own.reset(CreateDataComponent<TdcCodigosAnalisis>(nullptr, analisis.Connection()));
    TdcCodigosAnalisis* codes = given ? given : own.get();
    // With nothing selected it returns before the controls are touched, so the guard below is not
    // needed yet.
    if (!codes->SelectAll(QStringLiteral("Orden"))) return 0;
    analisis.DisableControls();
    struct Enable {
        TkxDataComponent& dc;
        ~Enable() { dc.EnableControls(); }
    } enable{analisis};
    int written = 0;
    for (codes->First(); !codes->Eof(); codes->Next()) {
        // The first refusal ends the copying without an error for the caller: rows already posted
        // stay and are counted. With five codes and the third refused, the result is 2. Exceptions
        // not derived from EkxBase still pass through.
        try {
            analisis.Append();
            analisis.FieldByName(QStringLiteral("Analisis"))->SetAsString(codes->FieldByName(QStringLiteral("Codigo"))->AsString());
            analisis.Post();
        } catch (const EkxBase&) {
            // Append itself may have failed, leaving no insert to cancel, so the state is tested
            // first.
            if (analisis.GetState() != TDataSetState::Browse) analisis.Cancel();
            break;
        }
        ++written;
    }
    return written;
}

// ------------------------------------------------------------ lookup lists

TluAlergenos::TluAlergenos(QObject* owner)
    : TkxDataComponentLookUpList(owner, ProductSideFactory<TdcAlergenos>(), QStringLiteral("Nombre"), QStringLiteral("Nombre"),
                                 QStringLiteral("Nombre"))
{
    // Sets the main connection explicitly, as the phytosanitary list also does; the list of
    // analysis codes sets none in its constructor.
    SetConnection(MainConnection());
    SetModuleName(QStringLiteral("TqzGN047"));
}

TluClasificacionFitosanitarios::TluClasificacionFitosanitarios(QObject* owner)
    : TkxDataComponentLookUpList(owner, ProductSideFactory<TdcClasificacionFitosanitarios>(), QStringLiteral("Codigo"),
                                 QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetConnection(MainConnection());
    SetRowCount(20);
    SetModuleName(QStringLiteral("TqzGN052"));
}

TluCodigosAnalisis::TluCodigosAnalisis(QObject* owner)
    : TkxDataComponentLookUpList(owner, ProductSideFactory<TdcCodigosAnalisis>(), QStringLiteral("Codigo"), QStringLiteral("Codigo"),
                                 QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN038"));
}

// Components are registered by type alone, but each list also needs its name as text, so renaming
// a list class means changing that string by hand.
void RegisterAuxiliaresProductos()
{
    RegisterDataComponentClass<TdcAlergenos>();
    RegisterDataComponentClass<TdcClasificacionFitosanitarios>();
    RegisterDataComponentClass<TdcCodigosAnalisis>();
    RegisterLookUpListClass(QStringLiteral("TluAlergenos"), LookUpListClassOf<TluAlergenos>());
    RegisterLookUpListClass(QStringLiteral("TluClasificacionFitosanitarios"), LookUpListClassOf<TluClasificacionFitosanitarios>());
    RegisterLookUpListClass(QStringLiteral("TluCodigosAnalisis"), LookUpListClassOf<TluCodigosAnalisis>());
}

} // namespace masters
