/*
 * Ties the staff tables to the data-component framework: which schema table each component reads,
 * how its fields are captioned, restricted and linked to drop-down lists, and, for employees and
 * schedules, what a new record starts with and what is stamped on saving. The rows in the
 * DefineFields methods pass through DecorateStaff, which writes them into the field and its annex;
 * lists and windows are named there by text. Each drop-down list builds its own data component
 * through a factory. An employee's terminal code goes through the sealed-field helpers in both
 * directions. The alias query stands apart from the components and can open a connection of its
 * own.
 */
#include "masters/dmPersonal.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/mastersSchema.h"

namespace masters {

namespace {

// The three messages of the employee's Validate: a value is missing, a leave date lies before the
// contract date, or a value is filled in that the current state does not admit.
const QString kStaffNoVacio = QStringLiteral("No puede quedarse sin rellenar.");
const QString kStaffInferior = QStringLiteral("Su valor es inferior al permitido");
const QString kStaffIncorrecto = QStringLiteral("Valor Incorrecto");

// What a field shows and accepts.
struct StaffLook {
    const char* name;
    // Read as UTF-8 because captions carry accents ("Cód. Empleado"); the field name above is
    // plain ASCII and is read as Latin-1.
    const char* caption;
    // 0 means no width is given; DecorateStaff then passes -1 to Decorate.
    int width = 0;
    bool required = false;
    bool code = false;       // IsCode
    bool nullIfEmpty = false;
    int editMode = 0;        // 0 always, 1 never, 2 only while new
    // Class name of the drop-down list, resolved with LookUpListClassByName; null leaves the
    // field's list as it was.
    const char* lookup = nullptr;
    const char* module = nullptr;
};

// Applies each row to the field of that name. The flags only switch things on: a false or null
// entry leaves what the field already had. The edit mode is the exception, since it is written for
// every row, so decorating a field a second time without giving a mode puts it back to 0.
void DecorateStaff(TkxDataComponent& dc, std::initializer_list<StaffLook> looks)
{
    for (const StaffLook& l : looks) {
        // "Nombre" with width 20 passes 20, while "NIF" with no width passes -1.
        TField* f = dc.Decorate(QString::fromLatin1(l.name), QString::fromUtf8(l.caption), l.width ? l.width : -1);
        if (l.required) f->SetRequired(true);
        TkxFieldAnnex* annex = GetFieldAnnex(f);
        // A field without an annex still gets its caption, width and required mark; only the
        // settings kept in the annex are skipped.
        if (!annex) continue;
        if (l.code) annex->SetIsCode(true);
        if (l.nullIfEmpty) annex->NullIfBlank = true;
        annex->InputKind = uint8_t(l.editMode);
        if (l.lookup) annex->LookupListClass = LookUpListClassByName(QString::fromLatin1(l.lookup));
        if (l.module) annex->LookupModule = QString::fromLatin1(l.module);
    }
}

// Puts the option texts, joined in the order given, into the display format of a field that holds
// a number. The order therefore has to follow the numbers the field stores.
void StaffOptions(TkxDataComponent& dc, const char* name, const QStringList& options)
{
    TField* f = dc.DeclaredField(QString::fromLatin1(name));
    f->SetDisplayFormat(JoinOptions(options));
    f->SetAlignment(Qt::AlignLeft);
}

void StaffBoolean(TkxDataComponent& dc, const char* name)
{
    if (TkxFieldAnnex* annex = GetFieldAnnex(dc.DeclaredField(QString::fromLatin1(name)))) annex->SetIsBoolean(true);
}

// Called from BeforePost, so each save overwrites both values, whatever the record held. It suits
// only tables that have both columns; in the two that use it, these fields are declared with edit
// mode 1, so the user cannot type in them.
void StampStaffChange(TkxDataComponent& dc)
{
    dc.FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(QDateTime::currentDateTime());
    dc.FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

// Text made only of spaces counts as empty, so typing blanks does not satisfy a check for a
// missing value.
bool StaffEmptyValue(const TField* f)
{
    return f->IsNull() || f->AsString().trimmed().isEmpty();
}

// A stored value that does not give a valid date counts as empty too, which keeps it out of the
// date comparison in Validate.
bool StaffEmptyDate(const TField* f)
{
    return f->IsNull() || !f->AsDateTime().isValid();
}

// Common look of the small masters: a code and a description 30 wide. The code is optional unless
// the caller asks otherwise, and it gets neither the code flag nor an edit restriction here.
void DecorateStaffMaster(TkxDataComponent& dc, const char* caption, const char* codeCaption, const char* descriptionCaption,
                             bool codeRequired = false)
{
    dc.SetCaption(QString::fromUtf8(caption));
    DecorateStaff(dc, {{"Codigo", codeCaption, 0, codeRequired}, {"Descripcion", descriptionCaption, 30}});
}

} // namespace

// ------------------------------------------------------------ employees

void TdcRHEmpleados::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("RHEmpleados"));
}

// Decorates the whole table first and then adjusts single fields, because DecorateStaff writes the
// edit mode of every row and would undo an earlier change to it. The calculated full name is added
// at the end.
void TdcRHEmpleados::DefineFields()
{
    SetCaption(QStringLiteral("Empleados"));
    // The values are positional: name, caption, width, required, code, null if empty, edit mode,
    // list, window. The row of "Estado" reads: default width, optional, not flagged as a code,
    // null when blank, editable at any time, list TluEstados.
    DecorateStaff(*this, {
                        {"Codigo", "Cód. Empleado", 0, true, false, false, 0, nullptr, "TqzPE010"},
                        {"Nombre", "Nombre Empleado", 20, true},
                        {"Apellido1", "Apellido 1", 20},
                        {"Apellido2", "Apellido 2", 20},
                        {"Alias", "Alias", 30},
                        {"Estatus", "Estatus"},
                        {"NIF", "NIF"},
                        {"Cargo", "Cargo"},
                        {"Categoria", "Categoría", 0, false, false, true, 0, "TluRHCategorias"},
                        {"Direccion1", "Dirección 1"},
                        {"Direccion2", "Dirección 2"},
                        {"Poblacion", "Población"},
                        {"CPostal", "C. Postal"},
                        {"Estado", "Provincia", 0, false, false, true, 0, "TluEstados"},
                        {"Pais", "Pais", 0, false, false, true, 0, "TluRHPaises"},
                        {"Idioma", "Idioma", 0, false, false, true},
                        {"Extension", "Extensión"},
                        {"Telefono1", "Teléfono 1", 12},
                        {"Telefono2", "Teléfono 2", 12},
                        {"MovilEmpresa", "Movil Empresa", 12},
                        {"Fax", "Fax", 12},
                        {"EMail1", "EMail 1"},
                        {"EMail2", "EMail 2"},
                        {"Comentario", "Comentario", 30},
                        {"MensajeAviso", "Mensaje Aviso", 60},
                        {"FechaAlta", "Fecha Creado", 0, false, false, false, 2},
                        {"FechaNacimiento", "Fecha Nacimiento"},
                        {"Sexo", "Sexo"},
                        {"FechaContrato", "Fecha Alta", 0, true},
                        {"FechaInactividad", "Fecha Inactividad"},
                        {"CausaInactividad", "Causa Inactividad/Baja", 0, false, false, true, 0, "TluRHCausasInactividad"},
                        {"FechaBaja", "Fecha Baja"},
                        {"Centro", "Centro", 0, false, false, true, 0, "TluRHCentros"},
                        {"Departamento", "Departamento", 0, false, false, true, 0, "TluRHDepartamentos"},
                        {"NumSS", "Núm. S.S."},
                        {"Horario", "Horario", 0, false, false, true, 0, "TluRHHorariosCab"},
                        {"ControlMarcajes", "Controlar Marcajes"},
                        {"TerminalID", "ID en Terminal", 0, false, false, true},
                        {"TerminalContrasenya", "Contraseña en Terminal", 0, false, false, true},
                        {"Actualizado", "Actualizado", 0, false, false, false, 1},
                        {"Operador", "Operador", 0, false, false, false, 1, "TluUsuarios"},
                        {"LibreClave1", "Libre Clave 1"},
                        {"LibreClave2", "Libre Clave 2"},
                        {"LibreTexto1", "Libre Texto 1"},
                        {"LibreTexto2", "Libre Texto 2"},
                        {"LibreFecha1", "Libre Fecha 1"},
                        {"LibreEntero1", "Libre Entero 1"},
                        {"LibreNumerico1", "Libre Numerico 1"},
                    });
    for (const char* name : {"Nombre", "Alias"})
        GetFieldAnnex(DeclaredField(QString::fromLatin1(name)))->LikeSearch = true;
    GetFieldAnnex(DeclaredField(QStringLiteral("Codigo")))->PositiveCode = true;
    // The order matches TRHEstatus (Activo 0, Inactivo 1, Baja 2), on which Validate decides.
    // Reordering the texts alone would show a state under the wrong name.
    StaffOptions(*this, "Estatus", {QStringLiteral("Activo"), QStringLiteral("Inactivo"), QStringLiteral("Baja")});
    // The first option is blank, so position 0 shows no choice; Hombre is 1 and Mujer is 2.
    StaffOptions(*this, "Sexo", {QString(), QStringLiteral("Hombre"), QStringLiteral("Mujer")});
    StaffBoolean(*this, "ControlMarcajes");
    // The sealed terminal code is never shown, and the audit trail records
    // only that it changed.
    TField* secret = DeclaredField(QStringLiteral("TerminalContrasenya"));
    secret->SetVisible(false);
    GetFieldAnnex(secret)->Secret = true;
    // Replaces the mode 0 that the row above gave it, so the code cannot be typed on a form;
    // SetTerminalPassword is the way to change it from the program.
    GetFieldAnnex(secret)->InputKind = 1;
    // Not a column of the table: OnCalcFields fills it from the name and the two surnames.
    AddField(QStringLiteral("CALNombreCompleto"), TFieldType::String, 100)->SetDisplayLabel(QStringLiteral("Nombre Completo"));
}

// The base class runs first, so the values set here prevail over any it gives. An active state
// with no cause and no leave dates is what the default branch of Validate accepts.
void TdcRHEmpleados::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("FechaAlta"))->SetAsDateTime(QDateTime::currentDateTime());
    // Stored at midnight because Validate compares whole date-times. With the time included, a
    // contract signed at 10:30 would be later than a leave date of the same day at 00:00, and that
    // leave date would be refused.
    FieldByName(QStringLiteral("FechaContrato"))->SetAsDateTime(QDateTime(CurrentDate(), QTime(0, 0)));
    FieldByName(QStringLiteral("ControlMarcajes"))->SetAsInteger(1);
    FieldByName(QStringLiteral("Estatus"))->SetAsInteger(int(TRHEstatus::Activo));
}

// Keeps the state, the cause and the leave dates consistent with one another. Each error carries
// the field at fault and also the employee's code, so that the message can be tied to a record.
void TdcRHEmpleados::Validate()
{
    TkxDataComponent::Validate();
    const TField* key = FieldByName(QStringLiteral("Codigo"));
    const TField* causa = FieldByName(QStringLiteral("CausaInactividad"));
    const TField* contrato = FieldByName(QStringLiteral("FechaContrato"));
    // Shared by the two leaving states, with the date that belongs to each. The order counts: the
    // date must be known to be present before it is compared.
    const auto checkLeave = [&](const TField* fecha) {
        if (StaffEmptyValue(causa)) RaiseFieldError(causa, kStaffNoVacio, key);
        if (StaffEmptyDate(fecha)) RaiseFieldError(fecha, kStaffNoVacio, key);
        // The comparison is strict, so leaving on the contract day itself is accepted: with a
        // contract of 1 March, 1 March passes and 28 February of that year is refused. Without a
        // contract date there is nothing to compare.
        if (!StaffEmptyDate(contrato) && contrato->AsDateTime() > fecha->AsDateTime()) RaiseFieldError(fecha, kStaffInferior, key);
    };
    // Only the date of the current state is checked. An employee in Baja may thus keep the
    // FechaInactividad of an earlier inactive period.
    switch (FieldByName(QStringLiteral("Estatus"))->AsInteger()) {
    case int(TRHEstatus::Inactivo):
        checkLeave(FieldByName(QStringLiteral("FechaInactividad")));
        break;
    case int(TRHEstatus::Baja):
        checkLeave(FieldByName(QStringLiteral("FechaBaja")));
        break;
    // Covers Activo and any number outside the enum. The cause and both dates must be empty here,
    // so bringing an employee back to active means clearing them first.
    default:
        if (!StaffEmptyValue(causa)) RaiseFieldError(causa, kStaffIncorrecto, key);
        for (const char* name : {"FechaInactividad", "FechaBaja"}) {
            const TField* f = FieldByName(QString::fromLatin1(name));
            if (!StaffEmptyDate(f)) RaiseFieldError(f, kStaffIncorrecto, key);
        }
        break;
    }
}

// Last step before the record is written. A code set through SetTerminalPassword arrives already
// sealed, so the sealing call below meets sealed values as well as plain ones.
void TdcRHEmpleados::BeforePost()
{
    StampStaffChange(*this);
    // A code typed into the field directly (an import, a script) is sealed
    // before it reaches the database.
    SealFieldBeforePost(FieldByName(QStringLiteral("TerminalContrasenya")));
}

// Joins the three parts with single spaces and trims the ends, so a missing second surname leaves
// no trailing space: "Ana", "Ruiz" and "" give "Ana Ruiz".
void TdcRHEmpleados::OnCalcFields()
{
    const QString full = FieldByName(QStringLiteral("Nombre"))->AsString() + u' ' +
                         FieldByName(QStringLiteral("Apellido1"))->AsString() + u' ' +
                         FieldByName(QStringLiteral("Apellido2"))->AsString();
    FieldByName(QStringLiteral("CALNombreCompleto"))->SetAsString(full.trimmed());
}

// Opens the sealed value on each call and keeps no clear copy in the component.
QString TdcRHEmpleados::TerminalPassword() const
{
    return OpenSealedField(FieldByName(QStringLiteral("TerminalContrasenya")));
}

// Only the field of the current record changes here; the table gets the sealed value when the
// record is posted.
void TdcRHEmpleados::SetTerminalPassword(const QString& plain)
{
    SetSealedField(FieldByName(QStringLiteral("TerminalContrasenya")), plain);
}

// ------------------------------------------------------------ schedules

void TdcRHHorariosCab::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("RHHorariosCab"));
}

// The code can be entered only while the record is new. Employees (Horario) and work centres
// (HorarioTaller) pick a schedule through a list whose key is this code, so changing it later
// would leave them pointing at the old one.
void TdcRHHorariosCab::DefineFields()
{
    SetCaption(QStringLiteral("Horarios Cab."));
    DecorateStaff(*this, {
                        {"Codigo", "Nombre Horario", 0, false, true, false, 2, nullptr, "TqzPE210"},
                        {"Descripcion", "Descripción Horario", 30},
                        {"MargenEntrada", "Minutos Permitidos sin Justificar"},
                        {"MargenPuntualidad", "Minutos Margen Puntualidad"},
                        {"CalcularHorasExtras", "¿Calcular Horas Extras?"},
                        {"MargenExtraCalculo", "Horas Extras - Calcular a partir de Minutos"},
                        {"MargenExtraCortesia", "Horas Extras - Minutos de Cortesia"},
                        {"MargenExtraTramos", "Horas Extras - Calcular en Tramos de Minutos"},
                        {"Comentario", "Comentario"},
                        {"Creado", "Creado", 0, false, false, false, 2},
                        {"Actualizado", "Actualizado", 0, false, false, false, 1},
                        {"Operador", "Operador", 0, false, false, false, 1, "TluUsuarios"},
                        {"VerHorarios", "Ver Horarios"},
                    });
    StaffBoolean(*this, "CalcularHorasExtras");
}

// A new schedule calculates overtime, with 5 minutes of courtesy. Creado is set only here, while
// BeforePost renews Actualizado on each save.
void TdcRHHorariosCab::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Creado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("CalcularHorasExtras"))->SetAsInteger(1);
    FieldByName(QStringLiteral("MargenExtraCortesia"))->SetAsInteger(5);
}

void TdcRHHorariosCab::BeforePost()
{
    StampStaffChange(*this);
}

// ------------------------------------------------------------ small masters

void TdcRHCategorias::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("RHCategorias"));
}

void TdcRHCategorias::DefineFields()
{
    DecorateStaffMaster(*this, "Categorías", "Nombre Categoría", "Descripción Categoría");
}

void TdcRHCentros::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("RHCentros"));
}

// The common look is applied first and the centre's own field added after it. HorarioTaller holds
// the code of a schedule and becomes null when left blank.
void TdcRHCentros::DefineFields()
{
    DecorateStaffMaster(*this, "Centros", "Nombre Centro", "Descripción Centro");
    DecorateStaff(*this, {{"HorarioTaller", "Horario Taller", 0, false, true, true, 0, "TluRHHorariosCab"}});
}

void TdcRHDepartamentos::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("RHDepartamentos"));
}

void TdcRHDepartamentos::DefineFields()
{
    DecorateStaffMaster(*this, "Departamentos", "Nombre Departamento", "Descripción Departamento");
}

void TdcRHCausasInactividad::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("RHCausasInactividad"));
}

// The code is required here, unlike in the other masters that share this look. An employee who is
// inactive or in Baja must name one of these causes.
void TdcRHCausasInactividad::DefineFields()
{
    DecorateStaffMaster(*this, "Causas Inactividad", "Nombre Inactividad", "Descripción Inactividad", true);
}

void TdcRHFormasPago::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("RHFormasPago"));
}

void TdcRHFormasPago::DefineFields()
{
    SetCaption(QStringLiteral("RHFormasPago"));
    DecorateStaff(*this, {{"Codigo", "Código"}, {"Descripcion", "Descripción"}, {"Tipo", "Tipo"}});
    // The field stays declared and readable by code; it is only kept out of view.
    DeclaredField(QStringLiteral("Tipo"))->SetVisible(false);
}

void TdcEstados::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Estados"));
}

// The code is required and can be entered only while new: the employee's Estado field chooses its
// value from the list keyed on it.
void TdcEstados::DefineFields()
{
    SetCaption(QStringLiteral("Estados"));
    DecorateStaff(*this, {{"Codigo", "Código", 0, true, true, false, 2}, {"Descripcion", "Descripción", 30}});
}

// ------------------------------------------------------------ drop-down lists

namespace {

// Gives a list the function that creates its data component, so the list can make it with its own
// owner and connection. The lambda captures nothing and holds no state between calls.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory StaffListFactory()
{
    return [](QObject* o, TkxConnection* connection) -> TkxDataComponent* { return CreateDataComponent<DC>(o, connection); };
}

// Field names are separated by semicolons. In the constructors below, the first text is the key,
// the second the columns shown and the third the order.
const QString kStaffCodigo = QStringLiteral("Codigo");
const QString kStaffCodigoDescripcion = QStringLiteral("Codigo;Descripcion");

} // namespace

// Shows the alias beside the code instead of a description, and names no window for editing.
TluRHEmpleados::TluRHEmpleados(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcRHEmpleados>(), kStaffCodigo, QStringLiteral("Codigo;Alias"), kStaffCodigo)
{
}

// Loads only the records whose Estatus is Activo, so an employee who leaves is no longer offered,
// although records that already name him keep his code. Without a data component nothing is
// loaded.
void TluRHEmpleados::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Estatus")}, 0, kStaffCodigo, Variant(int(TRHEstatus::Activo)), Variant(QStringLiteral("=")));
}

// This list and those of the other staff masters show code and description; the module name set in
// the body is the window that the drop-down's "Editar..." opens.
TluRHHorariosCab::TluRHHorariosCab(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcRHHorariosCab>(), kStaffCodigo, kStaffCodigoDescripcion, kStaffCodigo)
{
    SetModuleName(QStringLiteral("TqzPE201"));
}

TluRHCategorias::TluRHCategorias(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcRHCategorias>(), kStaffCodigo, kStaffCodigoDescripcion, kStaffCodigo)
{
    SetModuleName(QStringLiteral("TqzPE050"));
}

TluRHCentros::TluRHCentros(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcRHCentros>(), kStaffCodigo, kStaffCodigoDescripcion, kStaffCodigo)
{
    SetModuleName(QStringLiteral("TqzPE014"));
}

TluRHDepartamentos::TluRHDepartamentos(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcRHDepartamentos>(), kStaffCodigo, kStaffCodigoDescripcion, kStaffCodigo)
{
    SetModuleName(QStringLiteral("TqzPE015"));
}

TluRHCausasInactividad::TluRHCausasInactividad(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcRHCausasInactividad>(), kStaffCodigo, kStaffCodigoDescripcion, kStaffCodigo)
{
    SetModuleName(QStringLiteral("TqzPE016"));
}

TluRHFormasPago::TluRHFormasPago(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcRHFormasPago>(), kStaffCodigo, kStaffCodigoDescripcion, kStaffCodigo)
{
    SetModuleName(QStringLiteral("TqzPE171"));
}

TluEstados::TluEstados(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcEstados>(), kStaffCodigo, kStaffCodigo, kStaffCodigo)
{
    // The provinces' own window (not the warehouse picker).
    SetModuleName(QString::fromLatin1(kEstadosModule));
}

// Built on the country component TdcPaises. RegisterPersonal registers this list but leaves that
// component out.
TluRHPaises::TluRHPaises(QObject* owner)
    : TkxDataComponentLookUpList(owner, StaffListFactory<TdcPaises>(), kStaffCodigo, kStaffCodigo, kStaffCodigo)
{
    SetModuleName(QStringLiteral("TqzGN001"));
}

// ------------------------------------------------------------ alias query

TqpGetEmpleaoAlias::TqpGetEmpleaoAlias(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection)
{
    m_query = new TkxQuery(this);
    // Filters by company as well as by code, so the same employee number in another company is not
    // found. Execute sets both parameters.
    m_query->SetSQL({QStringLiteral("SELECT Alias"), QStringLiteral("FROM RHEmpleados"),
                     QStringLiteral("WHERE RHEmpleados.Empresa = :PARAM_EMPRESA AND RHEmpleados.Codigo = :PARAM_CODIGO ")});
    // Without a connection the query stays unconnected until the first Execute that needs it.
    if (m_connection) m_query->SetConnection(m_connection);
}

// Defined here and not in the header, where TkxConnection is only declared: the unique_ptr needs
// the complete type to delete its connection.
TqpGetEmpleaoAlias::~TqpGetEmpleaoAlias() = default;

QString TqpGetEmpleaoAlias::Execute(int codigo)
{
    // Leaves before the connection is touched, so asking for code 0 does not open one.
    if (codigo == 0) return QString();
    if (!m_connection) {
        // Done once: m_connection then points at the connection owned here and later calls skip
        // this block. It is set only after Open succeeds, so after a failure the next call starts
        // again with a new connection.
        m_ownConnection = CreateFormsConnection();
        m_ownConnection->Open();
        m_connection = m_ownConnection.get();
        m_query->SetConnection(m_connection);
    }
    // Read on every call, so a change of company takes effect with the next lookup.
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsInteger(codigo);
    // A query left open by an earlier call is refreshed with the new parameters. If that fails it
    // is closed and opened again; an error in this second attempt reaches the caller.
    if (m_query->Active()) {
        try {
            m_query->Refresh();
        } catch (const std::exception&) {
            m_query->Close();
            m_query->Open();
        }
    } else {
        m_query->Open();
    }
    // An employee with a blank alias gives the same empty text, so the caller cannot tell the two
    // cases apart.
    if (m_query->IsEmpty()) return QString();
    return m_query->FieldByName(QStringLiteral("Alias"))->AsString();
}

// ------------------------------------------------------------ registration

void RegisterPersonal()
{
    // Components come first, then lists. A class added to this file needs its line here too, since
    // the rows of DecorateStaff refer to lists by name and not by type.
    RegisterDataComponentClass<TdcRHEmpleados>();
    RegisterDataComponentClass<TdcRHHorariosCab>();
    RegisterDataComponentClass<TdcRHCategorias>();
    RegisterDataComponentClass<TdcRHCentros>();
    RegisterDataComponentClass<TdcRHDepartamentos>();
    RegisterDataComponentClass<TdcRHCausasInactividad>();
    RegisterDataComponentClass<TdcRHFormasPago>();
    RegisterDataComponentClass<TdcEstados>();
    RegisterLookUpListClass<TluRHEmpleados>();
    RegisterLookUpListClass<TluRHHorariosCab>();
    RegisterLookUpListClass<TluRHCategorias>();
    RegisterLookUpListClass<TluRHCentros>();
    RegisterLookUpListClass<TluRHDepartamentos>();
    RegisterLookUpListClass<TluRHCausasInactividad>();
    RegisterLookUpListClass<TluRHFormasPago>();
    RegisterLookUpListClass<TluEstados>();
    RegisterLookUpListClass<TluRHPaises>();
}

} // namespace masters
