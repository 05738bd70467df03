#include "portfolio/dmBancosMovimientos.h"

#include "app/pcRecalculos.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSession.h"
#include "masters/mastersCampos.h"
#include "portfolio/portfolioSchema.h"

#include <QDateTime>

namespace portfolio {

namespace {

using T = TFieldType;

// The version that brought the bank movements and their sums.
constexpr int kBankMovementsVersion = 51;

const QString kMovimientos = QStringLiteral("BancosMovimientos");
const QString kSaldos = QStringLiteral("VistaBancosSaldos");

// The group of a movement in the sums, in the order of their key.
const QStringList kGrupo{QStringLiteral("Empresa"), QStringLiteral("Banco"), QStringLiteral("FechaOperacion"),
                         QStringLiteral("SignoOperacion")};

TkxTableDecl NewTable(TkxTableDecl table)
{
    table.Version = kBankMovementsVersion;
    for (TkxColumnDecl& c : table.Columns) c.Version = kBankMovementsVersion;
    table.PerCompany = true;
    return table;
}

QList<TkxTableDecl> Declare()
{
    QList<TkxTableDecl> tables;

    // A movement of a bank's statement: a debit ("D") or credit ("H") of
    // an amount on a date. What groups it in the sums is never null.
    TkxTableDecl movimientos;
    movimientos.Name = kMovimientos;
    movimientos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        AsIdentity(SchemaColumn("NumOperacion", T::Integer)),
        NotNull(SchemaColumn("Banco", T::String, 10)),
        NotNull(SchemaColumn("FechaOperacion", T::DateTime)),
        SchemaColumn("FechaValorOperacion", T::DateTime),
        SchemaColumn("CodConceptoComun", T::String, 10),
        SchemaColumn("ConceptoComun", T::String, 50),
        SchemaColumn("CodConceptoPropio", T::String, 10),
        SchemaColumn("ConceptoPropio", T::String, 50),
        WithDefault(SchemaColumn("SignoOperacion", T::String, 1), "'D'", true),
        WithDefault(SchemaColumn("ImporteOperacion", T::BCD), "0", true),
        SchemaColumn("DocumentoOperacion", T::String, 10),
        SchemaColumn("Referencia1", T::String, 20),
        SchemaColumn("Referencia2", T::String, 20),
        SchemaColumn("ConceptoOperacion", T::String, 80),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaModificado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
    };
    // A bank's movements by date: its last date, its movements in order.
    movimientos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Banco"), QStringLiteral("FechaOperacion")}, false, false}};
    tables << NewTable(movimientos);

    // The sum of the amounts and the number of the movements of each bank,
    // day and sign, kept by the database (VistaBancosSaldosStatements).
    TkxTableDecl saldos;
    saldos.Name = kSaldos;
    for (const QString& c : kGrupo) saldos.Columns << *FindColumn(movimientos, c);
    saldos.Columns << WithDefault(SchemaColumn("ImporteOperacion", T::BCD), "0", true)
                   << WithDefault(SchemaColumn("NumMovi", T::Largeint), "0", true);
    saldos.PrimaryKey = kGrupo;
    saldos.Companions = &VistaBancosSaldosStatements;
    tables << NewTable(saldos);
    return tables;
}

const TkxTableDecl& Tabla(const QString& name) { return Table(name); }

QString Columnas() { return kGrupo.join(QStringLiteral(", ")) + QStringLiteral(", ImporteOperacion, NumMovi"); }

// The sums of the movements, grouped (`donde`: a condition, or none).
QString Sumas(const TkxDialect& d, const QString& donde)
{
    const QString grupo = kGrupo.join(QStringLiteral(", "));
    return QStringLiteral("SELECT %1, %2, COUNT(*) FROM %3%4 GROUP BY %1")
        .arg(grupo, d.SumMoney(QStringLiteral("ImporteOperacion")), kMovimientos,
             donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + donde);
}

// The rows are written in the order of their key, so that a bank's rows lie
// together and its balance reads few pages.
QString Rellenar(const TkxDialect& d, const QString& donde)
{
    return QStringLiteral("INSERT INTO %1 (%2) %3 ORDER BY %4").arg(kSaldos, Columnas(), Sumas(d, donde), kGrupo.join(QStringLiteral(", ")));
}

// The movement NEW added to the row of its group, made when it is the first.
QString Sumar(const TkxDialect& d)
{
    QStringList valores;
    for (const QString& c : kGrupo) valores << QStringLiteral("NEW.") + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, NEW.ImporteOperacion, 1) ON CONFLICT (%4) "
                          "DO UPDATE SET ImporteOperacion = %5, NumMovi = %1.NumMovi + 1;")
        .arg(kSaldos, Columnas(), valores.join(QStringLiteral(", ")), kGrupo.join(QStringLiteral(", ")),
             d.AddMoney(kSaldos + QStringLiteral(".ImporteOperacion"), QStringLiteral("excluded.ImporteOperacion")));
}

// The movement OLD taken from the row of its group; the row goes with its
// last movement.
QString Restar(const TkxDialect& d)
{
    QStringList grupo;
    for (const QString& c : kGrupo) grupo << QStringLiteral("%1 = OLD.%1").arg(c);
    const QString donde = grupo.join(QStringLiteral(" AND "));
    return QStringLiteral("UPDATE %1 SET ImporteOperacion = %2, NumMovi = NumMovi - 1 WHERE %3; "
                          "DELETE FROM %1 WHERE %3 AND NumMovi <= 0;")
        .arg(kSaldos, d.AddMoney(QStringLiteral("ImporteOperacion"), QStringLiteral("-OLD.ImporteOperacion")), donde);
}

// A change that moves the movement's figure: its group or its amount.
QString Cambia(const QString& distinto)
{
    QStringList out;
    for (const QString& c : kGrupo + QStringList{QStringLiteral("ImporteOperacion")})
        out << QStringLiteral("OLD.%1 %2 NEW.%1").arg(c, distinto);
    return out.join(QStringLiteral(" OR "));
}

QStringList SqliteTriggers(const TkxDialect& d)
{
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_I AFTER INSERT ON %2 BEGIN %3 END").arg(kSaldos, kMovimientos, Sumar(d)),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_D AFTER DELETE ON %2 BEGIN %3 END").arg(kSaldos, kMovimientos, Restar(d)),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_U AFTER UPDATE ON %2 WHEN %3 BEGIN %4 %5 END")
                .arg(kSaldos, kMovimientos, Cambia(QStringLiteral("IS NOT")), Sumar(d), Restar(d))};
}

// PostgreSQL's transaction locks of the sums (classes of their own), keyed
// by the schema so that the databases of other profiles on the server go
// on unhindered: the writers of one bank's movements queue for the bank
// (two programs moving movements between the same rows in opposite
// directions would otherwise each hold a row the other needs), and every
// writer shares the lock that the rebuild holds alone.
constexpr int kClaseBanco = 0x42414E4B;
constexpr int kClaseRegenerar = 0x42414E52;
const QString kLlaveRegenerar = QStringLiteral("%1, hashtext(current_schema())").arg(kClaseRegenerar);

QString Ancla(const QString& fila)
{
    return QStringLiteral("hashtext(concat_ws('|', current_schema(), %1.Empresa, %1.Banco))").arg(fila);
}

// One function for the three events, written again at every preparation;
// each trigger is made only when missing. A change of bank takes its two
// banks' locks in the order of their keys.
QStringList PgTriggers(const TkxDialect& d)
{
    const QString esperar =
        QStringLiteral("PERFORM pg_advisory_xact_lock_shared(%1); "
                       "IF TG_OP <> 'DELETE' THEN a := %2; END IF; IF TG_OP <> 'INSERT' THEN b := %3; END IF; "
                       "PERFORM pg_advisory_xact_lock(%4, LEAST(a, b)); "
                       "IF a <> b THEN PERFORM pg_advisory_xact_lock(%4, GREATEST(a, b)); END IF;")
            .arg(kLlaveRegenerar, Ancla(QStringLiteral("NEW")), Ancla(QStringLiteral("OLD")))
            .arg(kClaseBanco);
    const QString funcion =
        QStringLiteral("CREATE OR REPLACE FUNCTION %1_Mover() RETURNS trigger LANGUAGE plpgsql %2 AS $kxv$ DECLARE a integer; b integer; "
                       "BEGIN %3 IF TG_OP <> 'DELETE' THEN %4 END IF; IF TG_OP <> 'INSERT' THEN %5 END IF; RETURN NULL; END $kxv$")
            .arg(kSaldos, QLatin1String(kKeyedTriggerFunctionSettings), esperar, Sumar(d), Restar(d));
    const auto trigger = [&](const char* sufijo, const char* evento, const QString& cuando) {
        return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = to_regclass('%5') AND "
                              "tgname = lower('%1')) THEN CREATE TRIGGER %1 AFTER %2 ON %5 FOR EACH ROW%3 "
                              "EXECUTE FUNCTION %4_Mover(); END IF;")
            .arg(kSaldos + QLatin1String(sufijo), QLatin1String(evento), cuando, kSaldos, kMovimientos.toLower());
    };
    return {QStringLiteral("DO $kxdo$ BEGIN %1; %2 %3 %4 END $kxdo$")
                .arg(funcion, trigger("_I", "INSERT", QString()),
                     trigger("_U", "UPDATE", QStringLiteral(" WHEN (%1)").arg(Cambia(QStringLiteral("IS DISTINCT FROM")))),
                     trigger("_D", "DELETE", QString()))};
}

void Estado(const QString& text)
{
    if (app::RecalculationStatusHook()) app::RecalculationStatusHook()(text);
}

} // namespace

QList<TkxTableDecl> BancosMovimientosTables() { return Declare(); }

QStringList VistaBancosSaldosStatements(const TkxDialect& dialect)
{
    QStringList out = dialect.Backend() == TkxBackend::SQLite ? SqliteTriggers(dialect) : PgTriggers(dialect);
    // The movements already there, once the triggers keep those that come.
    out << Rellenar(dialect, QStringLiteral("NOT EXISTS (SELECT 1 FROM %1)").arg(kSaldos));
    return out;
}

void RegenerarVistaSaldosBancos(TkxConnection& connection)
{
    const TkxDialect& d = connection.Dialect();
    Estado(QStringLiteral("Regenerando Vista Saldos Bancos..."));
    try {
        RunInTransaction(connection, [&] {
            if (d.Backend() != TkxBackend::SQLite)
                connection.ExecuteDirect(QStringLiteral("DO $kxdo$ BEGIN PERFORM pg_advisory_xact_lock(%1); END $kxdo$").arg(kLlaveRegenerar));
            connection.ExecuteDirect(QStringLiteral("DELETE FROM %1").arg(kSaldos));
            connection.ExecuteDirect(Rellenar(d, QString()));
        });
    } catch (...) {
        Estado(QString());
        throw;
    }
    Estado(QString());
}

void RegisterBancosMovimientos()
{
    RegisterDataComponentClass<TdcBancosMovimientos>();
    app::RegisterRecalculation(QStringLiteral("RegenerarVistaSaldosBancos"), &RegenerarVistaSaldosBancos);
}

void TdcBancosMovimientos::GetParams(TkxDCParams& params)
{
    params.Table = &Tabla(kMovimientos);
}

void TdcBancosMovimientos::DefineFields()
{
    SetCaption(QStringLiteral("Operaciones Bancos"));
    using namespace masters;
    AplicarCampos(*this, {{"NumOperacion", "Nº Operación", kSoloLectura},
                          {"Banco", "Banco"},
                          {"FechaOperacion", "Fecha"},
                          {"FechaValorOperacion", "Fecha Valor"},
                          {"CodConceptoComun", "Cód. Concepto Común"},
                          {"ConceptoComun", "Concepto Común", 0, 30},
                          {"CodConceptoPropio", "Cód. Concepto Entidad"},
                          {"ConceptoPropio", "Concepto Entidad", 0, 30},
                          {"SignoOperacion", "Signo"},
                          {"ImporteOperacion", "Importe", 0, -1, nullptr, nullptr, "FmtMoneda"},
                          {"DocumentoOperacion", "Documento", 0, 10},
                          {"Referencia1", "Referencia 1"},
                          {"Referencia2", "Referencia 2"},
                          {"ConceptoOperacion", "Concepto Detallado", 0, 30},
                          {"FechaCreado", "Fecha Creado", kRequerido | kSoloLectura},
                          {"FechaModificado", "Fecha Modificado", kRequerido | kSoloLectura},
                          {"Operador", "Operador", kRequerido | kSoloLectura, -1, "TluUsuarios"}});
}

void TdcBancosMovimientos::BeforePost()
{
    TField* modificado = FieldByName(QStringLiteral("FechaModificado"));
    modificado->SetAsDateTime(QDateTime::currentDateTime());
    TField* creado = FieldByName(QStringLiteral("FechaCreado"));
    if (creado->IsNull()) creado->SetAsDateTime(modificado->AsDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

} // namespace portfolio
