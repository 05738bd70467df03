/*
 * Describes warehouses, their inspections and the analyses of each inspection as data components
 * over three tables, and answers which active warehouses a listing may offer. The detail windows
 * form a chain: a calculated field's edit button on a warehouse opens its inspections, and one on
 * an inspection opens its analyses, each time after posting the pending record and with the
 * component passed as link. The listing functions share one query builder. FillListaAlmacenes
 * writes group entries with a prefix that ExpandGrupoAlmacenes later recognises and turns back
 * into warehouse codes, so both must use the same constant.
 */
#include "products/dmAlmacenes.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedModule.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresProductos.h"
#include "masters/dmTransporte.h"
#include "products/productsFields_p.h"
#include "products/productsSchema.h"

#include <QDateTime>

namespace products {

const QString kGrupoAlmacenesPrefix = QStringLiteral("Grupo: ");

namespace {

const QString kWarehousePercentFormat = QStringLiteral("#,##0.00;; ");
const QString kCodigo = QStringLiteral("Codigo");
// What the calculated fields that open a detail window show.
const QString kOpenDetail = QStringLiteral("...");

// True for a changed existing record and for a new one alike; the methods that open a detail
// window use it to decide whether to post first.
bool EditingRecord(const TkxDataComponent& dc)
{
    const TDataSetState state = dc.GetState();
    return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

// A calculated text field whose edit button runs `open`.
void AddOpenDetailField(TkxDataComponent& dc, const char* name, const QString& label, std::function<void()> open)
{
    // The field has no column behind it: its text comes from the component's OnCalcFields, so a
    // field added here also needs a line there. The callback captures the component itself, which
    // must therefore be alive whenever the button is used.
    TField* f = dc.AddField(QString::fromLatin1(name), TFieldType::String, 30);
    f->SetDisplayLabel(label);
    f->SetDisplayWidth(5);
    GetFieldAnnex(f)->OnEditButton = [open = std::move(open)](TkxFieldAnnex*) { open(); };
}

} // namespace

// ------------------------------------------------------------ warehouses

void TdcAlmacenes::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("Almacenes"));
}

void TdcAlmacenes::DefineFields()
{
    SetCaption(QStringLiteral("Almacenes"));
    auto* codigo = fields::Code(*this, kCodigo, QStringLiteral("Código"));
    codigo->SetRequired(true);
    codigo->GetAnnex()->LookupModule = QStringLiteral("TqzGN014B");
    Decorate<TkxStringField>("Descripcion", QStringLiteral("Nombre"));
    fields::SiNo(*this, QStringLiteral("Activo"), QStringLiteral("Activo"));
    Decorate<TkxStringField>("Direccion1", QStringLiteral("Dirección"), 30);
    Decorate<TkxStringField>("Direccion2", QStringLiteral("Dirección (Cont.)"), 30);
    Decorate<TkxStringField>("Poblacion", QStringLiteral("Población"), 20);
    Decorate<TkxStringField>("CPostal", QStringLiteral("Cod. Postal"), 5);
    Decorate<TkxStringField>("Provincia", QStringLiteral("Provincia"));
    Decorate<TkxStringField>("Pais", QStringLiteral("País"));
    Decorate<TkxStringField>("Responsable", QStringLiteral("Responsable"));
    // Builds the names Telefono1 to Telefono3 with the labels "Teléfono 1" to "Teléfono 3"; the
    // e-mail and free text fields below follow the same pattern, so the suffixes must match the
    // table's columns.
    for (const char* n : {"1", "2", "3"})
        Decorate<TkxStringField>(QStringLiteral("Telefono") + QLatin1String(n), QStringLiteral("Teléfono ") + QLatin1String(n));
    Decorate<TkxStringField>("Fax", QStringLiteral("Fax"));
    for (const char* n : {"1", "2"})
        Decorate<TkxStringField>(QStringLiteral("EMail") + QLatin1String(n), QStringLiteral("EMail ") + QLatin1String(n));
    fields::Code(*this, QStringLiteral("Transportista"), QStringLiteral("Transportista"), -1, false, true)
        ->GetAnnex()
        ->LookupListClass = LookUpListClassOf<masters::TluTransportistas>();
    fields::Code(*this, QStringLiteral("Grupo"), QStringLiteral("Grupo"), -1, false, true);
    Decorate("Comentario", QStringLiteral("Comentario"), 30);
    for (const char* n : {"1", "2"})
        Decorate<TkxStringField>(QStringLiteral("LibreTexto") + QLatin1String(n), QStringLiteral("Libre Texto ") + QLatin1String(n));
    Decorate<TkxDateTimeField>("LibreFecha1", QStringLiteral("Libre Fecha 1"));
    Decorate<TkxIntegerField>("LibreEntero1", QStringLiteral("Libre Entero 1"));
    Decorate<TkxBCDField>("LibreNumerico1", QStringLiteral("Libre Numérico 1"));
    // FechaCreado, FechaModificado and Operador are required, yet OnNewRecord below does not set
    // them: BeforePost gives them their values.
    Decorate<TkxDateTimeField>("FechaCreado", QStringLiteral("Fecha Creado"))->SetRequired(true);
    Decorate<TkxDateTimeField>("FechaModificado", QStringLiteral("Fecha Modificado"))->SetRequired(true);
    auto* operador = Decorate<TkxSmallintField>("Operador", QStringLiteral("Operador"));
    operador->SetRequired(true);
    operador->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluUsuarios"));
    AddOpenDetailField(*this, "CALInspeccion", QStringLiteral("Inspección..."), [this] { AbrirInspecciones(); });
}

void TdcAlmacenes::OnNewRecord()
{
    // The base class goes first, so that the value set here is the one that remains.
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Activo"))->SetAsInteger(1);
}

void TdcAlmacenes::OnCalcFields()
{
    FieldByName(QStringLiteral("CALInspeccion"))->SetAsString(kOpenDetail);
}

void TdcAlmacenes::BeforePost()
{
    // Read once, so that a new warehouse gets exactly the same creation and modification time.
    const QDateTime now = QDateTime::currentDateTime();
    FieldByName(QStringLiteral("FechaModificado"))->SetAsDateTime(now);
    TField* creado = FieldByName(QStringLiteral("FechaCreado"));
    // Only an empty creation date is filled, which keeps the first one through all later edits.
    if (creado->IsNull()) creado->SetAsDateTime(now);
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

void TdcAlmacenes::AbrirInspecciones()
{
    // The pending record is posted before the window opens, because inspections hang from the
    // warehouse's code and need it stored. If Post throws, the window is not shown.
    if (EditingRecord(*this)) Post();
    // The active state is tested first, so no field is read from a closed component. Without a
    // code there is nothing to link inspections to, and the call ends quietly.
    if (!GetActive() || FieldByName(kCodigo)->AsString().isEmpty()) return;
    ShowLinkedModule(QStringLiteral("TqzGN014I"), this);
}

// ------------------------------------------------------------ inspections

void TdcAlmacenesInspecciones::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("AlmacenesInspecciones"));
}

void TdcAlmacenesInspecciones::DefineFields()
{
    SetCaption(QStringLiteral("Inspecciones Almacenes"));
    auto* almacen = Decorate<TkxStringField>("Almacen", QStringLiteral("Almacén"));
    almacen->SetRequired(true);
    // This list offers only active warehouses, because TluAlmacenes::RefreshList filters on
    // Activo.
    almacen->GetAnnex()->LookupListClass = LookUpListClassOf<TluAlmacenes>();
    auto* fecha = Decorate<TkxDateTimeField>("Fecha", QStringLiteral("Fecha"));
    fecha->SetRequired(true);
    fecha->GetAnnex()->DateOnly = true;
    Decorate<TkxFloatField>("PorcHumedad", QStringLiteral("% Humedad"))->SetDisplayFormat(kWarehousePercentFormat);
    Decorate<TkxFloatField>("PorcAcidez", QStringLiteral("% Acidez"))->SetDisplayFormat(kWarehousePercentFormat);
    Decorate<TkxFloatField>("PorcImpurezas", QStringLiteral("% Impurezas"))->SetDisplayFormat(kWarehousePercentFormat);
    Decorate<TkxStringField>("Comentario", QStringLiteral("Comentario"), 30);
    AddOpenDetailField(*this, "CALAnalisis", QStringLiteral("Analisis"), [this] { AbrirAnalisis(); });
}

void TdcAlmacenesInspecciones::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    // The time is set to midnight because the date is part of what identifies an inspection:
    // SelectOfInspection compares Fecha for equality, so a stray time of day would keep a search
    // by plain date from finding it.
    FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(CurrentDate(), QTime(0, 0)));
}

void TdcAlmacenesInspecciones::OnCalcFields()
{
    FieldByName(QStringLiteral("CALAnalisis"))->SetAsString(kOpenDetail);
}

void TdcAlmacenesInspecciones::AbrirAnalisis()
{
    // Same order as in AbrirInspecciones: post, then check, then show. Here the date is the value
    // the analyses depend on, so a null Fecha stops the call.
    if (EditingRecord(*this)) Post();
    if (!GetActive() || FieldByName(QStringLiteral("Fecha"))->IsNull()) return;
    ShowLinkedModule(QStringLiteral("TqzGN014A"), this);
}

bool TdcAlmacenesInspecciones::SelectOfWarehouse(const QString& almacen)
{
    return SelectWhere({QStringLiteral("Almacen")}, 0, QStringLiteral("Fecha"), almacen, QStringLiteral("="));
}

// ------------------------------------------------------------ analyses of an inspection

void TdcAlmacenesInspeccionesAnalisis::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("AlmacenesInspeccionesAnalisis"));
}

void TdcAlmacenesInspeccionesAnalisis::DefineFields()
{
    SetCaption(QStringLiteral("Analisis Almacen"));
    Decorate<TkxStringField>("Almacen", QStringLiteral("Almacén"))->SetRequired(true);
    auto* fecha = Decorate<TkxDateTimeField>("Fecha", QStringLiteral("Fecha"));
    fecha->SetRequired(true);
    fecha->GetAnnex()->DateOnly = true;
    auto* analisis = Decorate<TkxStringField>("Analisis", QStringLiteral("Analisis"));
    analisis->SetRequired(true);
    analisis->GetAnnex()->SetIsCode(true);
    analisis->GetAnnex()->LookupListClass = LookUpListClassOf<masters::TluCodigosAnalisis>();
    Decorate<TkxFloatField>("Valor", QStringLiteral("Valor"));
}

bool TdcAlmacenesInspeccionesAnalisis::SelectOfInspection(const QString& almacen, const QDateTime& fecha)
{
    // The fields, values and operators are matched by position: Almacen with the first value and
    // "=", Fecha with the second. A condition added to one list needs its partner in the other
    // two.
    return SelectWhere({QStringLiteral("Almacen"), QStringLiteral("Fecha")}, 0, QStringLiteral("Analisis"),
                       VariantList{Variant(almacen), Variant(fecha)}, VariantList{QStringLiteral("="), QStringLiteral("=")});
}

int TdcAlmacenesInspeccionesAnalisis::SeedAnalyses(masters::TdcCodigosAnalisis* given)
{
    // The component passes itself as the target that receives the rows; a null `given` is handed
    // on unchanged.
    return masters::AnadirAnalisisPorCodigo(*this, given);
}

// ------------------------------------------------------------ lookup list

TluAlmacenes::TluAlmacenes(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              // The list does not get a ready component: it calls this function with the owner and
              // connection it wants the component to use.
              return CreateDataComponent<TdcAlmacenes>(o, connection);
          },
          kCodigo, QStringLiteral("Codigo;Descripcion"), kCodigo)
{
    SetModuleName(QStringLiteral("TqzGN014"));
}

void TluAlmacenes::RefreshList()
{
    // Without a data component there is nothing to refresh. Otherwise it selects the rows with
    // Activo equal to 1, ordered by code, so a deactivated warehouse drops out at the next
    // refresh.
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Activo")}, 0, kCodigo, Variant(1), Variant(QStringLiteral("=")));
}

// ------------------------------------------------------------ warehouse choices of listings

namespace {

// `column` of the company's active warehouses (DISTINCT when asked), of
// one group when given (its name bound, letter case ignored as the
// database's comparison of names does), ordered by the column.
QStringList ActiveWarehouseValues(TkxConnection* connection, const QString& column, bool distinct,
                                  const QString* grupo = nullptr)
{
    // Resolved once because the query and the dialect that writes the group comparison must belong
    // to the same connection.
    TkxConnection* on = connection ? connection : MainConnection();
    TkxQuery q;
    q.SetConnection(on);
    // The column name goes into the SQL text as it stands, since a column cannot be a bound
    // parameter. Callers must pass a fixed name from the code; here these are Grupo and Codigo.
    q.SetSQL({QStringLiteral("SELECT ") + (distinct ? QStringLiteral("DISTINCT ") : QString()) + column,
              QStringLiteral("FROM"),
              QStringLiteral("    Almacenes"),
              QStringLiteral("WHERE"),
              QStringLiteral("    ("),
              QStringLiteral("\t    Empresa = :PARAM_EMPRESA AND Activo = 1") +
                  (grupo ? QStringLiteral(" AND ") + on->Dialect().EqualsCI(QStringLiteral("Grupo"), QStringLiteral(":PARAM_GRUPO"))
                         : QString()),
              QStringLiteral("    )"),
              QStringLiteral("ORDER BY ") + column});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    // Bound under the same condition that added the group comparison, because the parameter exists
    // in the SQL only then.
    if (grupo) q.ParamByName(QStringLiteral("PARAM_GRUPO")).SetAsString(*grupo);
    q.Open();
    QStringList values;
    for (q.First(); !q.Eof(); q.Next()) values << q.Fields().at(0)->AsString();
    q.Close();
    return values;
}

} // namespace

void FillListaAlmacenes(QStringList& list, TkxConnection* connection)
{
    list.clear();
    // With active warehouses 01 and 03 in group Norte and 02 without a group, the distinct groups
    // are an empty one and Norte. The empty one is skipped, and the list becomes "Grupo: Norte",
    // "01", "02", "03".
    for (const QString& grupo : ActiveWarehouseValues(connection, QStringLiteral("Grupo"), true))
        if (!grupo.isEmpty()) list << kGrupoAlmacenesPrefix + grupo;
    list << ActiveWarehouseValues(connection, kCodigo, false);
}

QString ExpandGrupoAlmacenes(const QString& entry, TkxConnection* connection)
{
    // An entry shorter than the prefix simply fails the comparison and comes back unchanged. A
    // single code is not looked up, so it is returned even if no active warehouse has it.
    if (entry.left(kGrupoAlmacenesPrefix.size()).compare(kGrupoAlmacenesPrefix, Qt::CaseInsensitive) != 0) return entry;
    // The prefix has 7 characters, counting its final blank, so "grupo: Norte" leaves "Norte",
    // which gives "01|03" when those are its active warehouses. A caller must expect an empty
    // result, from a group without active warehouses or from an empty entry, and decide what that
    // means for its filter.
    const QString grupo = entry.mid(kGrupoAlmacenesPrefix.size(), 100);
    return ActiveWarehouseValues(connection, kCodigo, false, &grupo).join(u'|');
}

void FillCodigosAlmacenes(QStringList& list, TkxConnection* connection)
{
    list = ActiveWarehouseValues(connection, kCodigo, false);
}

void RegisterAlmacenes()
{
    // The list is also registered under its name, so that a field can ask for it through
    // LookUpListClassByName, as Operador does above with TluUsuarios, without including its
    // header.
    RegisterDataComponentClass<TdcAlmacenes>();
    RegisterDataComponentClass<TdcAlmacenesInspecciones>();
    RegisterDataComponentClass<TdcAlmacenesInspeccionesAnalisis>();
    RegisterLookUpListClass(QStringLiteral("TluAlmacenes"), LookUpListClassOf<TluAlmacenes>());
}

} // namespace products
