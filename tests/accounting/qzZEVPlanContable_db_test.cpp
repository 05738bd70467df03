// The processes that change the chart as a whole (higher levels, one level
// deleted, analytics switched on, sub-accounts widened) and the account
// interchange, on a database with the tables of every library that names
// ledger accounts: companies 1 and 2 hold the same codes, so that every case
// also shows the other company untouched.
#include "sales/salesDbTest.h"

#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/qzZEVIntercambioCuentas.h"
#include "accounting/qzZEVPlanContable.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "kxSaldosHledger.h"
#include "support/kxTestRows.h"
#include "support/kxTestWorkers.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxStop.h"
#include "masters/mastersContributions.h"
#include "masters/pcEditorEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesSchema.h"

#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <tuple>

using namespace accounting;

namespace {

using TValores = QList<std::pair<const char*, Variant>>;

// The literal is read as Latin-1, so test data passed through V must be plain ASCII. An accented
// letter would arrive as two wrong characters, which is why expected messages with accents are
// built with QStringLiteral or fromUtf8 instead.
Variant V(const char* text) { return Variant(QString::fromLatin1(text)); }
Variant N(long long n) { return Variant(n); }
// The hour defaults to midnight. The period interchange test relies on this: At(2025, 4, 1) is the
// first instant after the last day of March, while At(2025, 3, 31, 18) is still inside that day.
Variant At(int y, int m, int d, int h = 0) { return Variant(QDateTime(QDate(y, m, d), QTime(h, 0))); }

// Every column of the company that names a ledger account, with the
// condition of the row that holds it (empty: the table's one row).
struct TReferencia {
    const char* Table;
    const char* Column;
    const char* Where;
};
const TReferencia kReferencias[] = {
    {"ZEVAsientosLin", "Cuenta", "Numero = 1"},
    {"ZEVAsientosLin", "CuentaError", "Numero = 1"},
    {"ZEVFacturasCab", "Cuenta", "Numero = 1"},
    {"ZEVInmovilizado", "CuentaInmovilizado", "Codigo = 1"},
    {"ZEVInmovilizado", "CuentaAcumulado", "Codigo = 1"},
    {"ZEVInmovilizado", "CuentaDotacion", "Codigo = 1"},
    {"ZEVCuentasPresupuesto", "Cuenta", "Mes = 1"},
    {"ZEVCentros", "Formula", "Codigo = 'R01'"},
    {"Clientes", "CuentaContable", "Codigo = 1"},
    {"Proveedores", "CuentaContable", "Codigo = 1"},
    {"Bancos", "CuentaContable", "Codigo = '1'"},
    {"Bancos", "CuentaEfecDescontados", "Codigo = '1'"},
    {"Bancos", "CuentaDeudasPorEfectos", "Codigo = '1'"},
    {"Efectos", "Cuenta", "Numero = 1"},
    {"FormasPago", "Contrapartida", "Codigo = '1'"},
    {"TiposIVA", "CtaSoportado", "IVA = 21"},
    {"TiposIVA", "CtaRepercutido", "IVA = 21"},
    {"TiposIVA", "CtaSoportadoRE", "IVA = 21"},
    {"TiposIVA", "CtaRepercutidoRE", "IVA = 21"},
    {"TiposIRPF", "CtaVentas", "Grupo = 1"},
    {"TiposIRPF", "CtaCompras", "Grupo = 1"},
    {"GruposContablesCtas", "CtaVentas", ""},
    {"GruposContablesCtas", "CtaCompras", ""},
    {"GruposContablesCtas", "CtaExistencias", ""},
    {"GruposContablesCtas", "CtaCostes", ""},
};

class ChartProcesses : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, purchases::PurchasesTables());
        CreateTables(c, accounting::AccountingTables());
    }
    // The name grows with the table set: the base name plus a suffix, so that this larger set is
    // not taken for the one of the base fixture.
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" ChartProcesses"); }
    void SetUp() override
    {
        RegisterLibraries({&purchases::Library(), &accounting::Library()});
        SalesDbTest::SetUp();
        // The clock is fixed because a widening stamps the renamed account with the current date;
        // the test of the references expects 2025-04-01 in FechaCreacion.
        SetCurrentDateTime(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
        // Five levels and sub-accounts of 8 characters: groups of one to four characters, then the
        // sub-account as the fifth level. The company row goes in with perCompany false because
        // this table identifies the company by ID and gets no Empresa value.
        for (int company : {1, 2})
            InsertFor(company, "Empresa", {{"ID", N(company)}, {"Nombre", V("EMPRESA")}, {"Decimales", N(2)},
                                           {"Parametros", V("ContableNivelesPC=5\r\nContableSubcuentasLong=8\r\n")}},
                      false);
    }
    void TearDown() override
    {
        // The fixed date is withdrawn before the base class cleans up, so that it does not carry
        // over into the tests that run later.
        SetCurrentDateTime(QDateTime());
        SalesDbTest::TearDown();
    }
    // Inserts one row. Table and column names go into the SQL text, so they must be literals of
    // the test; the values travel as parameters. For company 1, ZEVCuentas and a single Cuenta
    // value, the statement is INSERT INTO ZEVCuentas (Empresa,Cuenta) VALUES (:PEMPRESA,:P0). With
    // perCompany false the company argument is ignored.
    void InsertFor(int company, const char* table, const TValores& values, bool perCompany = true)
    {
        QStringList names, params;
        int n = 0;
        if (perCompany) {
            names << QStringLiteral("Empresa");
            params << QStringLiteral(":PEMPRESA");
        }
        for (const auto& v : values) {
            names << QString::fromLatin1(v.first);
            params << QStringLiteral(":P%1").arg(n++);
        }
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QString::fromLatin1(table), names.join(u','), params.join(u','))});
        if (perCompany) q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(company);
        // The counter starts again so that the second pass gives each value the same number its
        // column got in the first: the value at position 0 goes to P0, and so on.
        n = 0;
        for (const auto& v : values) q.ParamByName(QStringLiteral("P%1").arg(n++)).SetValue(v.second);
        q.ExecSQL();
    }
    // Without a title the column is left out of the insert, so it stays NULL instead of becoming
    // an empty text. The test of the higher levels counts on that difference when it looks for
    // titles that are NULL.
    void Cuenta(int company, const char* cuenta, const char* titulo = nullptr)
    {
        TValores values{{"Cuenta", V(cuenta)}};
        if (titulo) values.append({"Titulo", V(titulo)});
        InsertFor(company, "ZEVCuentas", values);
    }
    // An entry of 2025 in the journal dated `fecha`, with one line per account.
    void Asiento(int company, int numero, const Variant& fecha, const QList<std::pair<const char*, const char*>>& lineas)
    {
        // Ejercicio, Estado and Mes are constants here, whatever date is passed. Only Fecha varies
        // between the entries this helper writes, so a test that depends on the month or the state
        // has to write its own header.
        InsertFor(company, "ZEVAsientosCab",
                  {{"Ejercicio", N(2025)}, {"Numero", N(numero)}, {"Fecha", fecha}, {"Estado", N(1)}, {"Mes", N(1)}});
        // Lines are numbered 10000, 20000 and so on in the order of the list, so a query ordered
        // by Linea returns them as the test wrote them. A null centre pointer becomes a NULL
        // column, which is how the analytics tests express a line without centre.
        int linea = 0;
        for (const auto& [cuenta, centro] : lineas)
            InsertFor(company, "ZEVAsientosLin",
                      {{"Ejercicio", N(2025)}, {"Numero", N(numero)}, {"Linea", N(10000 * ++linea)}, {"Cuenta", V(cuenta)},
                       {"Centro", centro ? V(centro) : Variant()}, {"Signo", V("D")}, {"Importe", N(1)}});
    }
    // The row of every declared reference naming `cuenta` in the company.
    void Referencias(int company, const char* cuenta)
    {
        // The same code goes into each reference column, and the keys are the ones the conditions
        // of kReferencias look for: number 1, code 1, IVA 21, group 1. Call it once per company,
        // since a second call would add rows with the same keys. It does not create the account
        // itself; the caller does that with Cuenta.
        const Variant c = V(cuenta);
        InsertFor(company, "ZEVAsientosCab",
                  {{"Ejercicio", N(2025)}, {"Numero", N(1)}, {"Fecha", At(2025, 3, 1)}, {"Estado", N(1)}, {"Mes", N(3)}});
        InsertFor(company, "ZEVAsientosLin",
                  {{"Ejercicio", N(2025)}, {"Numero", N(1)}, {"Linea", N(10000)}, {"Cuenta", c}, {"CuentaError", c},
                   {"Signo", V("D")}, {"Importe", N(5)}});
        InsertFor(company, "ZEVFacturasCab",
                  {{"Ejercicio", N(2025)}, {"Libro", N(1)}, {"Numero", N(1)}, {"Fecha", At(2025, 3, 1)}, {"Cuenta", c}});
        InsertFor(company, "ZEVInmovilizado",
                  {{"Codigo", N(1)}, {"CuentaInmovilizado", c}, {"CuentaAcumulado", c}, {"CuentaDotacion", c}});
        InsertFor(company, "ZEVCuentasPresupuesto",
                  {{"Ejercicio", N(2025)}, {"Cuenta", c}, {"Centro", V("001")}, {"Mes", N(1)}});
        // The formula holds a bare account code here, which is the case in which a centre counts
        // as a reference to a sub-account. Formulas that name a group are tried separately in the
        // test of the zeros.
        InsertFor(company, "ZEVCentros", {{"Codigo", V("R01")}, {"Tipo", N(1)}, {"Formula", c}});
        InsertFor(company, "Clientes", {{"Codigo", N(1)}, {"CuentaContable", c}});
        InsertFor(company, "Proveedores", {{"Codigo", N(1)}, {"CuentaContable", c}});
        InsertFor(company, "Bancos",
                  {{"Codigo", V("1")}, {"CuentaContable", c}, {"CuentaEfecDescontados", c}, {"CuentaDeudasPorEfectos", c}});
        InsertFor(company, "Efectos", {{"Numero", N(1)}, {"Cuenta", c}, {"FechaFra", At(2025, 3, 1)}});
        InsertFor(company, "FormasPago", {{"Codigo", V("1")}, {"Contrapartida", c}});
        InsertFor(company, "TiposIVA",
                  {{"Nombre", V("GENERAL")}, {"IVA", N(21)}, {"CtaSoportado", c}, {"CtaRepercutido", c},
                   {"CtaSoportadoRE", c}, {"CtaRepercutidoRE", c}});
        InsertFor(company, "TiposIRPF", {{"Codigo", V("1")}, {"Grupo", N(1)}, {"CtaVentas", c}, {"CtaCompras", c}});
        // This table takes a single row per company in these tests, so its entries in kReferencias
        // have an empty condition.
        InsertFor(company, "GruposContablesCtas",
                  {{"CtaVentas", c}, {"CtaCompras", c}, {"CtaExistencias", c}, {"CtaCostes", c}});
    }
    // What each reference of the company names, one "table.column=value" each.
    QStringList Nombrado(int company)
    {
        QStringList out;
        for (const TReferencia& r : kReferencias) {
            // An empty condition is recognised by its first character being the terminator, and
            // then no AND is added; the company filter is always there.
            const QString where = *r.Where ? QStringLiteral(" AND ") + QString::fromLatin1(r.Where) : QString();
            const QStringList rows = Rows(QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = %3%4")
                                              .arg(QString::fromLatin1(r.Column), QString::fromLatin1(r.Table))
                                              .arg(company)
                                              .arg(where));
            out << QStringLiteral("%1.%2=%3").arg(QString::fromLatin1(r.Table), QString::fromLatin1(r.Column),
                                                  rows.join(u','));
        }
        return out;
    }
    // The expected counterpart of Nombrado, built from the same table without touching the
    // database: one text per reference, each with the given code.
    static QStringList Todos(const char* cuenta)
    {
        QStringList out;
        for (const TReferencia& r : kReferencias)
            out << QStringLiteral("%1.%2=%3").arg(QString::fromLatin1(r.Table), QString::fromLatin1(r.Column),
                                                  QString::fromLatin1(cuenta));
        return out;
    }
    QStringList Codigos(int company)
    {
        // The codes sort as text, not as numbers, so a group comes just before the accounts that
        // start with it: 4, 43, 430, 4300, 43000001. A NULL title shows as empty, which makes an
        // untitled account read "43|".
        return Rows(QStringLiteral("SELECT Cuenta, COALESCE(Titulo, '') FROM ZEVCuentas WHERE Empresa = %1 ORDER BY Cuenta").arg(company));
    }
    // Returns the message of the EStop that the work raises, or a null string when it ends
    // normally, so comparing with a non-empty message also fails when nothing was refused.
    // Exceptions of other types are not caught and reach the test framework.
    static QString StopMessage(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const EStop& e) {
            return e.Message();
        }
        return QString();
    }
};

} // namespace

// ------------------------------------------------------------ declared columns

TEST_F(ChartProcesses, EveryLibraryDeclaresItsLedgerAccountColumns)
{
    // The processes can only follow columns that a library declares as ledger accounts. This
    // compares the declarations with the hand-written kReferencias, so removing one of those
    // declarations fails here by name.
    QStringList declared;
    for (const masters::TContributedColumn& c : masters::ContributedColumns(masters::TDataColumnKind::LedgerAccount))
        declared << c.Table + u'.' + c.Column;
    for (const TReferencia& r : kReferencias) {
        const QString name = QString::fromLatin1(r.Table) + u'.' + QString::fromLatin1(r.Column);
        EXPECT_TRUE(declared.contains(name)) << name.toStdString();
    }
}

// ------------------------------------------------------------ higher levels

TEST_F(ChartProcesses, HigherLevelsAreCreatedOnceForTheSubaccountsOfTheFullLength)
{
    // With sub-accounts of 8 characters and five levels, 43000001 yields 4, 43, 430 and 4300, and
    // 57200003 yields 5, 57, 572 and 5720. Account 4 already exists, so seven groups are new.
    // Company 2 gets the same sub-accounts but is not processed, so it must end with just those
    // two.
    for (int company : {1, 2}) {
        Cuenta(company, "43000001", "CLIENTE UNO");
        Cuenta(company, "57200003", "CAJA");
    }
    Cuenta(1, "4", "ACREEDORES Y DEUDORES"); // kept with its title
    Cuenta(1, "6290001");                    // not of the full length: no group of its own
    TNURRegenerarCuentasNivelMayor regenerar(nullptr, conn.get());
    QStringList estados;
    regenerar.OnEstado = [&](const QString& s) { estados << s; };
    regenerar.Execute(1);
    const QStringList esperado = {
        QStringLiteral("4|ACREEDORES Y DEUDORES"), QStringLiteral("43|"),          QStringLiteral("430|"),
        QStringLiteral("4300|"),                   QStringLiteral("43000001|CLIENTE UNO"), QStringLiteral("5|"),
        QStringLiteral("57|"),                     QStringLiteral("572|"),         QStringLiteral("5720|"),
        QStringLiteral("57200003|CAJA"),           QStringLiteral("6290001|"),
    };
    EXPECT_EQ(Codigos(1), esperado);
    // The seven created groups are 43, 430, 4300, 5, 57, 572 and 5720. They are left with a NULL
    // title, which the list above cannot tell from an empty one. Account 4 is not counted because
    // it keeps its title.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVCuentas WHERE Titulo IS NULL AND LENGTH(Cuenta) < 5")),
              QStringList{QStringLiteral("7")});
    // The status text is reported once for the run, not once for each group created.
    EXPECT_EQ(estados, QStringList{QStringLiteral("Generando cuenta de nivel superior...")});
    EXPECT_EQ(Codigos(2), (QStringList{QStringLiteral("43000001|CLIENTE UNO"), QStringLiteral("57200003|CAJA")}));

    // A second run finds its groups in place: it neither fails on the existing codes nor adds or
    // retitles anything.
    regenerar.Execute(1);
    EXPECT_EQ(Codigos(1), esperado);
}

// The number of levels comes from the parameters of the company passed in. Company 2 is set to
// six, so 4301000001 gets the five prefixes from 4 to 43010, one more than company 1 would. Its
// parameters no longer hold a sub-account length, and the call gives it as 10.
TEST_F(ChartProcesses, HigherLevelsFollowTheLevelsOfTheGivenCompany)
{
    conn->ExecuteDirect(QStringLiteral("UPDATE Empresa SET Parametros = 'ContableNivelesPC=6' WHERE ID = 2"));
    Cuenta(2, "4301000001");
    TNURRegenerarCuentasNivelMayor(nullptr, conn.get()).Execute(2, 10);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = 2 ORDER BY Cuenta")),
              (QStringList{QStringLiteral("4"), QStringLiteral("43"), QStringLiteral("430"), QStringLiteral("4301"),
                           QStringLiteral("43010"), QStringLiteral("4301000001")}));
}

// Level 5 means codes of five characters here: 43000 goes and 4300 stays, although a journal line
// of company 1 names 43000. Execute receives a level and no company, and the last check shows that
// company 2 keeps both of its codes.
TEST_F(ChartProcesses, ALevelIsDeletedWhateverItsMovements)
{
    for (int company : {1, 2}) {
        Cuenta(company, "43000");
        Cuenta(company, "4300");
    }
    Asiento(1, 1, At(2025, 1, 2), {{"43000", nullptr}});
    TNURBorrarCuentasNivel(nullptr, conn.get()).Execute(5);
    EXPECT_EQ(Codigos(1), QStringList{QStringLiteral("4300|")});
    EXPECT_EQ(Codigos(2), (QStringList{QStringLiteral("4300|"), QStringLiteral("43000|")}));
}

// ------------------------------------------------------------ analytics

namespace {

// Answers the question of the centre while it lives.
struct TRespuestaCentro {
    // Installs a presenter that records each question as "caption|prompt|proposal" and replies
    // with the fixed answer; an empty optional stands for a cancelled question. The presenter
    // captures this object's address, so the object must stay where it was built for as long as
    // the presenter is installed.
    explicit TRespuestaCentro(std::optional<QString> answer)
    {
        m_before = SetPreguntaCentroPresenter([this, answer](const TPreguntaCentroAnalitica& p) {
            Asked << p.Caption + u'|' + p.Prompt + u'|' + p.Propuesta;
            return answer;
        });
    }
    // Puts back the presenter that was there before. Without it, the next question would call a
    // lambda pointing to an object that no longer exists.
    ~TRespuestaCentro() { SetPreguntaCentroPresenter(m_before); }
    QStringList Asked;
    TPreguntaCentroPresenter m_before;
};

} // namespace

// The proposal is B02 although A01 sorts first, because A01 has Tipo 1 and B02 has Tipo 0. Of the
// four lines, two belong to groups 6 or 7 and lack a centre; 62900001 already has one and must
// keep it, and 43000001 is outside the groups and must stay without.
TEST_F(ChartProcesses, AnalyticsGivesTheCentreToTheLinesOfOneCharacterGroupsWithoutCentre)
{
    InsertFor(1, "ZEVCentros", {{"Codigo", V("B02")}, {"Descripcion", V("TALLER")}, {"Tipo", N(0)}});
    InsertFor(1, "ZEVCentros", {{"Codigo", V("A01")}, {"Descripcion", V("REPARTO")}, {"Tipo", N(1)}});
    for (int company : {1, 2})
        Asiento(company, 1, At(2025, 1, 2),
                {{"60000001", nullptr}, {"70000001", nullptr}, {"62900001", "B02"}, {"43000001", nullptr}});
    const QString lineas = QStringLiteral("SELECT Cuenta, Centro FROM ZEVAsientosLin WHERE Empresa = %1 ORDER BY Linea");
    const QStringList antes = {QStringLiteral("60000001|<null>"), QStringLiteral("70000001|<null>"),
                               QStringLiteral("62900001|B02"), QStringLiteral("43000001|<null>")};

    // Two characters name no group of one: nothing changes.
    {
        TRespuestaCentro respuesta(QStringLiteral("B02"));
        TNURActivarAnalitica(nullptr, conn.get()).Execute(QStringLiteral("60"), 1);
        EXPECT_EQ(Rows(lineas.arg(1)), antes);
    }
    // A new centre: created, and given to the lines of 6 and 7 without one.
    TRespuestaCentro respuesta(QStringLiteral(" C9 "));
    // The groups come as a list separated by semicolons. The answer is trimmed, so " C9 " is
    // stored as C9, and as no such centre exists it is created for company 1 with Tipo 0 and the
    // description "CENTRO C9".
    TNURActivarAnalitica(nullptr, conn.get()).Execute(QStringLiteral("6;7"), 1);
    EXPECT_EQ(respuesta.Asked,
              QStringList{QStringLiteral("Analítica|Centro por defecto para las cuentas analiticas|B02")});
    EXPECT_EQ(Rows(lineas.arg(1)), (QStringList{QStringLiteral("60000001|C9"), QStringLiteral("70000001|C9"),
                                                QStringLiteral("62900001|B02"), QStringLiteral("43000001|<null>")}));
    EXPECT_EQ(Rows(lineas.arg(2)), antes);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, Descripcion, Tipo FROM ZEVCentros ORDER BY Codigo")),
              (QStringList{QStringLiteral("1|A01|REPARTO|1"), QStringLiteral("1|B02|TALLER|0"),
                           QStringLiteral("1|C9|CENTRO C9|0")}));
}

// With no centres in the database the proposal falls back to 001. A cancelled question and an
// answer of blanks have the same outcome: EAbort, with no centre created and the line left without
// one.
TEST_F(ChartProcesses, AnalyticsProposes001AndStopsOnACancelledOrEmptyAnswerOrNoGroups)
{
    Asiento(1, 1, At(2025, 1, 2), {{"60000001", nullptr}});
    const QString centro = QStringLiteral("SELECT Centro FROM ZEVAsientosLin");
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
        TRespuestaCentro respuesta(answer);
        EXPECT_THROW(TNURActivarAnalitica(nullptr, conn.get()).Execute(QStringLiteral("6"), 1), EAbort);
        EXPECT_EQ(respuesta.Asked, QStringList{QStringLiteral("Analítica|Centro por defecto para las cuentas analiticas|001")});
    }
    // Checked once, after both answers, since neither may leave any trace.
    EXPECT_EQ(Rows(centro), QStringList{QStringLiteral("<null>")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVCentros")), QStringList{QStringLiteral("0")});
    // The list of groups is validated before the question is asked. A valid answer is ready here,
    // yet Asked stays empty, which shows that the stop comes first.
    TRespuestaCentro respuesta(QStringLiteral("001"));
    EXPECT_EQ(StopMessage([&] { TNURActivarAnalitica(nullptr, conn.get()).Execute(QStringLiteral(" "), 1); }),
              QStringLiteral("No ha asignado ningún grupo contable como analitico."));
    EXPECT_TRUE(respuesta.Asked.isEmpty());
}

// ------------------------------------------------------------ widening

TEST_F(ChartProcesses, WideningRefusesBeforeAnythingChanges)
{
    // Each case runs on the same data, and codes and references are read again after each one.
    // Equal lengths are refused with the same message as a decrease. Going from 8 to 7 is a
    // decrease too, but it reports the wrong length, so the range is checked before the two
    // lengths are compared; 8 passes that range check and 13 does not.
    Cuenta(1, "43000001", "CLIENTE");
    Referencias(1, "43000001");
    TNURAmpliarLongSubcuentas ampliar(nullptr, conn.get());
    const std::tuple<int, int, const char*> casos[] = {
        {8, 8, "No es posible disminuir la longitud de las subcuentas una vez la empresa esta creada"},
        {9, 8, "No es posible disminuir la longitud de las subcuentas una vez la empresa esta creada"},
        {8, 13, "Nueva Longitud Cuenta Incorrecta: 13"},
        {8, 7, "Nueva Longitud Cuenta Incorrecta: 7"},
    };
    for (const auto& [actual, nueva, mensaje] : casos) {
        EXPECT_EQ(StopMessage([&] { ampliar.Execute(1, actual, nueva); }), QString::fromUtf8(mensaje))
            << actual << " -> " << nueva;
        EXPECT_EQ(Codigos(1), QStringList{QStringLiteral("43000001|CLIENTE")});
        EXPECT_EQ(Nombrado(1), Todos("43000001"));
    }
}

TEST_F(ChartProcesses, WideningRenamesEveryDeclaredReferenceOfTheCompanyAndKeepsTheAccount)
{
    for (int company : {1, 2}) {
        // The account is filled in beyond its code and title so that the test can see what
        // survives the renaming. The short code 4300 is there because a group must not be widened.
        InsertFor(company, "ZEVCuentas",
                  {{"Cuenta", V("43000001")}, {"Titulo", V("GARCIA LOPEZ")}, {"NIF", V("12345678Z")},
                   {"DirFiscal1", V("C/ MAYOR 1")}, {"Poblacion", V("TERUEL")}, {"FechaBloqueo", At(2024, 5, 6)},
                   {"FechaCreacion", At(2020, 1, 1)}, {"Operador", N(3)}});
        Cuenta(company, "4300", "CLIENTES");
        Referencias(company, "43000001");
    }
    // An unusual timeout makes the restoration visible: the process works with 0, no limit, and
    // has to leave 77 again at the end.
    conn->SetCommandTimeout(77);
    TNURAmpliarLongSubcuentas ampliar(nullptr, conn.get());
    QStringList tareas;
    QList<int> limites;
    // The callback may come with an empty task, which is not an account and is not collected. The
    // timeout is sampled on each call, so it is read while the process is at work.
    ampliar.OnProgreso = [&](const QString& fase, const QString& tarea, int, int) {
        EXPECT_EQ(fase, QStringLiteral("Cambiando Longitud Subcuentas"));
        if (!tarea.isEmpty()) tareas << tarea;
        limites << conn->CommandTimeout();
    };
    EXPECT_TRUE(ampliar.Execute(1, 8, 9));

    // One task is reported because 43000001 is the only code of 8 characters in company 1. That
    // also guarantees at least one timeout sample for the next check, which would hold trivially
    // on an empty list.
    EXPECT_EQ(tareas, QStringList{QStringLiteral("43000001 --> 430000001")});
    EXPECT_EQ(limites.count(0), limites.size());
    EXPECT_EQ(conn->CommandTimeout(), 77);
    EXPECT_EQ(Nombrado(1), Todos("430000001"));
    EXPECT_EQ(Nombrado(2), Todos("43000001"));
    const QString cuenta = QStringLiteral("SELECT Cuenta, Titulo, NIF, DirFiscal1, Poblacion, Operador FROM ZEVCuentas "
                                          "WHERE Empresa = %1 ORDER BY Cuenta");
    // The renamed account keeps its title, tax number and address, but its operator changes from 3
    // to 7. Company 2 still shows 3 and the old code.
    EXPECT_EQ(Rows(cuenta.arg(1)), (QStringList{QStringLiteral("4300|CLIENTES|<null>|<null>|<null>|<null>"),
                                                QStringLiteral("430000001|GARCIA LOPEZ|12345678Z|C/ MAYOR 1|TERUEL|7")}));
    EXPECT_EQ(Rows(cuenta.arg(2)), (QStringList{QStringLiteral("4300|CLIENTES|<null>|<null>|<null>|<null>"),
                                                QStringLiteral("43000001|GARCIA LOPEZ|12345678Z|C/ MAYOR 1|TERUEL|3")}));
    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT FechaCreacion, FechaBloqueo FROM ZEVCuentas WHERE Cuenta = '430000001'"));
    q.Open();
    // The creation date becomes that of the fixed clock, 2025-04-01 instead of 2020-01-01, while
    // the blocking date is carried over. Losing the latter would unblock an account as a side
    // effect of widening it.
    EXPECT_EQ(q.Fields()[0]->AsDateTime().date(), QDate(2025, 4, 1));
    EXPECT_EQ(q.Fields()[1]->AsDateTime().date(), QDate(2024, 5, 6));
}

// The added zeros go between the first four characters and the rest, so the groups of up to four
// characters above an account stay the same. From 8 to 10, 57201234 splits into 5720 and 1234 and
// becomes 5720001234. From 9 to 12, 430000001 splits into 4300 and 00001 and takes three zeros.
TEST_F(ChartProcesses, TheZerosGoAfterTheFourthCharacter)
{
    const std::tuple<const char*, int, int, const char*> casos[] = {
        {"43000001", 8, 10, "4300000001"},
        {"57201234", 8, 9, "572001234"},
        {"430000001", 9, 12, "430000000001"},
    };
    for (const auto& [cuenta, actual, nueva, esperado] : casos)
        EXPECT_EQ(CodigoAmpliado(QString::fromLatin1(cuenta), actual, nueva), QString::fromLatin1(esperado));
    Cuenta(1, "57201234");
    // An account without zeros shows that the new ones are inserted and not borrowed from the
    // code: 57299999 becomes 5729009999, with its last four digits unchanged.
    Cuenta(1, "57299999");
    // The centres distributed by the balance of a sub-account follow it; a
    // group and another company's centre stay.
    InsertFor(1, "ZEVCentros", {{"Codigo", V("R01")}, {"Tipo", N(1)}, {"Formula", V("57201234")}});
    InsertFor(1, "ZEVCentros", {{"Codigo", V("R02")}, {"Tipo", N(1)}, {"Formula", V("572")}});
    InsertFor(2, "ZEVCentros", {{"Codigo", V("R01")}, {"Tipo", N(1)}, {"Formula", V("57201234")}});
    EXPECT_TRUE(TNURAmpliarLongSubcuentas(nullptr, conn.get()).Execute(1, 8, 10));
    EXPECT_EQ(Codigos(1), (QStringList{QStringLiteral("5720001234|"), QStringLiteral("5729009999|")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, Formula FROM ZEVCentros ORDER BY Empresa, Codigo")),
              (QStringList{QStringLiteral("1|R01|5720001234"), QStringLiteral("1|R02|572"),
                           QStringLiteral("2|R01|57201234")}));
}

// The entry models are kept for every company, so a widening of one
// company leaves them: their accounts of the old length are named to the
// user to be reviewed, the groups and the other lengths are not.
TEST_F(ChartProcesses, TheEntryModelsOfTheOldLengthAreNamedAfterAWidening)
{
    const std::tuple<int, int, const char*> lineas[] = {
        {3, 2, "47700001"}, {3, 1, "43000001"}, {5, 1, "430"}, {5, 2, "4300000001"}, {7, 4, "70000000"}, {7, 5, ""}};
    // This table has no company column, so perCompany is false and the 0 has no effect.
    for (const auto& [codigo, linea, cuenta] : lineas)
        InsertFor(0, "ZEVModelosAsientoLin",
                  {{"Codigo", N(codigo)}, {"Linea", N(linea)}, {"Cuenta", *cuenta ? V(cuenta) : Variant()}}, false);
    Cuenta(1, "43000001");
    ASSERT_TRUE(TNURAmpliarLongSubcuentas(nullptr, conn.get()).Execute(1, 8, 10));
    QStringList modelos;
    // The search uses 8, the length before the widening, because the models still hold the old
    // codes. The list can also carry accounts from other shared data, so just the lines of the
    // entry models are kept for the comparison.
    for (const QString& linea : masters::SharedAccountsOfLength(*conn, 8))
        if (linea.startsWith(QStringLiteral("Modelos Asiento"))) modelos << linea;
    EXPECT_EQ(modelos, (QStringList{QStringLiteral("Modelos Asiento, Modelo 3 Línea 1: 43000001"),
                                    QStringLiteral("Modelos Asiento, Modelo 3 Línea 2: 47700001"),
                                    QStringLiteral("Modelos Asiento, Modelo 7 Línea 4: 70000000")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Linea, Cuenta FROM ZEVModelosAsientoLin WHERE Codigo = 3 ORDER BY Linea")),
              (QStringList{QStringLiteral("3|1|43000001"), QStringLiteral("3|2|47700001")}));
}

// Widening 43000001 gives 430000001, which already exists, so the process has to fail. The
// references name 43000002, an account that could be widened without trouble: they would show a
// partial change if the work were not undone as a whole.
TEST_F(ChartProcesses, AWideningThatFailsLeavesCodesAndReferencesAsTheyWere)
{
    Cuenta(1, "43000001", "CLIENTE");
    Cuenta(1, "43000002", "OTRO");
    Cuenta(1, "430000001", "YA EXISTE"); // where 43000001 would go
    Referencias(1, "43000002");
    EXPECT_ANY_THROW(TNURAmpliarLongSubcuentas(nullptr, conn.get()).Execute(1, 8, 9));
    // The process must close its own transaction on failure. If it stayed open, the reads below
    // would see its half-done changes, and later work on this connection would join it.
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Codigos(1), (QStringList{QStringLiteral("430000001|YA EXISTE"), QStringLiteral("43000001|CLIENTE"),
                                       QStringLiteral("43000002|OTRO")}));
    EXPECT_EQ(Nombrado(1), Todos("43000002"));
}

// A widening killed (SIGKILL) half way, once the references are rewritten in
// its transaction and before the accounts are: codes, references and the
// balance summary stay as they were, and the next run widens them all.
TEST_F(ChartProcesses, AWideningKilledHalfWayLeavesCodesAndReferencesAsTheyWere)
{
    // Entry i has one line on account i, and customer i names that same account, so the later
    // query can pair lines with customers by number. The codes run from 43000001 to 43000040, with
    // i padded to two digits.
    constexpr int kCuentas = 40;
    for (int i = 1; i <= kCuentas; ++i) {
        const QByteArray cuenta = QStringLiteral("430000%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        Cuenta(1, cuenta.constData(), "CLIENTE");
        Asiento(1, i, At(2025, 1, 2), {{cuenta.constData(), nullptr}});
        InsertFor(1, "Clientes", {{"Codigo", N(i)}, {"CuentaContable", V(cuenta.constData())}});
    }
    // Covers the accounts, the journal lines, the customers and the balance summary, each in a
    // fixed order, so two snapshots can be compared directly. The test never writes the summary
    // itself.
    const auto snapshot = [&] {
        return Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas ORDER BY Cuenta")) +
               Rows(QStringLiteral("SELECT Numero, Cuenta FROM ZEVAsientosLin ORDER BY Numero")) +
               Rows(QStringLiteral("SELECT Codigo, CuentaContable FROM Clientes ORDER BY Codigo")) +
               Rows(QStringLiteral("SELECT Cuenta, Apuntes FROM ZEVSubcuentasSaldos ORDER BY Cuenta"));
    };
    const QStringList antes = snapshot();
    // Four blocks of 40 rows, 160 in total. This proves that the summary already has one row for
    // each account; otherwise the comparison after the kill could match on an empty table.
    ASSERT_EQ(antes.size(), 4 * kCuentas);
    // The widening runs in a separate process so that it can be killed without ending the test.
    // With an argument the worker stops and holds at that point; without one it runs to the end.
    const auto start = [&](const QString& stop) {
        return KxStartWorkerProgram(db, QStringLiteral(KX_AMPLIAR_WORKER), stop.isEmpty() ? QStringList() : QStringList{stop});
    };

    std::unique_ptr<QProcess> p = start(QStringLiteral("20"));
    // Waiting for the worker's line fixes the moment of the kill: it arrives when the transaction
    // is open and already holds changes, not before the work starts or after it ends.
    const QByteArray salida = KxReadWorkerLine(*p);
    // Every line already names its new code inside the transaction; no
    // account does yet.
    ASSERT_EQ(salida.toStdString(), "held 40 0\n") << p->readAllStandardError().constData();
    // SIGKILL cannot be caught, so the worker has no chance to roll back or clean up. Whatever
    // restores the data has to come from the database.
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(snapshot(), antes);

    // The second run works on what the killed one left behind, so it also proves that no lock or
    // leftover state prevents a new widening.
    p = start(QString());
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).toStdString(), "done\n")
        << p->readAllStandardError().constData();
    // A line counts when it carries the same code as the customer with its number and that code
    // has 9 characters. Reaching 40 means that both tables were rewritten alike, row by row.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Cuenta = "
                                  "(SELECT CuentaContable FROM Clientes WHERE Codigo = ZEVAsientosLin.Numero) "
                                  "AND LENGTH(Cuenta) = 9")),
              QStringList{QStringLiteral("40")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVSubcuentasSaldos WHERE LENGTH(Cuenta) = 9 AND Apuntes = 1")),
              QStringList{QStringLiteral("40")});
    // The range goes from 430000001 to 430000040, since 43000040 splits into 4300 and 0040. A
    // total of 40 leaves no room for old codes beside the new ones.
    EXPECT_EQ(Rows(QStringLiteral("SELECT MIN(Cuenta), MAX(Cuenta), COUNT(*) FROM ZEVCuentas")),
              QStringList{QStringLiteral("430000001|430000040|40")});
}

// ------------------------------------------------------------ balances after the processes

namespace {

// The summary's rows, or the same sums grouped over the lines joined to
// their headers: the amounts as four-decimal texts.
QStringList SumasSaldos(TkxConnection& conn, bool desdeLineas)
{
    // Both queries return the same nine columns in the same order, so their rows can be compared
    // as texts. If one changes, the other has to change with it, along with the positions of the
    // two amounts used below.
    const QString sql = desdeLineas
        ? QStringLiteral("SELECT l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes, ROUND(SUM(l.Debe), 4), ROUND(SUM(l.Haber), 4), "
                         "COUNT(*) FROM ZEVAsientosLin l JOIN ZEVAsientosCab c ON c.Empresa = l.Empresa AND "
                         "c.Ejercicio = l.Ejercicio AND c.Numero = l.Numero WHERE l.Empresa = 1 GROUP BY l.Ejercicio, "
                         "c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes")
        : QStringLiteral("SELECT Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, ROUND(Debe, 4), ROUND(Haber, 4), Apuntes "
                         "FROM ZEVSubcuentasSaldos WHERE Empresa = 1");
    QStringList filas;
    for (const QString& fila : KxQueryRows(conn, sql, true)) {
        QStringList c = fila.split(u'|');
        // Positions 6 and 7 are Debe and Haber. Passing them through Money gives both sides the
        // same format, so a sum and a stored amount that are equal do not differ in their
        // decimals. A text that cannot be read is reported and replaced by zero, which lets the
        // rest of the rows be compared.
        for (int i : {6, 7}) {
            const std::optional<Money> m = Money::FromSqlText(c[i]);
            EXPECT_TRUE(m.has_value()) << c[i].toStdString();
            c[i] = m.value_or(Money()).ToSqlText();
        }
        filas << c.join(u'|');
    }
    // Neither query sets an order, so the rows are sorted here before the lists are compared.
    filas.sort();
    return filas;
}

} // namespace

// The balances of a journal of 5,000 entries against hledger, and the
// summary against the lines, after each operation that rewrites lines or
// headers: drafts passed to the journal and back, the sub-accounts widened,
// two accounts interchanged, analytics switched on, the summary rebuilt.
// The journal file follows each change by the rule the operation is
// documented to apply.
TEST_F(ChartProcesses, TheBalancesFollowTheJournalThroughEveryOperation)
{
    CreateViews(*conn, accounting::AccountingViews());
    // The active company's settings are held in memory apart from its row in the database, so the
    // test sets them by hand and has to keep them in step: the length is changed to 9 after the
    // widening.
    masters::RegistroEmpresaActiva().ContableNivelesPC = 5;
    masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = true;
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, 2025, 0), (1, 2026, 0)"));
    TkxSaldosHledger h;
    h.Construir(*conn);
    for (const QString& c : h.cuentas) Cuenta(1, c.toLatin1().constData(), "CUENTA");
    // Makes two independent checks after each step: the stored summary against sums taken from the
    // lines, and the balances of each year against hledger. The second reads the journal file, so
    // h.entradas must be changed and EscribirDiario called first whenever the database has
    // changed.
    const auto comprobar = [&](const std::string& paso) {
        EXPECT_EQ(KxFirstDifference(SumasSaldos(*conn, false), SumasSaldos(*conn, true)), "") << paso;
        for (const int ejercicio : {2025, 2026}) h.CompararEjercicio(*conn, ejercicio, paso);
    };
    comprobar("written");

    // Drafts to the journal, and back.
    QMap<int, QStringList> borradores;
    // The draft numbers are noted by year before their state is overwritten. Once they are in the
    // journal nothing tells them from the other entries, and the way back must touch these alone.
    for (auto& e : h.entradas)
        if (e.Estado == 0) {
            borradores[e.Ejercicio] << QString::number(e.Numero);
            e.Estado = 1;
        }
    ASSERT_FALSE(borradores.isEmpty());
    conn->ExecuteDirect(QStringLiteral("UPDATE ZEVAsientosCab SET Estado = 1 WHERE Empresa = 1 AND Estado = 0"));
    h.EscribirDiario();
    comprobar("drafts in the journal");
    // An entry is identified by year and number together, so there is one update for each year; a
    // single list of numbers could catch entries of the other year.
    for (auto it = borradores.cbegin(); it != borradores.cend(); ++it)
        conn->ExecuteDirect(QStringLiteral("UPDATE ZEVAsientosCab SET Estado = 0 WHERE Empresa = 1 AND Ejercicio = %1 AND "
                                           "Numero IN (%2)")
                                .arg(it.key())
                                .arg(it.value().join(u',')));
    for (auto& e : h.entradas)
        if (borradores.value(e.Ejercicio).contains(QString::number(e.Numero))) e.Estado = 0;
    h.EscribirDiario();
    comprobar("drafts back");

    // Sub-accounts of 8 to 9 characters: the first four, a zero, the rest.
    const auto ampliada = [](const QString& c) { return c.left(4) + u'0' + c.mid(4); };
    ASSERT_TRUE(TNURAmpliarLongSubcuentas(nullptr, conn.get()).Execute(1, 8, 9));
    masters::RegistroEmpresaActiva().ContableSubcuentasLong = 9;
    for (QString& c : h.cuentas) c = ampliada(c);
    for (auto& e : h.entradas)
        for (auto& l : e.Lineas) l.Cuenta = ampliada(l.Cuenta);
    h.EscribirDiario();
    comprobar("widened");

    // 572000001 interchanged into 572000002.
    EXPECT_GT(TNURIntercambioCuentas(nullptr, conn.get()).Intercambiar(QStringLiteral("572000001"), QStringLiteral("572000002"), 1,
                                                                        true),
              0);
    // Only the lines change account in the journal file. The entries keep their dates and amounts,
    // so the balance of the origin moves as a whole to the destination.
    for (auto& e : h.entradas)
        for (auto& l : e.Lineas)
            if (l.Cuenta == QLatin1String("572000001")) l.Cuenta = QStringLiteral("572000002");
    h.EscribirDiario();
    comprobar("interchanged");

    // Analytics on for groups 6 and 7 with the default centre "A": their
    // lines without centre get it.
    const TPreguntaCentroPresenter antes = SetPreguntaCentroPresenter(
        [](const TPreguntaCentroAnalitica&) -> std::optional<QString> { return QStringLiteral("A"); });
    TNURActivarAnalitica(nullptr, conn.get()).Execute(QStringLiteral("6;7"), 1);
    SetPreguntaCentroPresenter(antes);
    // The count makes sure the journal had lines to change. Without any, the comparison that
    // follows would pass without having tested the operation.
    int dadas = 0;
    for (auto& e : h.entradas)
        for (auto& l : e.Lineas)
            if (l.Centro.isEmpty() && (l.Cuenta.startsWith(u'6') || l.Cuenta.startsWith(u'7'))) {
                l.Centro = QStringLiteral("A");
                ++dadas;
            }
    ASSERT_GT(dadas, 0);
    h.EscribirDiario();
    comprobar("analytics");
    {
        TNURSaldosCuentas saldos(nullptr, conn.get());
        saldos.Calcular(1, 2026, 0, 12, QString(), QStringLiteral("A"), false, QString(), QString());
        // In hledger the end date is excluded, so ending at 2027-01-01 covers the whole of 2026.
        // The tag pattern is anchored at both ends so that a centre whose name merely contains an
        // A does not add to the sum.
        h.Comparar(saldos,
                   {QStringLiteral("-b"), QStringLiteral("2026-01-01"), QStringLiteral("-e"), QStringLiteral("2027-01-01"),
                    QStringLiteral("tag:centro=^A$")},
                   "analytics, centre A");
    }

    // The rebuild gives the same sums.
    RegenerarVistasSaldos(*conn);
    comprobar("rebuilt");
}

// ------------------------------------------------------------ the company editor

TEST_F(ChartProcesses, TheCompanyEditorWidensTheAccountsAndRegeneratesTheLevelsInItsSave)
{
    // The editor is used as a logged-in user of the ADMIN group. The company has six levels and no
    // stored sub-account length, so the old length, 8, reaches Save in the change passed to it.
    Session().UserLoggedIn = true;
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    conn->ExecuteDirect(QStringLiteral("UPDATE Empresa SET Parametros = 'ContableNivelesPC=6' WHERE ID = 1"));
    Cuenta(1, "43010001", "CLIENTE");
    Referencias(1, "43010001");
    masters::TpcEditorEmpresa editor(conn.get());
    editor.OpenForEdit(1);
    editor.Lista().SetValue(QStringLiteral("ContableSubcuentasLong"), QStringLiteral("9"));
    // One cash-basis account stored, the other three the defaults.
    editor.Lista().SetValue(QStringLiteral("ContableCuentaIVASoportadoCriterioCaja"), QStringLiteral("47201099"));
    ASSERT_TRUE(editor.Save(1, QStringLiteral("EMPRESA"), QString(), QDateTime(),
                            masters::TpcEditorEmpresa::TCambioSubcuentas{8, 9}));
    // The references prove that Save ran the widening itself; the test never calls that process
    // directly.
    EXPECT_EQ(Nombrado(1), Todos("430100001"));
    // The cash-basis accounts are company parameters and not table columns, so kReferencias does
    // not cover them. They follow the same rule: the stored 47201099 becomes 472001099. The three
    // that were not set are read back with 9 characters too.
    const struct {
        const char* clave;
        const char* cuenta;
    } cajas[] = {{"ContableCuentaIVARepercutidoCriterioCaja", "477001001"},
                 {"ContableCuentaIVARepercutidoCobradoCriterioCaja", "477000001"},
                 {"ContableCuentaIVASoportadoCriterioCaja", "472001099"},
                 {"ContableCuentaIVASoportadoPagoCriterioCaja", "472000001"}};
    for (const auto& c : cajas)
        EXPECT_EQ(masters::GetParametroEmpresa(conn.get(), 1, QString::fromLatin1(c.clave)), QString::fromLatin1(c.cuenta))
            << c.clave;
    // The sixth level's groups are those of the widened codes.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = 1 ORDER BY Cuenta")),
              (QStringList{QStringLiteral("4"), QStringLiteral("43"), QStringLiteral("430"), QStringLiteral("4301"),
                           QStringLiteral("43010"), QStringLiteral("430100001")}));
}

// The account 430000001 blocks the widening that Save launches. The parameters are written in the
// same save, so they must return as well: a stored length of 9 over accounts of 8 characters would
// leave the company inconsistent.
TEST_F(ChartProcesses, ACompanyEditorSaveThatFailsLeavesTheLengthAndTheAccounts)
{
    Session().UserLoggedIn = true;
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    Cuenta(1, "43000001", "CLIENTE");
    Cuenta(1, "430000001", "YA EXISTE");
    Referencias(1, "43000001");
    masters::TpcEditorEmpresa editor(conn.get());
    editor.OpenForEdit(1);
    editor.Lista().SetValue(QStringLiteral("ContableSubcuentasLong"), QStringLiteral("9"));
    EXPECT_ANY_THROW(editor.Save(1, QStringLiteral("EMPRESA"), QString(), QDateTime(),
                                 masters::TpcEditorEmpresa::TCambioSubcuentas{8, 9}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Parametros FROM Empresa WHERE ID = 1")),
              QStringList{QStringLiteral("ContableNivelesPC=5\r\nContableSubcuentasLong=8\r\n")});
    EXPECT_EQ(Nombrado(1), Todos("43000001"));
    EXPECT_EQ(Codigos(1), (QStringList{QStringLiteral("430000001|YA EXISTE"), QStringLiteral("43000001|CLIENTE")}));
}

// ------------------------------------------------------------ interchange

namespace {

// The nine references an interchange rewrites.
bool Intercambiable(const TReferencia& r)
{
    // The names are matched as "table.column", not by table alone, because a table can be
    // rewritten in part: Cuenta of a journal line changes and its CuentaError does not.
    const QString name = QString::fromLatin1(r.Table) + u'.' + QString::fromLatin1(r.Column);
    return QStringList{QStringLiteral("ZEVAsientosLin.Cuenta"),       QStringLiteral("ZEVFacturasCab.Cuenta"),
                       QStringLiteral("ZEVInmovilizado.CuentaInmovilizado"), QStringLiteral("ZEVInmovilizado.CuentaAcumulado"),
                       QStringLiteral("ZEVInmovilizado.CuentaDotacion"), QStringLiteral("Clientes.CuentaContable"),
                       QStringLiteral("Proveedores.CuentaContable"),   QStringLiteral("Bancos.CuentaContable"),
                       QStringLiteral("Efectos.Cuenta")}
        .contains(name);
}

} // namespace

// Accounts and references are the same in both companies, and company 1 is the one interchanged.
// The expected list mixes both codes: the new one where Intercambiable says so, the old one in the
// other references.
TEST_F(ChartProcesses, AnInterchangeRewritesTheNineReferencesAndCountsTheRows)
{
    for (int company : {1, 2}) {
        Cuenta(company, "57200001", "BANCO UNO");
        Cuenta(company, "57200002", "BANCO DOS");
        Referencias(company, "57200001");
    }
    conn->SetCommandTimeout(55);
    TNURIntercambioCuentas intercambio(nullptr, conn.get());
    // The count goes by column rewritten, not by distinct row. The asset row alone adds three, one
    // for each of its accounts, and the other six references add one each: 9.
    EXPECT_EQ(intercambio.Intercambiar(QStringLiteral("57200001"), QStringLiteral("57200002"), 1, true), 9);
    EXPECT_EQ(conn->CommandTimeout(), 55);
    QStringList esperado;
    for (const TReferencia& r : kReferencias)
        esperado << QStringLiteral("%1.%2=%3").arg(QString::fromLatin1(r.Table), QString::fromLatin1(r.Column),
                                                   QString::fromLatin1(Intercambiable(r) ? "57200002" : "57200001"));
    EXPECT_EQ(Nombrado(1), esperado);
    EXPECT_EQ(Nombrado(2), Todos("57200001"));
    // An interchange moves references and leaves the chart alone: the origin account stays, with
    // its title, although the nine references no longer name it.
    EXPECT_EQ(Codigos(1), (QStringList{QStringLiteral("57200001|BANCO UNO"), QStringLiteral("57200002|BANCO DOS")}));
    // Nothing left to move.
    EXPECT_EQ(intercambio.Intercambiar(QStringLiteral("57200001"), QStringLiteral("57200002"), 1, true), 0);
}

// The last argument asks for the accounts to be checked. The refusal of equal accounts does not
// depend on it, as the first call passes false; the missing destination is refused with true and
// accepted with false.
TEST_F(ChartProcesses, AnInterchangeRefusesTheSameAccountAndAMissingOneWhenChecking)
{
    Cuenta(1, "43000001");
    Referencias(1, "43000001");
    TNURIntercambioCuentas intercambio(nullptr, conn.get());
    EXPECT_EQ(StopMessage([&] { intercambio.Intercambiar(QStringLiteral("43000001"), QStringLiteral("43000001"), 1, false); }),
              QStringLiteral("La Cuenta Destino: 43000001 no puede ser igual a la Cuenta Origen: 43000001"));
    EXPECT_ANY_THROW(intercambio.Intercambiar(QStringLiteral("43000001"), QStringLiteral("43000009"), 1, true));
    // Read after both refusals, so neither may have rewritten a reference before stopping.
    EXPECT_EQ(Nombrado(1), Todos("43000001"));
    // Unchecked, the destination need not exist.
    EXPECT_EQ(intercambio.Intercambiar(QStringLiteral("43000001"), QStringLiteral("43000009"), 1, false), 9);
}

// The period is 1 to 31 March. Entry 1, at 18:00 on the last day, is inside; entry 2, at midnight
// on 1 April, and entry 3, at 23:00 on 28 February, are outside. Comparing with the bare last date
// would wrongly drop entry 1.
TEST_F(ChartProcesses, APeriodInterchangeMovesWhatIsDatedUpToTheEndOfItsLastDay)
{
    Cuenta(1, "57200001");
    Cuenta(1, "57200002");
    Asiento(1, 1, At(2025, 3, 31, 18), {{"57200001", nullptr}});
    Asiento(1, 2, At(2025, 4, 1), {{"57200001", nullptr}});
    Asiento(1, 3, At(2025, 2, 28, 23), {{"57200001", nullptr}});
    Asiento(2, 1, At(2025, 3, 15), {{"57200001", nullptr}});
    for (const auto& [numero, fecha] : {std::pair{1, At(2025, 3, 31, 18)}, std::pair{2, At(2025, 4, 1)}}) {
        InsertFor(1, "ZEVFacturasCab",
                  {{"Ejercicio", N(2025)}, {"Libro", N(1)}, {"Numero", N(numero)}, {"Fecha", fecha}, {"Cuenta", V("57200001")}});
        InsertFor(1, "Efectos", {{"Numero", N(numero)}, {"Cuenta", V("57200001")}, {"FechaFra", fecha}});
    }
    InsertFor(1, "Clientes", {{"Codigo", N(1)}, {"CuentaContable", V("57200001")}});
    TNURIntercambioCuentas intercambio(nullptr, conn.get());
    // Three rows move: the line of entry 1, invoice 1 and bill 1. The date of a journal line is
    // that of its header.
    EXPECT_EQ(intercambio.IntercambiarPeriodo(QStringLiteral("57200001"), QStringLiteral("57200002"), 1, QDate(2025, 3, 1),
                                              QDate(2025, 3, 31), true),
              3);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Numero, Cuenta FROM ZEVAsientosLin ORDER BY Empresa, Numero")),
              (QStringList{QStringLiteral("1|1|57200002"), QStringLiteral("1|2|57200001"), QStringLiteral("1|3|57200001"),
                           QStringLiteral("2|1|57200001")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Cuenta FROM ZEVFacturasCab ORDER BY Numero")),
              (QStringList{QStringLiteral("1|57200002"), QStringLiteral("2|57200001")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Cuenta FROM Efectos ORDER BY Numero")),
              (QStringList{QStringLiteral("1|57200002"), QStringLiteral("2|57200001")}));
    // A customer has no date to place it in a period, so its account is left as it was, unlike in
    // the full interchange.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CuentaContable FROM Clientes")), QStringList{QStringLiteral("57200001")});
}

// The part of the code after the group is kept: 43000001 goes to 43100001, which is created as a
// copy, and 43000002 goes to 43100002, which already exists. Both modes must give the same result
// and the same references, and differ just in whether the two origins remain.
TEST_F(ChartProcesses, AGroupInterchangeCopiesOrReusesTheDestinationsAndDeletesTheOriginsOnlyWhenAsked)
{
    for (bool borrar : {false, true}) {
        SCOPED_TRACE(borrar);
        // Each pass starts from the same chart, as the first one leaves accounts in group 431 that
        // would turn copies into reuses. The deletes have no company filter, so the account of
        // company 2 is written again too.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM ZEVCuentas"));
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Clientes"));
        InsertFor(1, "ZEVCuentas", {{"Cuenta", V("43000001")}, {"Titulo", V("UNO")}, {"NIF", V("11111111H")}});
        InsertFor(1, "ZEVCuentas", {{"Cuenta", V("43000002")}, {"Titulo", V("DOS")}, {"NIF", V("22222222J")}});
        InsertFor(1, "ZEVCuentas", {{"Cuenta", V("43100002")}, {"Titulo", V("PROPIA")}});
        Cuenta(1, "430", "CLIENTES"); // a group: not moved
        Cuenta(2, "43000001", "OTRA EMPRESA");
        InsertFor(1, "Clientes", {{"Codigo", N(1)}, {"CuentaContable", V("43000001")}});
        InsertFor(1, "Clientes", {{"Codigo", N(2)}, {"CuentaContable", V("43000002")}});
        TNURIntercambioGrupoCuentas grupo(nullptr, conn.get());
        grupo.Execute(1, QStringLiteral("430"), borrar, QStringLiteral("431"));
        // The result lists the origin, the destination and the title of the origin: the second row
        // says DOS although the reused account is called PROPIA.
        EXPECT_EQ(grupo.Resultado(),
                  (QList<TCuentaIntercambiada>{{QStringLiteral("43000001"), QStringLiteral("43100001"), QStringLiteral("UNO")},
                                               {QStringLiteral("43000002"), QStringLiteral("43100002"), QStringLiteral("DOS")}}));
        QStringList cuentas{QStringLiteral("430|CLIENTES|<null>")};
        if (!borrar) cuentas << QStringLiteral("43000001|UNO|11111111H") << QStringLiteral("43000002|DOS|22222222J");
        // The copy takes the title and tax number of its origin. The reused account keeps its own
        // title and its NULL tax number, so nothing is merged into it.
        cuentas << QStringLiteral("43100001|UNO|11111111H") << QStringLiteral("43100002|PROPIA|<null>");
        EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, NIF FROM ZEVCuentas WHERE Empresa = 1 ORDER BY Cuenta")), cuentas);
        EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = 2")), QStringList{QStringLiteral("43000001")});
        EXPECT_EQ(Rows(QStringLiteral("SELECT CuentaContable FROM Clientes ORDER BY Codigo")),
                  (QStringList{QStringLiteral("43100001"), QStringLiteral("43100002")}));
    }
}

// An empty destination ends the process without an error and without a result. Deletion is asked
// for here on purpose: the origin must survive, since its references have nowhere to go.
TEST_F(ChartProcesses, AGroupInterchangeWithoutDestinationChangesNothing)
{
    Cuenta(1, "43000001", "UNO");
    InsertFor(1, "Clientes", {{"Codigo", N(1)}, {"CuentaContable", V("43000001")}});
    TNURIntercambioGrupoCuentas grupo(nullptr, conn.get());
    grupo.Execute(1, QStringLiteral("430"), true, QString());
    EXPECT_TRUE(grupo.Resultado().isEmpty());
    EXPECT_EQ(Codigos(1), QStringList{QStringLiteral("43000001|UNO")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT CuentaContable FROM Clientes")), QStringList{QStringLiteral("43000001")});
}
