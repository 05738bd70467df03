/*
 * Builds the data components of analytic accounting: cost centres, the lines that share indirect
 * centres out among direct ones, fixed assets and monthly budgets. Each component takes its table
 * from the accounting schema in GetParams and declares its columns in DefineFields. Option lists
 * are stored by position, and the validations, defaults and queries compare against those numbers,
 * so their order is part of the data. The centres component also runs two look-up objects on its
 * own connection to tell, row by row, whether a centre's distribution is complete. Fixed assets
 * stamp who created and last changed them, and derive their shown state from the pending value.
 */
#include "accounting/dmZEVAnalitica.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCampos_p.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxSession.h"

#include <QDateTime>

namespace accounting {

using namespace campos;

namespace {

// The connection given, or a read-only one of the look-up's own.
TkxConnection* Conexion(TkxConnection* given, std::unique_ptr<TkxConnection>& own)
{
    // A given connection stays with the caller and leaves own untouched. Only the one created
    // below is held by own, and the returned pointer is valid just as long as that holder.
    if (given) return given;
    own = CreateFormsConnection();
    own->SetMode(1); // it only reads
    own->Open();
    return own.get();
}

// Prepares a query without opening it; Ejecutar does that for each search. The types follow the
// order of the columns in the SELECT. The owner becomes its parent, which matters for the order of
// destruction in the look-ups.
TkxQuery* Consulta(QObject* owner, TkxConnection* connection, const QString& sql, std::vector<TFieldType> types)
{
    auto* q = new TkxQuery(owner);
    q->SetConnection(connection);
    q->SetSQLText(sql);
    q->SetColumnTypes(std::move(types));
    return q;
}

// Runs the query again with the company and the code (when it takes one).
void Ejecutar(TkxQuery& q, const QString* codigo)
{
    // The query may still be open from the previous search, so it is closed before the parameters
    // change. The company is read again on each run rather than fixed when the query is built.
    q.Close();
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    if (codigo) q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsString(*codigo);
    q.Open();
}

} // namespace

// ------------------------------------------------------------ distribution look-ups

TNURCentrosBuscarTotalRepartoFijo::TNURCentrosBuscarTotalRepartoFijo(QObject* owner, TkxConnection* connection)
    : QObject(owner)
{
    // The percentages of all the lines of one indirect centre are added by the database, so Buscar
    // reads a single value.
    m_query = Consulta(this, Conexion(connection, m_own),
                       QStringLiteral("SELECT Sum(PorcentajeReparto) AS Total FROM ZEVCentrosIndirectosReparto "
                                      "WHERE Empresa = :PARAM_EMPRESA AND CentroIndirecto = :PARAM_CODIGO "),
                       {TFieldType::BCD});
}

// The body runs before the members are destroyed, while QObject deletes its children only after
// them. Left to its parent, the query would outlive a connection held in m_own.
TNURCentrosBuscarTotalRepartoFijo::~TNURCentrosBuscarTotalRepartoFijo()
{
    delete m_query; // before the connection it reads
    m_query = nullptr;
}

// An empty code gives zero without touching the database. The sum has no GROUP BY, so a centre
// without lines still yields one row, whose total is NULL.
Money TNURCentrosBuscarTotalRepartoFijo::Buscar(const QString& codigo)
{
    if (codigo.isEmpty()) return Money();
    Ejecutar(*m_query, &codigo);
    if (m_query->IsEmpty()) return Money();
    return m_query->Fields()[0]->AsCurrency();
}

TNURCentrosBuscarTotalRepartoVariable::TNURCentrosBuscarTotalRepartoVariable(QObject* owner, TkxConnection* connection)
    : QObject(owner)
{
    // Resolved once and shared by both queries. A second call to Conexion with no connection given
    // would replace the one in m_own and leave the first query pointing at a destroyed connection.
    TkxConnection* c = Conexion(connection, m_own);
    m_filas = Consulta(this, c,
                       QStringLiteral("SELECT Count(*) AS N FROM ZEVCentrosIndirectosReparto "
                                      "WHERE Empresa = :PARAM_EMPRESA AND CentroIndirecto = :PARAM_CODIGO"),
                       {TFieldType::Integer});
    // Takes the company only. The two zeros are Directo and Activo, the first options of Tipo and
    // Estatus in TdcZEVCentros::DefineFields.
    m_directos = Consulta(this, c,
                          QStringLiteral("SELECT Count(*) AS N FROM ZEVCentros WHERE Empresa = :PARAM_EMPRESA AND Tipo = %1 "
                                         "AND Estatus = %2")
                              .arg(0)
                              .arg(0),
                          {TFieldType::Integer});
}

TNURCentrosBuscarTotalRepartoVariable::~TNURCentrosBuscarTotalRepartoVariable()
{
    delete m_filas;
    delete m_directos;
    m_filas = m_directos = nullptr;
}

// Measures how many lines a centre has against the active direct centres, whatever percentage
// those lines carry. With 4 active direct centres, 4 lines give 100, 3 give 75 and 5 give 125, so
// only an equal count reaches exactly 100.
Money TNURCentrosBuscarTotalRepartoVariable::Buscar(const QString& codigo)
{
    if (codigo.isEmpty()) return Money();
    Ejecutar(*m_filas, &codigo);
    // Null because this query has no PARAM_CODIGO to fill.
    Ejecutar(*m_directos, nullptr);
    const int64_t filas = m_filas->Fields()[0]->AsLargeInt();
    const int64_t directos = m_directos->Fields()[0]->AsLargeInt();
    // Avoids dividing by zero; the zero returned also keeps the centre from counting as complete.
    // Below, the product comes before the division so the decimals survive: 2 lines over 3 centres
    // give 66.6666, cut rather than rounded.
    if (directos == 0) return Money();
    // rows x 100 / active direct centres, to the fourth decimal.
    return Money::FromUnits(filas * 100 * Money::Scale / directos);
}

// ------------------------------------------------------------ centres

void TdcZEVCentros::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVCentros"));
}

void TdcZEVCentros::DefineFields()
{
    SetCaption(QStringLiteral("Centros Analitica"));
    Campo(*this, "Codigo", QStringLiteral("Código"), -1, fRequired, {}, "TqzZEV582");
    Campo(*this, "Descripcion", QStringLiteral("Descripción"), 30, 0);
    // Stored by position: 0 is Directo and 1 Indirecto. Validate, OnCalcFields, the count of
    // direct centres and TluZEVCentrosDirectos depend on it.
    Campo(*this, "Tipo", QStringLiteral("Tipo"), -1, fRequired | fLeft, {QStringLiteral("Directo"), QStringLiteral("Indirecto")});
    Campo(*this, "Formula", QStringLiteral("Reparto según Saldo Cuenta"), 12, fNullIfBlank, {}, "TqzZEV512D");
    Campo(*this, "Estatus", QStringLiteral("Estatus"), 12, fLeft, {QStringLiteral("Activo"), QStringLiteral("Baja")});
    // Has no value of its own to edit: OnCalcFields writes its text.
    TField* reparto = AddField(QStringLiteral("CALReparto"), TFieldType::String, 100);
    reparto->SetDisplayLabel(QStringLiteral("Reparto..."));
    reparto->SetDisplayWidth(10);
    reparto->SetAlignment(Qt::AlignHCenter);
}

// A formula made only of spaces counts as none, both for Validate and for the choice of check in
// OnCalcFields.
bool TdcZEVCentros::TieneFormula() const
{
    return !FieldByName(QStringLiteral("Formula"))->AsString().trimmed().isEmpty();
}

// Rejects a formula on a direct centre. An indirect one may go without it, and its lines must then
// add up to 100 to be shown as correct.
void TdcZEVCentros::Validate()
{
    if (FieldByName(QStringLiteral("Tipo"))->AsInteger() == 0 && TieneFormula())
        RaiseFieldError(FieldByName(QStringLiteral("Formula")),
                        QStringLiteral("Este campo solo debe rellenarse sí el centro es de tipo Indirecto"),
                        FieldByName(QStringLiteral("Codigo")));
}

// Direct centres, and all centres while CalcularReparto is off, show a dash and cost no queries.
// An indirect centre can cost up to three per row: one for the sum and two for the count.
void TdcZEVCentros::OnCalcFields()
{
    TField* reparto = FieldByName(QStringLiteral("CALReparto"));
    QString estado = QStringLiteral(" - ");
    if (CalcularReparto && FieldByName(QStringLiteral("Tipo"))->AsInteger() != 0) {
        // A new centre gets an invitation to enter its distribution instead of a verdict, and no
        // query is run for it.
        if (m_nuevo) {
            estado = QStringLiteral(" Pulse para Reparto!");
        } else {
            // Made once, on the component's connection, and re-run per row.
            if (!m_fijo) m_fijo = new TNURCentrosBuscarTotalRepartoFijo(this, Connection());
            if (!m_variable) m_variable = new TNURCentrosBuscarTotalRepartoVariable(this, Connection());
            const QString codigo = FieldByName(QStringLiteral("Codigo"))->AsString();
            const Money cien = Money::FromInt(100);
            // With a formula only the number of lines matters; without one the percentages must
            // also add up to exactly 100. Two lines of 50 with 4 active direct centres pass the
            // sum but give 50 in the count, so they show as incorrect. Three lines of 33.33 fail
            // too, at 99.99. The count is skipped when the sum already fails.
            const bool completo = TieneFormula()
                                      ? m_variable->Buscar(codigo) == cien
                                      : m_fijo->Buscar(codigo) == cien && m_variable->Buscar(codigo) == cien;
            estado = completo ? QStringLiteral(" Ok ") : QStringLiteral(" ¡Incorrecto! ");
        }
    }
    reparto->SetAsString(estado);
}

void TdcZEVCentros::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    m_nuevo = true;
}

void TdcZEVCentrosIndirectosReparto::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVCentrosIndirectosReparto"));
}

// One line gives the percentage that an indirect centre passes to one direct centre. Both centres
// use the same search module, and nothing declared here limits either to its own type. The
// look-ups above sum and count these lines.
void TdcZEVCentrosIndirectosReparto::DefineFields()
{
    SetCaption(QStringLiteral("Centros Indirectos Reparto"));
    Campo(*this, "CentroIndirecto", QStringLiteral("Centro Indirecto"), -1, fRequired, {}, "TqzZEV582");
    Campo(*this, "CentroDirecto", QStringLiteral("Centro Directo"), -1, fRequired, {}, "TqzZEV582");
    Campo(*this, "PorcentajeReparto", QStringLiteral("% Reparto"), -1, 0);
}

TluZEVCentrosDirectos::TluZEVCentrosDirectos(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcZEVCentros>(o, c); },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzZEV581"));
}

// Keeps the centres whose Tipo is 0, ordered by code. Estatus takes no part in this filter, unlike
// in the count of active direct centres. Without a data component there is nothing to refresh.
void TluZEVCentrosDirectos::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Tipo")}, 0, QStringLiteral("Codigo"), Variant(0), Variant(QStringLiteral("=")));
}

// ------------------------------------------------------------ fixed assets

void TdcZEVInmovilizado::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVInmovilizado"));
}

void TdcZEVInmovilizado::DefineFields()
{
    SetCaption(QStringLiteral("Inmovilizado"));
    // Shared by the stored Estado and the calculated CALEstado so both read the same: 0 is Activo
    // and 1 Cancelado.
    const QStringList estados{QStringLiteral("Activo"), QStringLiteral("Cancelado")};
    GetFieldAnnex(Campo(*this, "Codigo", QStringLiteral("Código"), -1, fRequired))->PositiveCode = true;
    Campo(*this, "Nombre", QStringLiteral("Nombre"), 30, fRequired);
    Campo(*this, "Estado", QStringLiteral("Estado"), -1, fHidden, estados);
    ConLista(Campo(*this, "Categoria", QStringLiteral("Categoria"), -1, 0), "TluZEVInmovilizadoCategorias");
    Campo(*this, "FechaCompra", QStringLiteral("Fecha Compra"), -1, fRequired | fDateOnly);
    Campo(*this, "ValorCompra", QStringLiteral("Valor Compra"), -1, fRequired)->SetDisplayFormat(kFormatoImporte);
    Campo(*this, "ValorPendiente", QStringLiteral("Valor Pendiente"), -1, fReadOnly)->SetDisplayFormat(kFormatoImporte);
    Campo(*this, "FechaAjuste", QStringLiteral("Fecha Ajuste"), -1, fDateOnly);
    Campo(*this, "ValorAjuste", QStringLiteral("Valor Ajuste"), -1, 0)->SetDisplayFormat(kFormatoImporte);
    Campo(*this, "Anyos", QStringLiteral("Años"), -1, fRequired);
    // Positions 1 and 2 are the two percentage methods, which Validate caps at 100; OnNewRecord
    // starts from 2. Inserting an option before them would change the meaning of stored records.
    Campo(*this, "Metodo", QStringLiteral("Método"), -1, fRequired,
          {QStringLiteral("Lineal"), QStringLiteral("% Valor Pdte."), QStringLiteral("% Valor Inicial"), QStringLiteral("Creciente"),
           QStringLiteral("Decreciente"), QStringLiteral("No Amortizar")});
    Campo(*this, "MetodoImporte", QStringLiteral("Método Cuota / %"), -1, fRequired)->SetDisplayFormat(kFormatoImporte);
    Campo(*this, "Periodicidad", QStringLiteral("Periodicidad"), -1, fRequired,
          {QStringLiteral("Mensual"), QStringLiteral("Trimestral"), QStringLiteral("Anual")});
    Campo(*this, "CuentaInmovilizado", QStringLiteral("Cuenta Inmovilizado"), 10, fRequired | fCode, {}, "TqzZEV512C");
    Campo(*this, "CentroInmovilizado", QStringLiteral("Centro Inmovilizado"), -1, fNullIfBlank | fHidden, {}, "TqzZEV582");
    Campo(*this, "CuentaAcumulado", QStringLiteral("Cuenta Amortización"), 10, fRequired | fCode, {}, "TqzZEV512C");
    Campo(*this, "CentroAcumulado", QStringLiteral("Centro Amortización"), -1, fNullIfBlank | fHidden, {}, "TqzZEV582");
    Campo(*this, "CuentaDotacion", QStringLiteral("Cuenta Dotación"), 10, fRequired | fCode, {}, "TqzZEV512C");
    Campo(*this, "Centro", QStringLiteral("Centro"), -1, fNullIfBlank, {}, "TqzZEV582");
    Campo(*this, "UltimoApunteAmort", QStringLiteral("Último Apunte Amort."), -1, fHidden);
    Campo(*this, "UltimaFechaAmort", QStringLiteral("Última Fecha Amort."), -1, 0);
    Campo(*this, "AsientoEjercicio", QStringLiteral("Asiento Ejercicio"), -1, 0);
    Campo(*this, "AsientoNumero", QStringLiteral("Asiento Número"), -1, 0);
    Campo(*this, "NumeroSerie", QStringLiteral("Número Série"), -1, 0);
    Campo(*this, "Ubicacion", QStringLiteral("Ubicación"), -1, 0);
    Campo(*this, "Comentario", QStringLiteral("Comentario"), 30, fNullIfBlank | fTextEditor);
    ConLista(Campo(*this, "CreadoPor", QStringLiteral("Creado Por"), -1, fReadOnly), "TluUsuarios");
    Campo(*this, "FechaCreado", QStringLiteral("Fecha Creado"), -1, fReadOnly);
    Campo(*this, "Actualizado", QStringLiteral("Fecha Modificado"), -1, fReadOnly);
    ConLista(Campo(*this, "ActualizadoPor", QStringLiteral("Modificado Por"), -1, fReadOnly), "TluUsuarios");
    Campo(*this, "LibreTexto1", QStringLiteral("Libre Texto 1"), -1, 0);
    Campo(*this, "LibreTexto2", QStringLiteral("Libre Texto 2"), -1, 0);
    Campo(*this, "LibreFecha1", QStringLiteral("Libre Fecha 1"), -1, 0);
    Campo(*this, "LibreEntero1", QStringLiteral("Libre Entero 1"), -1, 0);
    Campo(*this, "LibreNumerico1", QStringLiteral("Libre Numérico 1"), -1, 0);
    // Calculated from the amounts in OnCalcFields, not read from the stored Estado. The options
    // joined into its display format turn the number into text.
    TField* calEstado = AddField(QStringLiteral("CALEstado"), TFieldType::Smallint);
    calEstado->SetDisplayLabel(QStringLiteral("Estado"));
    calEstado->SetVisible(false);
    calEstado->SetDisplayFormat(JoinOptions(estados));
}

// A new asset starts as active, by percentage of the initial value, monthly and over 4 years. The
// amount of the method starts at zero, which Validate refuses, so it has to be filled in. The
// creation stamps are set here because their fields are read-only for the user, and BeforePost
// copies them.
void TdcZEVInmovilizado::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
    FieldByName(QStringLiteral("Metodo"))->SetAsInteger(2);
    FieldByName(QStringLiteral("Periodicidad"))->SetAsInteger(0);
    FieldByName(QStringLiteral("Anyos"))->SetAsInteger(4);
    FieldByName(QStringLiteral("MetodoImporte"))->SetAsCurrency(Money());
    FieldByName(QStringLiteral("FechaCreado"))->SetAsDateTime(QDateTime::currentDateTime());
    FieldByName(QStringLiteral("CreadoPor"))->SetAsInteger(CurrentUserNumber());
}

void TdcZEVInmovilizado::BeforePost()
{
    TField* actualizado = FieldByName(QStringLiteral("Actualizado"));
    TField* actualizadoPor = FieldByName(QStringLiteral("ActualizadoPor"));
    // An empty Actualizado marks a record not stamped before. It takes the creation date and user,
    // so an asset never modified shows the same pair in both places; later saves take the current
    // time and user.
    if (!actualizado->IsNull()) {
        actualizado->SetAsDateTime(QDateTime::currentDateTime());
        actualizadoPor->SetAsInteger(CurrentUserNumber());
    } else {
        actualizado->SetValue(FieldByName(QStringLiteral("FechaCreado"))->Value());
        actualizadoPor->SetValue(FieldByName(QStringLiteral("CreadoPor"))->Value());
    }
}

void TdcZEVInmovilizado::Validate()
{
    TField* importe = FieldByName(QStringLiteral("MetodoImporte"));
    const Money valor = importe->AsCurrency();
    // The minimum of 1 applies to every method, including No Amortizar.
    if (valor < Money::FromInt(1))
        RaiseErrorFmt(QStringLiteral("El valor mínimo permitido para el campo \"%s\" es %n"),
                      {Variant(importe->DisplayLabel()), Variant(1.0)});
    const int metodo = FieldByName(QStringLiteral("Metodo"))->AsInteger();
    // Only percentages have a ceiling: 150 is refused with method 1 or 2 but accepted as an amount
    // with method 0.
    if ((metodo == 1 || metodo == 2) && valor > Money::FromInt(100))
        RaiseErrorFmt(QStringLiteral("El valor máximo permitido para el campo \"%s\" es %n"),
                      {Variant(importe->DisplayLabel()), Variant(100.0)});
}

void TdcZEVInmovilizado::OnCalcFields()
{
    // Cancelled means nothing is left pending of a purchase that had a value. Bought at 1200 with
    // 0 pending gives 1, and with 300 pending gives 0. The second condition keeps an asset with no
    // purchase value yet from showing as cancelled.
    const bool cancelado = FieldByName(QStringLiteral("ValorPendiente"))->AsCurrency() == Money() &&
                           FieldByName(QStringLiteral("ValorCompra"))->AsCurrency() != Money();
    FieldByName(QStringLiteral("CALEstado"))->SetAsInteger(cancelado ? 1 : 0);
}

bool TdcZEVInmovilizado::DoNavigate(int direction)
{
    return NavigateByKey(direction);
}

// The list is drawn from the Categoria column of the assets themselves, so there is no separate
// table of categories to maintain.
void TluZEVInmovilizadoCategorias::GetParams(QString& listTableName, QString& listColumn)
{
    listTableName = QStringLiteral("ZEVInmovilizado");
    listColumn = QStringLiteral("Categoria");
}

// ------------------------------------------------------------ budgets

void TdcZEVCuentasPresupuesto::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVCuentasPresupuesto"));
}

// Holds debit and credit for a year, account, centre and month. No field carries flags, so none is
// marked as required here.
void TdcZEVCuentasPresupuesto::DefineFields()
{
    SetCaption(QStringLiteral("ZEVCuentasPresupuesto"));
    Campo(*this, "Ejercicio", QStringLiteral("Ejercicio"), -1, 0);
    Campo(*this, "Cuenta", QStringLiteral("Cuenta"), -1, 0, {}, "TqzZEV512C");
    Campo(*this, "Centro", QStringLiteral("Centro"), -1, 0, {}, "TqzZEV582");
    Campo(*this, "Mes", QStringLiteral("Mes"), -1, 0);
    Campo(*this, "Debe", QStringLiteral("Debe"), -1, 0);
    Campo(*this, "Haber", QStringLiteral("Haber"), -1, 0);
}

} // namespace accounting
