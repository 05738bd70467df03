/*
 * Shows the posted lines of one ledger account with a running balance, and reads them in pages
 * from the newest line backwards. Choosing an account runs Cargar, which fills the header record
 * with the balances, opens the lines query and copies the first page into one memory record set; a
 * second one, the view, is rebuilt from it with the current filter and order. Further pages, and
 * after them earlier fiscal years one by one, are added on request. The query, the page key, the
 * running balance and the line counter live in Private and carry over from page to page, so only
 * Cargar starts them afresh.
 */
#include "accounting/pcExtracto.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVCampos_p.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVTemporal.h"
#include "accounting/nurSaldos.h"
#include "accounting/qmZEV.h"
#include "accounting/zevUtils.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"

namespace accounting {

const QString kExtractoSinPermiso = QStringLiteral("No tiene permisos para realizar esta acción");
const QString kExtractoDebeIndicarSubcuenta = QStringLiteral("Debe indicar una Subcuenta");
const QString kExtractoCuentaNoClienteProveedor =
    QStringLiteral("La Cuenta a consultar no pertence a ningun grupo previsto para Clientes o Proveedores");
// This text goes to MostrarInfo as a notice beside the loaded account, whereas the three above are
// thrown as EStop and end the action.
const QString kExtractoCarteraNoCuadra = QStringLiteral("Saldo Cartera no cuadra con Saldo Cuenta");

namespace {

// The columns of the lines query, in its order, with the type and size of
// the field each fills; Saldo and Contador follow them in the record sets.
struct TExtrColumna {
    const char* Nombre;
    TFieldType Tipo;
    int Size;
};
// The order here is a contract: it must match the select list in ExtrSqlLineas, because types are
// declared and values copied by position. DefineFields creates the record set's fields in the same
// order, and kExtrClave points into this array by index. A column added in the middle therefore
// means changes in all of these places.
const TExtrColumna kExtrColumnas[] = {
    {"Ejercicio", TFieldType::Smallint, 0},  {"Numero", TFieldType::Integer, 0},
    {"Fecha", TFieldType::DateTime, 0},      {"Comentario", TFieldType::String, 255},
    {"CreadoPor", TFieldType::Smallint, 0},  {"Linea", TFieldType::Integer, 0},
    {"Cuenta", TFieldType::String, 20},      {"Concepto", TFieldType::String, 255},
    {"Documento", TFieldType::String, 255},  {"Signo", TFieldType::String, 1},
    {"Importe", TFieldType::BCD, 0},         {"Debe", TFieldType::BCD, 0},
    {"Haber", TFieldType::BCD, 0},           {"Centro", TFieldType::String, 20},
    {"Punteo", TFieldType::Smallint, 0},     {"FechaValor", TFieldType::DateTime, 0},
    {"FacturaLibro", TFieldType::Smallint, 0}, {"FacturaNumero", TFieldType::Integer, 0},
    {"Proyecto", TFieldType::String, 20},    {"LibreClave1", TFieldType::String, 20},
    {"Tipo", TFieldType::Integer, 0},
};
constexpr int kExtrNumColumnas = int(sizeof(kExtrColumnas) / sizeof(kExtrColumnas[0]));

// The posted lines of one account of the current company, newest first;
// the year condition is ">=" (the open years) or "=" (one earlier year).
// The lines are read first, through their account index: the entry headers
// are found by key. Where the client library receives a whole result at once
// (PostgreSQL), the first page of a load reads at most one row more than it
// shows (that row tells that more follow), so that opening an account does
// not send its whole history; the next page reads the rest, after the key of
// the last line shown, once for the pages that follow. SQLite hands the rows
// over one at a time, and one statement serves every page of a load (its
// sort is quicker without the limit).
// The first page with its limit sorts the keys of the lines alone (the
// entry's year, type, date and number and the line's number) and reads the
// other columns of the lines it keeps by their keys: the server sorts and
// cuts narrow rows instead of whole ones.
QString ExtrSqlLineas(const char* comparacion, bool despues, bool limite)
{
    // Both forms of the statement share this list, so that the columns come back at the same
    // positions whether or not the page is limited.
    const QString columnas = QStringLiteral(
        "ZEVAsientosCab.Ejercicio, ZEVAsientosCab.Numero, ZEVAsientosCab.Fecha, "
        "ZEVAsientosCab.Comentario, ZEVAsientosCab.CreadoPor, ZEVAsientosLin.Linea, ZEVAsientosLin.Cuenta, "
        "ZEVAsientosLin.Concepto, ZEVAsientosLin.Documento, ZEVAsientosLin.Signo, ZEVAsientosLin.Importe, "
        "ZEVAsientosLin.Debe, ZEVAsientosLin.Haber, ZEVAsientosLin.Centro, ZEVAsientosLin.Punteo, "
        "ZEVAsientosLin.FechaValor, ZEVAsientosLin.FacturaLibro, ZEVAsientosLin.FacturaNumero, "
        "ZEVAsientosLin.Proyecto, ZEVAsientosLin.LibreClave1, ZEVAsientosCab.Tipo ");
    const QString desde =
        QStringLiteral("FROM ZEVAsientosLin CROSS JOIN ZEVAsientosCab "
                       "WHERE ZEVAsientosLin.Empresa = :PARAM_EMPRESA AND ZEVAsientosLin.Cuenta = :PARAM_CUENTA "
                       "AND ZEVAsientosCab.Empresa = ZEVAsientosLin.Empresa AND ZEVAsientosCab.Ejercicio = ZEVAsientosLin.Ejercicio + 0 "
                       "AND ZEVAsientosCab.Numero = ZEVAsientosLin.Numero "
                       "AND ZEVAsientosCab.Ejercicio %1 :PARAM_EJERCICIO AND ZEVAsientosCab.Estado = 1 %2"
                       "ORDER BY ZEVAsientosCab.Ejercicio DESC, ZEVAsientosCab.Tipo DESC, ZEVAsientosCab.Fecha DESC, "
                       "ZEVAsientosCab.Numero DESC, ZEVAsientosLin.Linea DESC")
            .arg(QLatin1String(comparacion),
                 despues ? QStringLiteral("AND (ZEVAsientosCab.Ejercicio, ZEVAsientosCab.Tipo, ZEVAsientosCab.Fecha, "
                                          "ZEVAsientosCab.Numero, ZEVAsientosLin.Linea) < (:PARAM_K_EJERCICIO, :PARAM_K_TIPO, "
                                          ":PARAM_K_FECHA, :PARAM_K_NUMERO, :PARAM_K_LINEA) ")
                         : QString());
    if (!limite) return QStringLiteral("SELECT ") + columnas + desde;
    // The inner query has already applied the account, year and Estado conditions, so the outer
    // one only finds the kept rows by key. The order is stated again outside, since SQL promises
    // none for the result of a join over an ordered subquery. The arg call applies to the LIMIT
    // text alone and not to the whole concatenated statement.
    return QStringLiteral("SELECT ") + columnas +
           QStringLiteral("FROM (SELECT ZEVAsientosCab.Ejercicio AS KEjercicio, ZEVAsientosCab.Tipo AS KTipo, "
                          "ZEVAsientosCab.Fecha AS KFecha, ZEVAsientosCab.Numero AS KNumero, ZEVAsientosLin.Linea AS KLinea ") +
           desde + QStringLiteral(" LIMIT %1) K ").arg(kExtractoLineasPagina + 1) +
           QStringLiteral("CROSS JOIN ZEVAsientosLin CROSS JOIN ZEVAsientosCab "
                          "WHERE ZEVAsientosLin.Empresa = :PARAM_EMPRESA AND ZEVAsientosLin.Ejercicio = K.KEjercicio "
                          "AND ZEVAsientosLin.Numero = K.KNumero AND ZEVAsientosLin.Linea = K.KLinea "
                          "AND ZEVAsientosCab.Empresa = :PARAM_EMPRESA AND ZEVAsientosCab.Ejercicio = K.KEjercicio "
                          "AND ZEVAsientosCab.Numero = K.KNumero "
                          "ORDER BY K.KEjercicio DESC, K.KTipo DESC, K.KFecha DESC, K.KNumero DESC, K.KLinea DESC");
}

// The columns of the page key, in the order of the query's ORDER BY, and the
// parameters that take the key of the last line shown.
const int kExtrClave[] = {0, 20, 2, 1, 5};
// Runs parallel to kExtrClave: position k here takes the value of column kExtrClave[k]. Position
// 1, for example, is PARAM_K_TIPO and takes column 20, Tipo. Both must change together with the
// ORDER BY and the row comparison.
const char* const kExtrParamsClave[] = {"PARAM_K_EJERCICIO", "PARAM_K_TIPO", "PARAM_K_FECHA", "PARAM_K_NUMERO",
                                        "PARAM_K_LINEA"};

// The record sets of the statement: the query's columns, Saldo and Contador.
class TExtrLineas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    // Both record sets, the loaded lines and the view, are of this class. Their fields therefore
    // stand at the same indexes, and ReconstruirVista can copy a row by position.
    void DefineFields() override
    {
        for (const TExtrColumna& c : kExtrColumnas) {
            const QString nombre = QString::fromLatin1(c.Nombre);
            switch (c.Tipo) {
            case TFieldType::String: AddStringField(nombre, c.Size); break;
            case TFieldType::Smallint: AddSmallintField(nombre); break;
            case TFieldType::Integer: AddIntegerField(nombre); break;
            case TFieldType::BCD: AddBCDField(nombre); break;
            default: AddDateTimeField(nombre); break;
            }
        }
        // These two come after the query's columns, so that the first kExtrNumColumnas fields keep
        // the query's positions. CargarPagina fills them itself.
        AddBCDField(QStringLiteral("Saldo"));
        AddIntegerField(QStringLiteral("Contador"));
    }
};

// Sets a flag for a scope.
class TExtrBandera {
public:
    explicit TExtrBandera(bool& flag) : m_flag(flag) { m_flag = true; }
    // Clears the flag also when a load throws; otherwise every later load would be refused. It
    // sets false instead of the former value, so scopes on the same flag must not be nested, and
    // CargarPagina tests the flag before creating one.
    ~TExtrBandera() { m_flag = false; }
    TExtrBandera(const TExtrBandera&) = delete;
    TExtrBandera& operator=(const TExtrBandera&) = delete;

private:
    bool& m_flag;
};

const QString kExtrContador = QStringLiteral("Contador");

} // namespace

struct TpcExtracto::Private {
    TkxConnection* conn = nullptr;
    TdcZEVTemporal* cabecera = nullptr;
    TdcZEVCuentas* cuentas = nullptr;
    TdcZEVAsientosCab* asientosCab = nullptr;
    TdcZEVAsientosLin* asientosLin = nullptr;
    TNURSaldoActualSubCuenta* saldoActual = nullptr;
    TNURSaldoCartera* saldoCartera = nullptr;
    TExtrLineas* lineas = nullptr;
    TExtrLineas* vista = nullptr;

    // The query of the page being read (its own statement), the year
    // condition of the current load, and the key of the last line copied
    // (empty before the first), after which the next page starts.
    std::unique_ptr<TkxDbStatement> consulta;
    // One statement for every page of a load (SQLite), else a first page
    // read with a limit (conLimite); the cursor stands on the first row of
    // the next page while one is pending (filaPendiente).
    bool unaConsulta = false, conLimite = false, filaPendiente = false;
    const char* comparacion = ">=";
    // Together with comparacion this is kept so that EjecutarConsulta can build the statement
    // again for the rows after the key, with the same year condition as the first page.
    int ejercicioConsulta = 0;
    VariantList clave;

    QString cuenta;
    // The first open year (ejercicioExtracto) is where a load starts, and the lowest year loaded
    // goes down from there one at a time until the oldest is reached. With no open year it stays
    // 0, so the condition becomes "year >= 0" and no earlier year is offered.
    int ejercicioMasAntiguo = 0, ejercicioExtracto = 0, ejercicioCargadoMasBajo = 0;
    // masLineas says that the last loaded row is a marker to be removed and that lines follow it;
    // ejercicioAnterior says that the marker stands for the next earlier year, whose query has not
    // been opened yet.
    bool cargando = false, masLineas = false, ejercicioAnterior = false, restringido = false;
    Money saldo; // the running balance: the balance after the next line to copy
    // Numbers the rows in loading order, 1 being the newest line. Marker rows take a number too
    // and it is not used again, so the numbers are unique but may have gaps. It is the key by
    // which rows are found in both record sets.
    int contador = 0;
    // filtro: 0 every line, 1 the ticked ones, 2 the unticked ones. orden: 0 by Contador
    // downwards, 1 by document, 2 by amount, the last two with the date as second key.
    int filtro = 0, orden = 0;

    TDataSet* L() const { return lineas->DataSet(); }
    TDataSet* V() const { return vista->DataSet(); }
};

TpcExtracto::TpcExtracto(QObject* owner, TkxConnection* connection) : QObject(owner), d(std::make_unique<Private>())
{
    d->conn = connection ? connection : MainConnection();
    d->unaConsulta = d->conn->Dialect().Backend() == TkxBackend::SQLite;
    d->cabecera = CreateDataComponent<TdcZEVTemporal>(this, d->conn);
    d->cuentas = CreateDataComponent<TdcZEVCuentas>(this, d->conn);
    d->asientosCab = CreateDataComponent<TdcZEVAsientosCab>(this, d->conn);
    d->asientosLin = CreateDataComponent<TdcZEVAsientosLin>(this, d->conn);
    d->saldoActual = new TNURSaldoActualSubCuenta(this, d->conn);
    d->saldoCartera = new TNURSaldoCartera(this, d->conn);
    d->lineas = CreateMemoryDataComponent<TExtrLineas>(this, QStringLiteral("DSLineas"));
    d->vista = CreateMemoryDataComponent<TExtrLineas>(this, QStringLiteral("DSExtractoLin"));

    // The header record, appended on an empty selection and never posted.
    TdcZEVTemporal& cab = *d->cabecera;
    cab.AppendRecord();
    cab.FieldByName(kExtrContador)->SetVisible(false);
    // Sets up one header field for display and returns it for further settings. A width of 0 or
    // less leaves the field's own width.
    const auto muestra = [&](const char* nombre, const QString& titulo, int ancho, bool soloLectura) {
        TField* f = cab.FieldByName(QString::fromLatin1(nombre));
        f->SetDisplayLabel(titulo);
        if (ancho > 0) f->SetDisplayWidth(ancho);
        f->SetVisible(true);
        // Not editable in the window's controls; the statement writes it.
        if (TkxFieldAnnex* annex = GetFieldAnnex(f)) annex->InputKind = soloLectura ? 1 : 0;
        return f;
    };
    TField* cuenta = muestra("Texto1", QStringLiteral("Cuenta"), 10, false);
    if (TkxFieldAnnex* annex = GetFieldAnnex(cuenta)) {
        annex->SetIsCode(true);
        annex->NullIfBlank = true;
        annex->LookupModule = QStringLiteral("TqzZEV512C");
    }
    muestra("Texto2", QStringLiteral("Titulo"), 30, true);
    const char* importes[] = {"Money1", "Money2", "Money3", "Money4"};
    const QString titulos[] = {QStringLiteral("Debe"), QStringLiteral("Haber"), QStringLiteral("Saldo"),
                               QStringLiteral("Saldo Cartera")};
    for (int i = 0; i < 4; ++i) muestra(importes[i], titulos[i], -1, true)->SetDisplayFormat(campos::kFormatoImporte);

    // The grid's fields take the look of the journal's same-named fields.
    for (TField* f : d->V()->Fields()) {
        // The lines table is asked first and the entry header only for names it lacks, so a name
        // found in both takes the look of the line's field. A field found in neither keeps its
        // defaults.
        TField* modelo = d->asientosLin->FindField(f->FieldName());
        if (!modelo) modelo = d->asientosCab->FindField(f->FieldName());
        if (!modelo) continue;
        f->SetDisplayLabel(modelo->DisplayLabel());
        if (modelo->DisplayWidthSet()) f->SetDisplayWidth(modelo->DisplayWidth());
        f->SetDisplayFormat(modelo->DisplayFormat());
        f->SetAlignment(modelo->Alignment());
        f->SetVisible(modelo->Visible());
        TkxFieldAnnex* desde = GetFieldAnnex(modelo);
        TkxFieldAnnex* hacia = GetFieldAnnex(f);
        if (desde && hacia) {
            hacia->DateOnly = desde->DateOnly;
            if (desde->IsBoolean() && f->DataType() != TFieldType::String) hacia->SetIsBoolean(true);
        }
    }
    // These settings must follow the loop, which would otherwise replace them with the journal's
    // own formats and widths.
    d->V()->FieldByName(QStringLiteral("Debe"))->SetDisplayFormat(campos::kFormatoImporte);
    d->V()->FieldByName(QStringLiteral("Haber"))->SetDisplayFormat(campos::kFormatoImporte);
    d->V()->FieldByName(QStringLiteral("Saldo"))->SetDisplayFormat(QStringLiteral("#,##0.00##;;"));
    d->V()->FieldByName(QStringLiteral("Punteo"))->SetDisplayWidth(5);
    d->L()->Open();
    d->V()->Open();

    // The company's oldest year and its first open one.
    const QList<VariantList> ejercicios =
        KxPreparedRows(*d->conn,
                       QStringLiteral("SELECT Ejercicio, Estado FROM ZEVEjercicios WHERE Empresa = :PARAM_EMPRESA "
                                      "ORDER BY Ejercicio"),
                       {{QStringLiteral("PARAM_EMPRESA"), CurrentCompany()}});
    // The rows come in ascending year, so the first one is the oldest and the first with Estado 0
    // is the lowest open year. With 2021 closed, 2022 closed and 2023 and 2024 open, the oldest is
    // 2021 and the extract starts at 2023. A null Estado does not count as open.
    for (const VariantList& fila : ejercicios) {
        const int ejercicio = fila.at(0).ToInt();
        if (d->ejercicioMasAntiguo == 0) d->ejercicioMasAntiguo = ejercicio;
        if (d->ejercicioExtracto == 0 && !fila.at(1).IsNull() && fila.at(1).ToInt() == 0) d->ejercicioExtracto = ejercicio;
    }
    d->ejercicioCargadoMasBajo = d->ejercicioExtracto;
}

TpcExtracto::~TpcExtracto()
{
    // A load can leave the statement open with rows still unread. It is released here, ahead of
    // the other members, while the connection, which this object does not own, has to be alive
    // still.
    d->consulta.reset();
}

TkxConnection* TpcExtracto::Connection() const { return d->conn; }
TdcZEVTemporal* TpcExtracto::Cabecera() const { return d->cabecera; }
TdcZEVCuentas* TpcExtracto::Cuentas() const { return d->cuentas; }
TkxMemoryDataSet* TpcExtracto::Lineas() const { return d->lineas->DataSet(); }
TkxMemoryDataSet* TpcExtracto::Vista() const { return d->vista->DataSet(); }

// ------------------------------------------------------------ restricted mode

void TpcExtracto::SetRestringido(bool restringido) { d->restringido = restringido; }
bool TpcExtracto::Restringido() const { return d->restringido; }

// The methods that use this call it before anything else, so a refusal leaves the account and the
// loaded lines as they were.
void TpcExtracto::ComprobarPermiso() const
{
    if (!d->restringido) return;
    const TkxSession& s = Session();
    if (s.UserLoggedIn && !s.UserRestrictedAreaAccess) throw EStop(kExtractoSinPermiso);
}

// ------------------------------------------------------------ the account

QString TpcExtracto::Cuenta() const { return d->cuenta; }

// Text beginning with a digit is first expanded to a sub-account; when that gives none, or the
// text begins otherwise, the BuscarSubcuenta callback looks it up. Returns false, with nothing
// changed, when there is no callback, when it finds or chooses nothing, or during a load. Blank
// text is accepted and empties the extract.
bool TpcExtracto::IntroducirCuenta(const QString& texto)
{
    const QString t = texto.trimmed();
    QString nueva;
    if (!t.isEmpty()) {
        if (t.at(0).isDigit()) nueva = ExpandirSubcuenta(t);
        if (nueva.isEmpty() || !IsSubcuenta(nueva)) {
            QString codigo;
            if (!BuscarSubcuenta || !BuscarSubcuenta(t, codigo)) return false;
            nueva = codigo.trimmed();
        }
    }
    // Checked before the header or d->cuenta is touched, so that a refused account leaves the
    // present one on show. An empty account passes, since it only clears the extract.
    if (d->restringido && !nueva.isEmpty()) {
        if (!IsSubcuenta(nueva)) throw EStop(kExtractoDebeIndicarSubcuenta);
        if (!IsCuentaCliente(nueva) && !IsCuentaProveedor(nueva)) throw EStop(kExtractoCuentaNoClienteProveedor);
    }
    if (d->cargando) return false;
    // The same account entered again is not reloaded. The header field is compared as well because
    // it can be edited on its own: if it no longer shows the account, it is written again and the
    // lines are reread.
    if (nueva == d->cuenta && d->cabecera->FieldByName(QStringLiteral("Texto1"))->AsString() == nueva) return true;
    TField* campo = d->cabecera->FieldByName(QStringLiteral("Texto1"));
    if (nueva.isEmpty()) campo->Clear();
    else campo->SetValue(nueva);
    d->cuenta = nueva;
    Cargar();
    return true;
}

// Starts the extract afresh for d->cuenta: drops the query, key, counter and markers, empties the
// loaded lines, fills the header and reads the first page. Earlier years loaded before are gone
// and must be asked for again. Throws when the account does not exist, after clearing the header
// and the view.
void TpcExtracto::Cargar()
{
    if (d->cargando) return;
    d->ejercicioCargadoMasBajo = d->ejercicioExtracto;
    d->consulta.reset();
    d->filaPendiente = false;
    d->clave.clear();
    d->masLineas = false;
    d->ejercicioAnterior = false;
    d->contador = 0;
    TdcZEVTemporal& cab = *d->cabecera;
    const auto importe = [&](const char* nombre) { return cab.FieldByName(QString::fromLatin1(nombre)); };
    {
        TDisableControlsScope sinControles(d->L());
        d->L()->Close();
        d->L()->Open();
    }
    if (d->cuenta.isEmpty()) {
        cab.FieldByName(QStringLiteral("Texto2"))->Clear();
        for (const char* n : {"Money1", "Money2", "Money3", "Money4"}) importe(n)->Clear();
        if (MostrarInfo) MostrarInfo(QString());
        ReconstruirVista(true);
        if (Punteo()) CalcularTotales();
        return;
    }
    try {
        d->cuentas->SelectByPKOrRaise(d->cuenta);
    } catch (...) {
        // A missing account: nothing of the one shown before stays.
        cab.FieldByName(QStringLiteral("Texto2"))->Clear();
        for (const char* n : {"Money1", "Money2", "Money3", "Money4"}) importe(n)->Clear();
        ReconstruirVista(true);
        throw;
    }
    cab.FieldByName(QStringLiteral("Texto2"))
        ->SetValue(NombreCuentaCompleto(d->cuentas->FieldByName(QStringLiteral("Titulo"))->AsString(),
                                        d->cuentas->FieldByName(QStringLiteral("NombreComercial"))->AsString()));
    Money debe, haber;
    // This balance covers the open fiscal years, the same span that the lines query starts with.
    // It is the balance after the newest line and so the starting value of the running balance.
    d->saldoActual->GetSaldo(CurrentCompany(), d->cuenta, debe, haber);
    const Money saldo = debe - haber;
    const Money cartera = d->saldoCartera->GetSaldo(d->cuenta);
    importe("Money1")->SetAsCurrency(debe);
    importe("Money2")->SetAsCurrency(haber);
    importe("Money3")->SetAsCurrency(saldo);
    importe("Money4")->SetAsCurrency(cartera);
    // The bills check compares absolute values.
    const auto absoluto = [](Money m) { return m < Money() ? -m : m; };
    if (MostrarInfo)
        MostrarInfo(!cartera.IsZero() && absoluto(cartera) != absoluto(saldo) ? kExtractoCarteraNoCuadra : QString());

    AbrirConsulta(">=", d->ejercicioExtracto);
    // Has to be set before the page is read, because the first line copied shows exactly this
    // value.
    d->saldo = saldo;
    CargarPagina(true);
    // In ticking mode every reload recomputes the ticking totals.
    if (Punteo()) CalcularTotales();
}

void TpcExtracto::AbrirConsulta(const char* comparacion, int ejercicio)
{
    d->comparacion = comparacion;
    d->ejercicioConsulta = ejercicio;
    // An empty key makes EjecutarConsulta read from the newest line of the given years; a key left
    // from another load would cut off its first lines.
    d->clave.clear();
    EjecutarConsulta();
}

// Runs the lines query for the year condition in force, from the top when the key is empty and
// after the key otherwise. Only a first page outside SQLite gets the limit; the statement that
// follows a key is unlimited and stays open for all later pages.
void TpcExtracto::EjecutarConsulta()
{
    d->consulta.reset();
    d->filaPendiente = false;
    const bool despues = !d->clave.isEmpty();
    d->conLimite = !d->unaConsulta && !despues;
    const TkxParsedSql parsed = ParseNamedParams(ExtrSqlLineas(d->comparacion, despues, d->conLimite), d->conn->Dialect());
    d->consulta = d->conn->Driver().Prepare(parsed.Native);
    for (int i = 0; i < kExtrNumColumnas; ++i) d->consulta->DeclareColumnType(i, kExtrColumnas[i].Tipo);
    // Parameters are matched by name and not by a fixed position, since the forms of the statement
    // differ: the limited one names PARAM_EMPRESA three times, and only the one after a key has
    // the five PARAM_K names.
    for (int i = 0; i < parsed.Names.size(); ++i) {
        const QString& nombre = parsed.Names.at(i);
        if (nombre == QLatin1String("PARAM_EMPRESA")) d->consulta->Bind(i, Variant(CurrentCompany()));
        else if (nombre == QLatin1String("PARAM_CUENTA")) d->consulta->Bind(i, Variant(d->cuenta));
        else if (nombre == QLatin1String("PARAM_EJERCICIO")) d->consulta->Bind(i, Variant(d->ejercicioConsulta));
        else
            for (int k = 0; k < 5; ++k)
                if (nombre == QLatin1String(kExtrParamsClave[k])) d->consulta->Bind(i, d->clave.at(k));
    }
    d->consulta->Execute();
}

// Copies the next page from the query to the loaded lines, adds a marker row at the end when more
// can be read, and rebuilds the view. The first page leaves the view on its last row; a later one
// tries to return to the line that was current. Does nothing while another load is running.
void TpcExtracto::CargarPagina(bool primera)
{
    if (d->cargando) return;
    // Stays set until the method ends, thus also while MostrarEstado and VistaCambiada run. A
    // callback that tries to load or to change the account meanwhile is turned away.
    TExtrBandera cargando(d->cargando);
    TDataSet* L = d->L();
    TDataSet* V = d->V();
    // The row to come back to: the current line of the view (off a marker row).
    QVariant volver;
    if (!primera && V->Active() && !V->IsEmpty()) {
        const int recNo = V->RecNo();
        // Only marker rows have no date. The marker is about to be deleted, so the row before it
        // in the view is remembered instead, if there is one.
        if (V->FieldByName(QStringLiteral("Fecha"))->IsNull() && recNo > 1) {
            V->Prior();
        }
        if (!V->FieldByName(QStringLiteral("Fecha"))->IsNull()) volver = V->FieldByName(kExtrContador)->AsInteger();
    }
    const QList<TField*>& campos = L->Fields();
    TField* saldo = L->FieldByName(QStringLiteral("Saldo"));
    TField* contador = L->FieldByName(kExtrContador);
    TField* debe = L->FieldByName(QStringLiteral("Debe"));
    TField* haber = L->FieldByName(QStringLiteral("Haber"));
    // One line's values in the record set's field order: the query's
    // columns, Saldo and Contador.
    std::vector<Variant> fila(size_t(campos.size()));
    {
        TDisableControlsScope sinControles(L);
        if (d->masLineas) {
            // The marker row of the last page (or of the year) is the last one.
            L->Last();
            if (!L->IsEmpty() && L->FieldByName(QStringLiteral("Fecha"))->IsNull()) L->Delete();
        }
        // A page after the first starts after the last line copied.
        if (d->masLineas && !d->consulta && !d->clave.isEmpty()) EjecutarConsulta();
        d->masLineas = false;
        int progreso = 0, pagina = 0;
        // A pending row was already fetched when the last page filled up, so Next must not be
        // called for it or that line would be lost. The flag is set as soon as a row arrives and
        // cleared only once it has been copied.
        while (d->consulta && (d->filaPendiente || d->consulta->Next())) {
            d->filaPendiente = true;
            if (++progreso > kExtractoProgreso) {
                if (MostrarEstado) MostrarEstado(QStringLiteral("Cargando Apuntes: ") + QString::number(d->contador));
                progreso = 0;
            }
            // The row beyond the page size is not copied, it only proves that more follow. If a
            // page held 3 lines and the account had 5, rows 1 to 3 would be copied, row 4 would
            // bring the marker, and the next page would begin with row 4.
            if (++pagina > kExtractoLineasPagina) {
                d->masLineas = true;
                L->Append();
                contador->SetAsInteger(++d->contador);
                L->FieldByName(QStringLiteral("Numero"))->SetAsInteger(0);
                L->FieldByName(QStringLiteral("Concepto"))->SetValue(QStringLiteral("[F9] Más Lineas ") + QString(100, u'='));
                L->FieldByName(QStringLiteral("Documento"))->SetValue(QString(100, u'='));
                L->Post();
                // The limited statement has no rows beyond this one. The next page runs a new
                // query after the key, which delivers this row again.
                if (d->conLimite) d->consulta.reset();
                break;
            }
            for (int i = 0; i < kExtrNumColumnas; ++i) fila[size_t(i)] = d->consulta->Value(i);
            fila[size_t(saldo->Index())] = Variant(d->saldo);
            fila[size_t(contador->Index())] = Variant(static_cast<long long>(++d->contador));
            L->AppendValues(fila);
            // Going back in time, the line's own effect is taken off after the line is stored.
            // With a balance of 100 and a newest line of 30 debit, that line shows 100 and the
            // next older one 70; if that one is 20 credit, the line after it shows 90.
            d->saldo -= debe->AsCurrency() - haber->AsCurrency();
            d->filaPendiente = false;
            // The key is needed only to continue after a limited page. It is taken from the
            // statement's current row, hence before the next call of Next.
            if (d->conLimite) {
                d->clave.clear();
                for (int k : kExtrClave) d->clave << d->consulta->Value(k);
            }
        }
        if (!d->masLineas) {
            d->consulta.reset();
            d->filaPendiente = false;
            d->clave.clear();
            // The years in the query are exhausted, so the year below the lowest loaded is offered
            // while the company has an older one. With 2023 loaded and 2021 the oldest, the marker
            // names 2022, later 2021, and then none appears. The year is offered without looking
            // whether the account has lines in it.
            if (d->ejercicioMasAntiguo != 0 && d->ejercicioMasAntiguo < d->ejercicioCargadoMasBajo) {
                d->ejercicioAnterior = true;
                L->Append();
                contador->SetAsInteger(++d->contador);
                L->FieldByName(QStringLiteral("Numero"))->SetAsInteger(0);
                L->FieldByName(QStringLiteral("Concepto"))
                    ->SetValue(QString::number(d->ejercicioCargadoMasBajo - 1) + QStringLiteral(" : Pulse [F9] ") +
                               QString(100, u':'));
                L->Post();
            }
        }
    }
    ReconstruirVista(primera, volver.isValid() ? volver.toInt() : -1);
    if (MostrarEstado) MostrarEstado(QString());
}

// Empties the view and fills it again from the loaded lines with the current filter and order.
// With alFinal it ends on the last row; otherwise it looks for the row numbered contador, or for
// the row current until now when contador is negative. If that row is no longer in the view, it
// also ends on the last one.
void TpcExtracto::ReconstruirVista(bool alFinal, int contador)
{
    TDataSet* L = d->L();
    TDataSet* V = d->V();
    // Must be read before the view is closed, as closing discards the current row.
    if (contador < 0 && !alFinal && V->Active() && !V->IsEmpty()) contador = V->FieldByName(kExtrContador)->AsInteger();
    {
        TDisableControlsScope sinControlesL(L);
        TDisableControlsScope sinControles(V);
        V->Close();
        V->ClearSort();
        V->Open();
        const int punteo = L->FieldByName(QStringLiteral("Punteo"))->Index();
        const int fecha = L->FieldByName(QStringLiteral("Fecha"))->Index();
        const QList<TField*>& destino = V->Fields();
        const int n = L->RecordCount();
        for (int r = 0; r < n; ++r) {
            const TRowValues& fila = L->RecordValues(r);
            // Marker rows, which have no date, pass every filter, so the hint that more can be
            // loaded stays visible. A null Punteo counts as unticked: filter 1 drops such a line
            // and filter 2 keeps it.
            if (d->filtro != 0 && !fila[size_t(fecha)].IsNull()) {
                const bool punteada = !fila[size_t(punteo)].IsNull() && fila[size_t(punteo)].ToInt() == 1;
                if (punteada != (d->filtro == 1)) continue;
            }
            V->AppendValues(std::span<const Variant>(fila.data(), std::min(fila.size(), size_t(destino.size()))));
        }
        switch (d->orden) {
        case 1: V->SortBy(QStringLiteral("Documento;Fecha")); break;
        case 2: V->SortBy(QStringLiteral("Importe;Fecha")); break;
        // Descending numbers put the oldest loaded line on top and the newest at the bottom, so
        // the balance reads downwards in time. A marker has the highest number and therefore
        // stands above all the lines.
        default: V->SortBy(QStringLiteral("Contador DESC")); break;
        }
        if (alFinal || contador < 0 || !V->Locate(kExtrContador, Variant(contador))) V->Last();
    }
    if (VistaCambiada) VistaCambiada();
}

void TpcExtracto::CargarMas()
{
    if (d->cargando) return;
    // First come the remaining pages of the current query, and only then an earlier year. The
    // running balance and the counter are not reset here, so that year's lines continue from the
    // last one copied.
    if (d->ejercicioAnterior && !d->masLineas) {
        d->ejercicioCargadoMasBajo -= 1;
        AbrirConsulta("=", d->ejercicioCargadoMasBajo);
        d->ejercicioAnterior = false;
        d->masLineas = true; // the year's marker row goes first
    }
    if (d->masLineas) CargarPagina(false);
}

// Reads the pages left of the query in force, for uses that need all its lines. It stops at the
// marker of an earlier year: those years are loaded only through CargarMas.
void TpcExtracto::CargarPendientes()
{
    while (d->masLineas && (d->consulta || !d->clave.isEmpty()) && !d->cargando) CargarPagina(false);
}

bool TpcExtracto::Cargando() const { return d->cargando; }
bool TpcExtracto::MasLineasPendientes() const { return d->masLineas; }
bool TpcExtracto::EjercicioAnteriorDisponible() const { return d->ejercicioAnterior; }
int TpcExtracto::EjercicioExtracto() const { return d->ejercicioExtracto; }
int TpcExtracto::EjercicioMasAntiguo() const { return d->ejercicioMasAntiguo; }
int TpcExtracto::EjercicioCargadoMasBajo() const { return d->ejercicioCargadoMasBajo; }

// Refuses while a page is loading. Otherwise ticking mode is ended through SetPunteo before the
// window may close.
bool TpcExtracto::PuedeCerrar()
{
    if (d->cargando) return false;
    if (Punteo()) SetPunteo(false);
    return true;
}

// ------------------------------------------------------------ navigation and windows

bool TpcExtracto::Navegar(int direccion)
{
    ComprobarPermiso();
    // Puts the accounts table on the account shown, so that the step up or down starts from it and
    // not from wherever the table was left.
    if (!d->cuenta.isEmpty()) d->cuentas->SelectByPK(d->cuenta);
    if (!d->cuentas->NavigateSubcuentas(direccion)) return false;
    const QString codigo = d->cuentas->FieldByName(QStringLiteral("Cuenta"))->AsString();
    if (d->cargando) return false;
    d->cabecera->FieldByName(QStringLiteral("Texto1"))->SetValue(codigo);
    d->cuenta = codigo;
    Cargar();
    return true;
}

void TpcExtracto::AbrirFicha()
{
    ComprobarPermiso();
    if (AbrirModulo) AbrirModulo(QStringLiteral("TqzZEV511"), Variant(d->cuenta), false);
}

void TpcExtracto::AbrirCartera()
{
    ComprobarPermiso();
    if (AbrirModulo) AbrirModulo(QStringLiteral("TqzZEV521E"), Variant(d->cuenta), true);
    // The lines, the balances and the bills notice are read again, as the window opened above may
    // have changed them.
    Cargar();
}

void TpcExtracto::AbrirSaldosMensuales()
{
    if (AbrirModulo)
        AbrirModulo(QStringLiteral("TqzZEV511S"),
                    VarArrayOf({Variant(d->cuenta), Variant(d->ejercicioExtracto), Variant(d->ejercicioExtracto - 1)}),
                    false);
}

void TpcExtracto::MostrarAsiento()
{
    ComprobarPermiso();
    TDataSet* V = d->V();
    // Marker rows carry Numero 0 and have no entry to open.
    if (V->IsEmpty() || V->FieldByName(QStringLiteral("Numero"))->AsInteger() == 0) return;
    if (AbrirModulo)
        AbrirModulo(QStringLiteral("TqzZEV521"),
                    VarArrayOf({V->FieldValue(QStringLiteral("Ejercicio")), V->FieldValue(QStringLiteral("Numero")),
                                V->FieldValue(QStringLiteral("Linea"))}),
                    true);
}

// Goes to the first row of the view, in its present order, dated on or after the given day. With
// lines of 3, 10 and 20 March, 5 March goes to the 10th and 25 March to the last row, still
// returning true. False means an unusable date or an empty view. Only loaded lines that pass the
// filter are searched.
bool TpcExtracto::IrAFecha(const QDate& fecha)
{
    if (!fecha.isValid() || fecha <= QDate(1899, 12, 30)) return false;
    TDataSet* V = d->V();
    if (V->IsEmpty()) return false;
    const int campo = V->FieldByName(QStringLiteral("Fecha"))->Index();
    const int n = V->RecordCount();
    for (int r = 0; r < n; ++r) {
        // Rows are read by a zero-based index without moving the cursor, while SetRecNo counts
        // from 1. The whole view is scanned because it may be sorted by document or amount.
        const Variant& valor = V->RecordValues(r)[size_t(campo)];
        if (!valor.IsNull() && valor.ToDateTime().date() >= fecha) {
            V->SetRecNo(r + 1);
            return true;
        }
    }
    V->Last();
    return true;
}

// Searches the view alone: a line not yet loaded, or hidden by the filter, gives false.
bool TpcExtracto::IrALinea(int ejercicio, int numero, int linea)
{
    return d->V()->Locate(QStringLiteral("Ejercicio;Numero;Linea"),
                          VarArrayOf({Variant(ejercicio), Variant(numero), Variant(linea)}));
}

// ------------------------------------------------------------ the view

int TpcExtracto::FiltroPunteo() const { return d->filtro; }

void TpcExtracto::SetFiltroPunteo(int modo)
{
    if (modo < 0 || modo > 2) modo = 0;
    // The view can filter only what has been loaded, so the remaining pages are read first;
    // otherwise a ticked line on a later page would be missing without notice. Values outside 0 to
    // 2 count as no filter.
    if (modo != 0) CargarPendientes();
    d->filtro = modo;
    ReconstruirVista(false);
}

int TpcExtracto::OrdenLineas() const { return d->orden; }

void TpcExtracto::SetOrdenLineas(int modo)
{
    if (modo < 0 || modo > 2) modo = 0;
    // A sort by document or amount makes sense only over all lines of the years loaded, so the
    // remaining pages are read first. The default order needs none of this, as later pages simply
    // go on top.
    if (modo != 0) CargarPendientes();
    d->orden = modo;
    ReconstruirVista(false);
}

// Writes one field of a line in both record sets without rebuilding the view. The loaded lines
// must change too, or the next rebuild would bring the old value back. A line whose new tick no
// longer fits the filter stays in view until that rebuild.
void TpcExtracto::ActualizarFila(int contador, const QString& campo, const Variant& valor)
{
    for (TDataSet* ds : {static_cast<TDataSet*>(d->L()), static_cast<TDataSet*>(d->V())}) {
        if (ds->IsEmpty()) continue;
        const bool actual = ds->FieldByName(kExtrContador)->AsInteger() == contador;
        const int recNo = ds->RecNo();
        // Locate moves the cursor, so the former row is restored after the change. A line that the
        // filter keeps out of the view is simply passed over there.
        if (!actual && !ds->Locate(kExtrContador, Variant(contador))) continue;
        ds->Edit();
        ds->FieldByName(campo)->SetValue(valor);
        ds->Post();
        if (!actual) ds->SetRecNo(recNo);
    }
}

} // namespace accounting
