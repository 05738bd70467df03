// The balance summary ZEVSubcuentasSaldos kept in step with the journal,
// once per backend. After every way of writing entries (plain statements,
// the posting engine alone and in a run, the passing of drafts to the
// journal and back, the data components, the deletion of a document's
// entry, the rebuild) the summary equals a GROUP BY over the lines joined
// to their headers, written here, and the sums per sub-account and period
// equal the same lines grouped without centre and project; the first sums
// of each case were worked out by hand. A run that keeps its movements
// aside writes each summary row once when it applies them (a probe counts
// the writes). ZEVCuentasSaldos is compared with the sums of every account
// prefix added up here, line by line. Four programs posting into the same
// accounts and months at once, and a rebuild while a program posts, leave
// it equal to the lines too, with no program refused. A database of the
// version before the table gets it filled from its lines by the upgrade.
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/nurSaldos.h"
#include "accounting/qzAsiento.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/frmActualizatBDSteps.h"
#include "app/qzProperties.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/pcEditorEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestAmounts.h"
#include "support/kxTestConnection.h"
#include "app/upgradeFixture.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestTrace.h"
#include "support/kxTestWorkers.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace accounting;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

Money M(const QString& text)
{
    const std::optional<Money> m = Money::FromSqlText(text);
    EXPECT_TRUE(m.has_value()) << text.toStdString();
    return m.value_or(Money());
}

// Rows whose columns from `primera` on (up to `ultima`) are amounts: written
// again as Money texts, so that both backends and both sides of a
// comparison write an amount alike.
QStringList Importes(const QStringList& rows, int primera, int ultima)
{
    QStringList out;
    for (const QString& r : rows) {
        QStringList c = r.split(u'|');
        for (int i = primera; i <= ultima && i < c.size(); ++i) c[i] = M(c[i]).ToSqlText();
        out << c.join(u'|');
    }
    return out;
}

class SumasSaldos : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.ContableNivelesPC = 5;
        r.ContableSubcuentasLong = 8;
        r.Decimales = 2;
        r.ContableAnaliticaActivada = false;
        r.SII_Activo = false;
        r.RegimenCriterioIVACaja = false;
        RegisterLibraries({&accounting::Library()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, AccountingTables());
        });
        CreateViews(*conn, accounting::Library().Views ? accounting::Library().Views() : QList<TkxViewDecl>());
        SetMainConnection(conn.get());
        for (int id : {1, 2}) KxAltaEmpresa(*conn, id, QStringLiteral("Empresa %1").arg(id), QStringLiteral("B1234567%1").arg(id));
        Exec("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, ContadorAsientos) VALUES "
             "(1, 2026, 0, '2026-01-01 00:00:00', '2026-12-31 00:00:00', 1), "
             "(1, 2025, 0, '2025-01-01 00:00:00', '2025-12-31 00:00:00', 1), "
             "(2, 2026, 0, '2026-01-01 00:00:00', '2026-12-31 00:00:00', 1)");
        for (int empresa : {1, 2})
            for (const char* c : {"4", "43", "430", "4300", "43000001", "43000002", "43000003", "43000004", "47", "477", "4770",
                                  "47700021", "7", "70", "700", "7000", "70000000", "6", "62", "629", "6290", "62900001"})
                Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (%1, '%2', 'Cuenta %2')")
                         .arg(empresa)
                         .arg(QString::fromLatin1(c)));
        Exec("INSERT INTO ZEVCentros (Empresa, Codigo, Descripcion) VALUES (1, 'NORTE', 'Norte'), (1, 'SUR', 'Sur')");
        SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    }
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    // Dates written as the layer writes them: 'yyyy-MM-dd 00:00:00' becomes
    // the dialect's literal.
    // Dates written as 'yyyy-MM-dd 00:00:00' become the dialect's literal.
    void Exec(const QString& sql) { KxExecWithDates(*conn, sql); }
    void Exec(const char* sql) { Exec(QString::fromUtf8(sql)); }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    QStringList Rows(const char* sql) { return Rows(QString::fromUtf8(sql)); }

    void Asiento(int numero, int mes, int estado = 0, int ejercicio = 2026, int empresa = 1)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha) "
                            "VALUES (%1, %2, %3, %4, 1, %5, '%2-%6-10 00:00:00')")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(estado)
                 .arg(mes)
                 .arg(std::clamp(mes, 1, 12), 2, 10, QChar(u'0')));
    }
    void Linea(int numero, int linea, const QString& cuenta, const char* signo, const char* importe,
               const QString& centro = QString(), const QString& proyecto = QString(), int ejercicio = 2026, int empresa = 1)
    {
        const auto texto = [](const QString& v) { return v.isEmpty() ? QStringLiteral("NULL") : u'\'' + v + u'\''; };
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, Centro, "
                            "Proyecto) VALUES (%1, %2, %3, %4, %5, '%6', %7, %8, %9)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(linea)
                 .arg(texto(cuenta), QString::fromLatin1(signo), QString::fromLatin1(importe), texto(centro), texto(proyecto)));
    }

    // The summary, and the same sums grouped here over the lines joined to
    // their headers.
    QStringList Resumen()
    {
        return Importes(Rows("SELECT Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, ROUND(Debe, 4), ROUND(Haber, 4), "
                             "Apuntes FROM ZEVSubcuentasSaldos ORDER BY Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes"),
                        7, 8);
    }
    QStringList Agrupado()
    {
        return Importes(
            Rows("SELECT l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes, ROUND(SUM(l.Debe), 4), "
                 "ROUND(SUM(l.Haber), 4), COUNT(*) FROM ZEVAsientosLin l, ZEVAsientosCab c WHERE c.Empresa = l.Empresa "
                 "AND c.Ejercicio = l.Ejercicio AND c.Numero = l.Numero GROUP BY l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, "
                 "l.Centro, l.Proyecto, c.Mes ORDER BY l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes"),
            7, 8);
    }
    // The sums per sub-account and period, and the summary rows grouped
    // here the same way.
    QStringList ResumenMes()
    {
        return Importes(Rows("SELECT Empresa, Ejercicio, Estado, Cuenta, Mes, ROUND(Debe, 4), ROUND(Haber, 4), Apuntes "
                             "FROM ZEVSubcuentasSaldosMes ORDER BY Empresa, Ejercicio, Estado, Cuenta, Mes"),
                        5, 6);
    }
    QStringList AgrupadoMes()
    {
        return Importes(Rows("SELECT l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, c.Mes, ROUND(SUM(l.Debe), 4), "
                             "ROUND(SUM(l.Haber), 4), COUNT(*) FROM ZEVAsientosLin l, ZEVAsientosCab c WHERE c.Empresa = l.Empresa "
                             "AND c.Ejercicio = l.Ejercicio AND c.Numero = l.Numero GROUP BY l.Empresa, l.Ejercicio, c.Estado, "
                             "l.Cuenta, c.Mes ORDER BY l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, c.Mes"),
                        5, 6);
    }
    void ExpectInStep(const char* paso)
    {
        const QStringList agrupado = Agrupado();
        EXPECT_EQ(Resumen(), agrupado) << paso;
        const QStringList agrupadoMes = AgrupadoMes();
        EXPECT_EQ(ResumenMes(), agrupadoMes) << paso << " (per sub-account and period)";
    }
    // Rows of the summary of one sub-account: state, centre, project,
    // period, debit, credit, lines (null centres and projects first).
    QStringList De(const char* cuenta, int empresa = 1)
    {
        return Importes(Rows(QStringLiteral("SELECT Estado, Centro, Proyecto, Mes, Debe, Haber, Apuntes FROM ZEVSubcuentasSaldos "
                                            "WHERE Empresa = %1 AND Cuenta = '%2' "
                                            "ORDER BY Estado, COALESCE(Centro, ''), COALESCE(Proyecto, ''), Mes")
                                 .arg(empresa)
                                 .arg(QString::fromLatin1(cuenta))),
                        4, 5);
    }
    static QString T(const char* text) { return QString::fromUtf8(text); }
    static QStringList L(std::initializer_list<const char*> rows)
    {
        QStringList out;
        for (const char* r : rows) out << Importes({QString::fromUtf8(r)}, 4, 5);
        return out;
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// ------------------------------------------------------------ plain statements

TEST_F(SumasSaldos, PlainStatementsOnLinesAndHeaders)
{
    // Entry 1 (April, draft): 121 to the customer, 100 sales of NORTE, 21 VAT.
    Asiento(1, 4);
    Linea(1, 10000, T("43000001"), "D", "121");
    Linea(1, 20000, T("70000000"), "H", "100", T("NORTE"));
    Linea(1, 30000, T("47700021"), "H", "21");
    // Entry 2 (April): 10.50 more of each, and a sales line without centre,
    // one of project P1.
    Asiento(2, 4);
    Linea(2, 10000, T("43000001"), "D", "10.50");
    Linea(2, 20000, T("70000000"), "H", "10.50", T("NORTE"));
    Linea(2, 30000, T("70000000"), "H", "0");
    Linea(2, 40000, T("70000000"), "D", "3.25", T("NORTE"), T("P1"));
    Linea(2, 50000, T("70000000"), "H", "3.25", T("NORTE"), T("P1"));
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|4|131.50|0|2"}));
    EXPECT_EQ(De("70000000"), L({"0|<null>|<null>|4|0|0|1", "0|NORTE|<null>|4|0|110.50|2", "0|NORTE|P1|4|3.25|3.25|2"}));
    // The null centre and the null project are groups of their own, wherever
    // the backend sorts nulls.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVSubcuentasSaldos WHERE Cuenta = '70000000'"), QStringList{"3"});
    EXPECT_EQ(Importes(Rows("SELECT Debe, Haber, Apuntes FROM ZEVSubcuentasSaldos WHERE Cuenta = '70000000' AND Centro IS NULL"),
                       0, 1),
              Importes({T("0|0|1")}, 0, 1));
    EXPECT_EQ(Importes(Rows("SELECT Debe, Haber, Apuntes FROM ZEVSubcuentasSaldos WHERE Cuenta = '70000000' "
                            "AND Centro = 'NORTE' AND Proyecto IS NULL"),
                       0, 1),
              Importes({T("0|110.50|2")}, 0, 1));
    EXPECT_EQ(Importes(Rows("SELECT Debe, Haber, Apuntes FROM ZEVSubcuentasSaldos WHERE Cuenta = '70000000' AND Proyecto = 'P1'"),
                      0, 1),
              Importes({T("3.25|3.25|2")}, 0, 1));
    ExpectInStep("posted");

    // A line whose header is not there yet counts once the header comes.
    Linea(3, 10000, T("62900001"), "D", "7");
    EXPECT_EQ(De("62900001"), QStringList());
    ExpectInStep("line without header");
    Asiento(3, 6);
    EXPECT_EQ(De("62900001"), L({"0|<null>|<null>|6|7|0|1"}));
    ExpectInStep("its header");

    // Amount, side, account and centre of a line; a ticking changes nothing.
    Exec("UPDATE ZEVAsientosLin SET Importe = 125 WHERE Numero = 1 AND Linea = 10000");
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|4|135.50|0|2"}));
    ExpectInStep("amount");
    Exec("UPDATE ZEVAsientosLin SET Signo = 'D' WHERE Numero = 1 AND Linea = 30000");
    EXPECT_EQ(De("47700021"), L({"0|<null>|<null>|4|21|0|1"}));
    ExpectInStep("side");
    Exec("UPDATE ZEVAsientosLin SET Cuenta = '43000002' WHERE Numero = 2 AND Linea = 10000");
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|4|125|0|1"}));
    EXPECT_EQ(De("43000002"), L({"0|<null>|<null>|4|10.50|0|1"}));
    ExpectInStep("account");
    Exec("UPDATE ZEVAsientosLin SET Centro = 'SUR' WHERE Numero = 2 AND Linea = 30000");
    Exec("UPDATE ZEVAsientosLin SET Centro = NULL WHERE Numero = 1 AND Linea = 20000");
    ExpectInStep("centre");
    Exec("UPDATE ZEVAsientosLin SET Punteo = 1, Concepto = 'Visto'");
    ExpectInStep("ticking");

    // Period and state of a header move all of its lines; a renumbered
    // header leaves its lines without one.
    Exec("UPDATE ZEVAsientosCab SET Mes = 5 WHERE Numero = 1");
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|5|125|0|1"}));
    ExpectInStep("period");
    Exec("UPDATE ZEVAsientosCab SET Estado = 1 WHERE Numero IN (1, 2)");
    EXPECT_EQ(De("43000002"), L({"1|<null>|<null>|4|10.50|0|1"}));
    ExpectInStep("state");
    Exec("UPDATE ZEVAsientosCab SET Comentario = 'Revisado'");
    ExpectInStep("comment");
    Exec("UPDATE ZEVAsientosCab SET Numero = 30 WHERE Numero = 3");
    EXPECT_EQ(De("62900001"), QStringList());
    ExpectInStep("renumbered");

    // Deleting lines subtracts them; a group left without lines goes.
    Exec("DELETE FROM ZEVAsientosLin WHERE Numero = 2 AND Linea IN (40000, 50000)");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVSubcuentasSaldos WHERE Proyecto = 'P1'"), QStringList{"0"});
    ExpectInStep("lines deleted");
    // A deleted header takes its lines out, and deleting them afterwards
    // subtracts nothing more.
    Exec("DELETE FROM ZEVAsientosCab WHERE Numero = 1");
    EXPECT_EQ(De("43000001"), QStringList());
    ExpectInStep("header deleted");
    Exec("DELETE FROM ZEVAsientosLin WHERE Numero = 1");
    ExpectInStep("its lines deleted");
    Exec("DELETE FROM ZEVAsientosLin");
    EXPECT_EQ(Resumen(), QStringList());
}

// One UPDATE over several headers, each changed its own way (state, period,
// number, only the comment), as the passing of a batch of drafts to the
// journal marks them: every line moves once, with its own header.
TEST_F(SumasSaldos, OneStatementOverManyHeaders)
{
    Asiento(1, 4);
    Linea(1, 10000, T("43000001"), "D", "100");
    Linea(1, 20000, T("70000000"), "H", "100");
    Asiento(2, 4);
    Linea(2, 10000, T("43000001"), "D", "20.50");
    Linea(2, 20000, T("70000000"), "H", "20.50");
    Asiento(3, 5);
    Linea(3, 10000, T("43000002"), "D", "7");
    Linea(3, 20000, T("70000000"), "H", "7");
    Asiento(4, 5);
    Linea(4, 10000, T("43000001"), "D", "1.25");
    Linea(4, 20000, T("70000000"), "H", "1.25");
    Asiento(5, 5);
    Linea(5, 10000, T("43000003"), "D", "3");
    Linea(5, 20000, T("70000000"), "H", "3");
    // 1 and 2 to the journal, 4 to June, 3 renumbered (its lines left
    // without a header), 5 only commented.
    Exec("UPDATE ZEVAsientosCab SET Estado = CASE WHEN Numero IN (1, 2) THEN 1 ELSE Estado END, "
         "Mes = CASE WHEN Numero = 4 THEN 6 ELSE Mes END, Numero = CASE WHEN Numero = 3 THEN 33 ELSE Numero END, "
         "Comentario = 'Revisado' WHERE Empresa = 1 AND Ejercicio = 2026");
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|6|1.25|0|1", "1|<null>|<null>|4|120.50|0|2"}));
    EXPECT_EQ(De("43000002"), QStringList());
    EXPECT_EQ(De("43000003"), L({"0|<null>|<null>|5|3|0|1"}));
    EXPECT_EQ(De("70000000"),
              L({"0|<null>|<null>|5|0|3|1", "0|<null>|<null>|6|0|1.25|1", "1|<null>|<null>|4|0|120.50|2"}));
    ExpectInStep("one statement");
    // And back: every header a draft, 33 numbered 3 again.
    Exec("UPDATE ZEVAsientosCab SET Estado = 0, Numero = CASE WHEN Numero = 33 THEN 3 ELSE Numero END "
         "WHERE Empresa = 1 AND Ejercicio = 2026");
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|4|120.50|0|2", "0|<null>|<null>|6|1.25|0|1"}));
    EXPECT_EQ(De("43000002"), L({"0|<null>|<null>|5|7|0|1"}));
    EXPECT_EQ(De("70000000"),
              L({"0|<null>|<null>|4|0|120.50|2", "0|<null>|<null>|5|0|10|2", "0|<null>|<null>|6|0|1.25|1"}));
    ExpectInStep("back");
}

// A PostgreSQL database whose header updates went through the former row
// trigger gets the statement trigger in its place when the table's
// statements run again (as every start runs them), and the sums move once.
TEST_F(SumasSaldos, TheFormerRowTriggerOfTheHeadersIsReplaced)
{
    if (conn->Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "SQLite keeps row triggers";
    Exec("DROP TRIGGER ZEVSubcuentasSaldos_CabU ON ZEVAsientosCab");
    Exec("DROP FUNCTION ZEVSubcuentasSaldos_Cabeceras()");
    Exec("CREATE TRIGGER ZEVSubcuentasSaldos_CabU AFTER UPDATE ON ZEVAsientosCab FOR EACH ROW WHEN (OLD.Empresa IS DISTINCT "
         "FROM NEW.Empresa OR OLD.Ejercicio IS DISTINCT FROM NEW.Ejercicio OR OLD.Numero IS DISTINCT FROM NEW.Numero OR "
         "OLD.Estado IS DISTINCT FROM NEW.Estado OR OLD.Mes IS DISTINCT FROM NEW.Mes) "
         "EXECUTE FUNCTION ZEVSubcuentasSaldos_Cabecera()");
    for (const QString& sql : SubcuentasSaldosStatements(conn->Dialect())) conn->ExecuteDirect(sql);
    // Bit 1 of tgtype: a row trigger.
    EXPECT_EQ(Rows("SELECT tgname, tgtype & 1 FROM pg_trigger WHERE tgrelid = 'zevasientoscab'::regclass AND NOT tgisinternal "
                   "ORDER BY tgname"),
              (QStringList{T("zevsubcuentassaldos_cabid|1"), T("zevsubcuentassaldos_cabu|0")}));
    Asiento(1, 4);
    Linea(1, 10000, T("43000001"), "D", "121");
    Linea(1, 20000, T("70000000"), "H", "121");
    Exec("UPDATE ZEVAsientosCab SET Estado = 1 WHERE Numero = 1");
    EXPECT_EQ(De("43000001"), L({"1|<null>|<null>|4|121|0|1"}));
    ExpectInStep("replaced");
}

// ------------------------------------------------------------ the posting engine

TEST_F(SumasSaldos, PostingsAloneAndInARun)
{
    TNURAsiento engine(nullptr, conn.get());
    const auto entry = [&](const QDate& fecha, const char* cliente, const char* base, const char* iva, const char* total,
                           const char* centro = "") {
        auto a = std::make_unique<TAsiento>();
        a->SetFecha(fecha);
        const auto linea = [&](QChar signo, const char* cuenta, const char* importe, const char* c) {
            TLineaAsiento* l = a->AddLinea();
            l->Signo = signo;
            l->Cuenta = QString::fromLatin1(cuenta);
            l->Importe = M(QString::fromLatin1(importe));
            l->Centro = QString::fromLatin1(c);
        };
        linea(u'D', cliente, total, "");
        linea(u'H', "70000000", base, centro);
        linea(u'H', "47700021", iva, "");
        return a;
    };
    TAsientoContabilizado r;
    std::unique_ptr<TAsiento> a = entry(QDate(2026, 5, 20), "43000001", "100", "21", "121");
    engine.Contabilizar(*a, 0, QStringLiteral("F-1"), r);
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|5|121|0|1"}));
    EXPECT_EQ(De("70000000"), L({"0|<null>|<null>|5|0|100|1"}));
    EXPECT_EQ(De("47700021"), L({"0|<null>|<null>|5|0|21|1"}));
    ExpectInStep("one posting");

    // Checked into the journal: state 1 at once.
    a = entry(QDate(2026, 5, 21), "43000001", "50", "10.50", "60.50");
    engine.ContabilizarYDiagnosticar(1, *a, 0, QStringLiteral("F-2"), r);
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|5|121|0|1", "1|<null>|<null>|5|60.50|0|1"}));
    ExpectInStep("posted and checked");

    // A run: three entries of two months, one of them with a centre.
    conn->BeginTrans();
    engine.EmpezarLote();
    a = entry(QDate(2026, 5, 22), "43000001", "10", "2.10", "12.10");
    engine.Contabilizar(*a, 0, QStringLiteral("F-3"), r);
    a = entry(QDate(2026, 6, 1), "43000002", "20", "4.20", "24.20", "NORTE");
    engine.Contabilizar(*a, 0, QStringLiteral("F-4"), r);
    a = entry(QDate(2026, 6, 2), "43000002", "30", "6.30", "36.30", "NORTE");
    engine.Contabilizar(*a, 0, QStringLiteral("F-5"), r);
    engine.TerminarLote();
    conn->CommitTrans();
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|5|133.10|0|2", "1|<null>|<null>|5|60.50|0|1"}));
    EXPECT_EQ(De("43000002"), L({"0|<null>|<null>|6|60.50|0|2"}));
    EXPECT_EQ(De("70000000"), L({"0|<null>|<null>|5|0|110|2", "0|NORTE|<null>|6|0|50|2", "1|<null>|<null>|5|0|50|1"}));
    ExpectInStep("run");

    // A run rolled back leaves the sums as they were.
    const QStringList antes = Resumen();
    conn->BeginTrans();
    a = entry(QDate(2026, 6, 3), "43000003", "40", "8.40", "48.40");
    engine.Contabilizar(*a, 0, QStringLiteral("F-6"), r);
    EXPECT_EQ(De("43000003"), L({"0|<null>|<null>|6|48.40|0|1"}));
    conn->RollbackTrans();
    EXPECT_EQ(Resumen(), antes);
    ExpectInStep("rolled back");
}

// A run checks its entries a batch at a time (two hundred) and keeps the
// checks' reads from one batch to the next: over 450 entries into four
// sub-accounts the lock dates of the four sub-accounts and their eleven
// levels (4, 43, 430, 4300, 47 ... 7000) are read once, together, by the
// first batch (three times, once per batch, when each batch reads them
// anew), none alone. A lock date set during the run is read again after
// the run has added an account.
TEST_F(SumasSaldos, ARunChecksItsEntriesReadingEachAccountOnce)
{
    TNURAsiento engine(nullptr, conn.get());
    const auto entry = [&](const char* cliente) {
        auto a = std::make_unique<TAsiento>();
        a->SetFecha(QDate(2026, 5, 20));
        for (const auto& [signo, cuenta, importe] : {std::tuple{u'D', cliente, "12.10"}, std::tuple{u'H', "70000000", "10"},
                                                     std::tuple{u'H', "47700021", "2.10"}}) {
            TLineaAsiento* l = a->AddLinea();
            l->Signo = signo;
            l->Cuenta = QString::fromLatin1(cuenta);
            l->Importe = M(QString::fromLatin1(importe));
        }
        return a;
    };
    const auto lecturas = [](const QStringList& lineas) {
        return std::pair{lineas.filter(QStringLiteral("SELECT FechaBloqueo FROM ZEVCuentas")).size(),
                         lineas.filter(QStringLiteral("SELECT Cuenta, FechaBloqueo FROM ZEVCuentas")).size()};
    };
    TAsientoContabilizado r;
    conn->BeginTrans();
    engine.EmpezarLote();
    {
        TkxTraceCapture trace;
        for (int i = 0; i < 450; ++i) {
            std::unique_ptr<TAsiento> a = entry(i % 2 ? "43000001" : "43000002");
            engine.ContabilizarYDiagnosticar(1, *a, 0, QStringLiteral("F-%1").arg(i), r);
        }
        engine.VolcarLote();
        EXPECT_EQ(lecturas(trace.Lines), (std::pair<qsizetype, qsizetype>{0, 1}));
    }
    // Locked meanwhile: an account the run adds makes it read the accounts
    // again, and the locked one stops the next check.
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-05-31 00:00:00' WHERE Empresa = 1 AND Cuenta = '70000000'");
    std::unique_ptr<TAsiento> a = entry("43000009");
    a->GetCuentas()->Add()->SetCuenta(QStringLiteral("43000009"));
    engine.ContabilizarYDiagnosticar(1, *a, 0, QStringLiteral("F-450"), r);
    EXPECT_FALSE(Rows("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '43000009'").isEmpty());
    EXPECT_THROW(engine.VolcarLote(), EStop);
    engine.TerminarLote(false);
    if (conn->InTransaction()) conn->RollbackTrans();
}

// A run's movements kept aside: nothing reaches the summary rows until the
// run applies them, and then each row is written once, however many lines
// and statements moved it; without the run each statement writes it. A
// probe counts the writes of summary rows. A run rolled back leaves no
// movement behind and the next statements add at once again.
TEST_F(SumasSaldos, ARunAppliesItsMovementsOncePerGroup)
{
    const bool pg = conn->Backend() == TkxBackend::PostgreSQL;
    Exec("CREATE TABLE Sondeo (n INTEGER)");
    if (pg) {
        Exec("CREATE FUNCTION sondeo() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO Sondeo VALUES (1); "
             "RETURN NULL; END $$");
        Exec("CREATE TRIGGER sondeo AFTER INSERT OR UPDATE ON ZEVSubcuentasSaldos FOR EACH ROW EXECUTE FUNCTION sondeo()");
    } else {
        Exec("CREATE TRIGGER sondeo_i AFTER INSERT ON ZEVSubcuentasSaldos BEGIN INSERT INTO Sondeo VALUES (1); END");
        Exec("CREATE TRIGGER sondeo_u AFTER UPDATE ON ZEVSubcuentasSaldos BEGIN INSERT INTO Sondeo VALUES (1); END");
    }
    const auto escrituras = [&] {
        const QStringList n = Rows("SELECT COUNT(*) FROM Sondeo");
        Exec("DELETE FROM Sondeo");
        return n.value(0).toInt();
    };
    // Three entries of two lines into the same two groups, a statement per
    // line, then the first two to the journal in one statement. Written as
    // they come, the lines take 6 writes, and the journal 4 more on
    // PostgreSQL (the statement's movements at once: two rows left, two
    // made) and 8 on SQLite (a header at a time); kept aside, each of the
    // four rows is written once.
    const auto asientos = [&](int primero) {
        for (int n = primero; n < primero + 3; ++n) {
            Asiento(n, 4);
            Linea(n, 10000, T("43000001"), "D", "12.10");
            Linea(n, 20000, T("70000000"), "H", "12.10");
        }
        Exec(QStringLiteral("UPDATE ZEVAsientosCab SET Estado = 1 WHERE Numero IN (%1, %2)").arg(primero).arg(primero + 1));
    };
    conn->BeginTrans();
    asientos(1);
    conn->CommitTrans();
    EXPECT_EQ(escrituras(), pg ? 10 : 14);
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|4|12.10|0|1", "1|<null>|<null>|4|24.20|0|2"}));
    ExpectInStep("statement by statement");

    conn->BeginTrans();
    {
        TSaldosAplazados aplazados(*conn);
        asientos(11);
        EXPECT_EQ(escrituras(), 0);
        EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|4|12.10|0|1", "1|<null>|<null>|4|24.20|0|2"}));
        aplazados.Aplicar();
        EXPECT_EQ(escrituras(), 4);
        ExpectInStep("applied");
        // The run goes on keeping them aside until it ends.
        Asiento(21, 5);
        Linea(21, 10000, T("43000001"), "D", "1");
        Linea(21, 20000, T("70000000"), "H", "1");
        EXPECT_EQ(escrituras(), 0);
        aplazados.Terminar();
        EXPECT_EQ(escrituras(), 2);
    }
    conn->CommitTrans();
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|4|24.20|0|2", "0|<null>|<null>|5|1|0|1", "1|<null>|<null>|4|48.40|0|4"}));
    ExpectInStep("run");

    // Rolled back: nothing kept stays, and a statement adds at once again.
    const QStringList antes = Resumen();
    conn->BeginTrans();
    {
        TSaldosAplazados aplazados(*conn);
        asientos(31);
        conn->RollbackTrans();
    }
    EXPECT_EQ(Resumen(), antes);
    if (!pg) {
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVSubcuentasSaldosPendientes"), QStringList{T("0")});
    }
    Asiento(41, 6);
    Linea(41, 10000, T("43000001"), "D", "3");
    EXPECT_EQ(De("43000001").value(2), Importes({T("0|<null>|<null>|6|3|0|1")}, 4, 5).value(0));
    ExpectInStep("after the rollback");
}

// ------------------------------------------------------------ drafts, data components, deletion

TEST_F(SumasSaldos, DraftsToTheJournalAndBack)
{
    for (int n : {1, 2, 3}) {
        Asiento(n, 3 + n);
        Linea(n, 10000, T("43000001"), "D", "121");
        Linea(n, 20000, T("70000000"), "H", "100");
        Linea(n, 30000, T("47700021"), "H", "21");
    }
    // Entry 3 does not balance: it stays a draft.
    Exec("UPDATE ZEVAsientosLin SET Importe = 20 WHERE Numero = 3 AND Linea = 30000");
    TqzTraspasoBorradores traspaso(nullptr, conn.get());
    EXPECT_EQ(traspaso.ProcesarTodos({{2026, 1}, {2026, 2}, {2026, 3}}), 1);
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|6|121|0|1", "1|<null>|<null>|4|121|0|1", "1|<null>|<null>|5|121|0|1"}));
    EXPECT_EQ(De("47700021"), L({"0|<null>|<null>|6|0|20|1", "1|<null>|<null>|4|0|21|1", "1|<null>|<null>|5|0|21|1"}));
    ExpectInStep("drafts to the journal");

    // Entry 2 back to the draft, through the back-to-draft check.
    std::unique_ptr<TdcZEVAsientosCab> cab(CreateDataComponent<TdcZEVAsientosCab>(nullptr, conn.get()));
    std::unique_ptr<TdcZEVAsientosLin> lin(CreateDataComponent<TdcZEVAsientosLin>(nullptr, conn.get()));
    TqzDiagnosisAsiento diag(nullptr, conn.get());
    diag.Cabecera = cab.get();
    diag.Lineas = lin.get();
    ASSERT_TRUE(cab->SelectByPK(VarArrayOf({Variant(2026), Variant(2)})));
    lin->SelectWhere({QStringLiteral("Ejercicio"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                     VarArrayOf({Variant(2026), Variant(2)}), VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    EXPECT_TRUE(diag.DiagnosticarBorrador(false));
    diag.MarcarBorrador();
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|5|121|0|1", "0|<null>|<null>|6|121|0|1", "1|<null>|<null>|4|121|0|1"}));
    ExpectInStep("back to the draft");
}

TEST_F(SumasSaldos, DataComponentsAndTheDeletionOfAnEntry)
{
    Exec("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha, OrigenDocumento) VALUES "
         "(1, 2026, 12, 0, 1, 4, '2026-04-15 00:00:00', 'F-12')");
    Linea(12, 10000, T("43000001"), "D", "121");
    Linea(12, 20000, T("70000000"), "H", "100");
    Linea(12, 30000, T("47700021"), "H", "21");
    Asiento(13, 4);
    Linea(13, 10000, T("43000001"), "D", "5");
    Linea(13, 20000, T("70000000"), "H", "5");

    // A line edited through its data component: amount, account and centre.
    std::unique_ptr<TdcZEVAsientosLin> lin(CreateDataComponent<TdcZEVAsientosLin>(nullptr, conn.get()));
    ASSERT_TRUE(lin->SelectByPK(VarArrayOf({Variant(2026), Variant(13), Variant(20000)})));
    lin->Edit();
    lin->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(M(T("7.5")));
    lin->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("70000000"));
    lin->FieldByName(QStringLiteral("Centro"))->SetAsString(QStringLiteral("SUR"));
    lin->Post();
    EXPECT_EQ(De("70000000"), L({"0|<null>|<null>|4|0|100|1", "0|SUR|<null>|4|0|7.50|1"}));
    ExpectInStep("line component");
    // The header's period through its component.
    std::unique_ptr<TdcZEVAsientosCab> cab(CreateDataComponent<TdcZEVAsientosCab>(nullptr, conn.get()));
    ASSERT_TRUE(cab->SelectByPK(VarArrayOf({Variant(2026), Variant(13)})));
    cab->Edit();
    cab->FieldByName(QStringLiteral("Mes"))->SetAsInteger(7);
    cab->Post();
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|4|121|0|1", "0|<null>|<null>|7|5|0|1"}));
    ExpectInStep("header component");

    // The document's entry deleted: its sums go, the other entry's stay.
    TqzBorrarAsiento borrar(nullptr, conn.get());
    EXPECT_TRUE(borrar.Borrar(1, 2026, QStringLiteral("F-12"), 12));
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|7|5|0|1"}));
    EXPECT_EQ(De("47700021"), QStringList());
    ExpectInStep("entry deleted");
}

// ------------------------------------------------------------ the rebuild

TEST_F(SumasSaldos, TheRebuildMakesTheSumsOfTheLinesAgain)
{
    for (int n : {1, 2}) {
        Asiento(n, n, n - 1);
        Linea(n, 10000, T("43000001"), "D", "121");
        Linea(n, 20000, T("70000000"), "H", "100", n == 2 ? T("NORTE") : QString());
        Linea(n, 30000, T("47700021"), "H", "21");
    }
    Asiento(1, 1, 0, 2026, 2);
    Linea(1, 10000, T("62900001"), "D", "9", {}, {}, 2026, 2);
    Linea(1, 20000, T("43000001"), "H", "9", {}, {}, 2026, 2);
    const QStringList bien = Resumen();
    ASSERT_EQ(bien.size(), 8);
    // Wrong sums, a missing row and one of no line.
    const auto estropear = [&] {
        Exec("UPDATE ZEVSubcuentasSaldos SET Debe = Debe + 1, Apuntes = 5 WHERE Cuenta = '43000001'");
        Exec("DELETE FROM ZEVSubcuentasSaldos WHERE Cuenta = '47700021'");
        Exec("INSERT INTO ZEVSubcuentasSaldos (Empresa, Ejercicio, Estado, Cuenta, Mes, Debe, Haber, Apuntes) "
             "VALUES (1, 2025, 1, '62900001', 3, 1, 0, 1)");
    };
    estropear();
    EXPECT_NE(Resumen(), bien);
    {
        // The status bar says what runs while the sums are still wrong, and
        // is cleared once they are right.
        struct THooks {
            std::function<QString()> texto = StatusTextHook();
            std::function<void(const QString&, bool)> ocupado = BusyStatusHook();
            ~THooks()
            {
                StatusTextHook() = texto;
                BusyStatusHook() = ocupado;
            }
        } anteriores;
        QString mostrado = QStringLiteral("antes");
        QStringList estados;
        StatusTextHook() = [&] { return mostrado; };
        BusyStatusHook() = [&](const QString& texto, bool ocupado) {
            mostrado = texto;
            estados << QStringLiteral("%1|%2|%3").arg(texto, ocupado ? QStringLiteral("+") : QStringLiteral("-"),
                                                      Resumen() == bien ? QStringLiteral("bien") : QStringLiteral("mal"));
        };
        RegenerarVistasSaldos(*conn);
        EXPECT_EQ(estados, (QStringList{QStringLiteral("Regenerando Saldos...|+|mal"), QStringLiteral("|-|bien")}));
        EXPECT_EQ(mostrado, QString());
    }
    EXPECT_EQ(Resumen(), bien);
    ExpectInStep("rebuilt");

    // Inside the caller's transaction: a rollback gives back what was there.
    estropear();
    const QStringList estropeado = Resumen();
    conn->BeginTrans();
    RegenerarVistasSaldos(*conn);
    EXPECT_EQ(Resumen(), bien);
    conn->RollbackTrans();
    EXPECT_EQ(Resumen(), estropeado);
    RegenerarVistasSaldos(*conn);

    // The rebuilt rows go on being kept.
    Linea(2, 40000, T("47700021"), "D", "1");
    ExpectInStep("kept after the rebuild");

    // The company editor's step after a change of the chart is this rebuild.
    estropear();
    ASSERT_TRUE(masters::ChartOfAccountsSteps().RebuildBalanceViews);
    masters::ChartOfAccountsSteps().RebuildBalanceViews(*conn);
    ExpectInStep("company editor's step");
}

// ------------------------------------------------------------ every account level

TEST_F(SumasSaldos, EveryAccountPrefixHasTheSumsOfItsSubaccounts)
{
    Asiento(1, 4);
    Linea(1, 10000, T("43000001"), "D", "121", T("NORTE"));
    Linea(1, 20000, T("70000000"), "H", "100", T("NORTE"));
    Linea(1, 30000, T("47700021"), "H", "21");
    Asiento(2, 4, 1);
    Linea(2, 10000, T("43000002"), "D", "60.50");
    Linea(2, 20000, T("43000001"), "D", "0.25", T("NORTE"));
    Linea(2, 30000, T("70000000"), "H", "60.75");
    Asiento(3, 5);
    Linea(3, 10000, T("62900001"), "D", "8", {}, T("P1"));
    Linea(3, 20000, T("43000003"), "H", "8");

    // Added up here, line by line: every prefix of 1 to 6 characters and the sub-account.
    QMap<QString, std::pair<Money, Money>> esperado;
    for (const QString& r : Rows("SELECT l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes, l.Signo, "
                                 "l.Importe FROM ZEVAsientosLin l, ZEVAsientosCab c WHERE c.Empresa = l.Empresa AND "
                                 "c.Ejercicio = l.Ejercicio AND c.Numero = l.Numero")) {
        const QStringList c = r.split(u'|');
        const Money importe = M(c[8]);
        QList<QString> cuentas;
        for (int n = 1; n <= 6; ++n) cuentas << c[3].left(n);
        cuentas << c[3];
        for (const QString& cuenta : cuentas) {
            auto& s = esperado[QStringList{c[0], c[1], c[2], cuenta, c[4], c[5], c[6]}.join(u'|')];
            (c[7] == QLatin1String("D") ? s.first : s.second) += importe;
        }
    }
    QStringList esperadas;
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        esperadas << it.key() + u'|' + it.value().first.ToSqlText() + u'|' + it.value().second.ToSqlText();
    QStringList vista = Importes(Rows("SELECT Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, Debe, Haber "
                                      "FROM ZEVCuentasSaldos"),
                                 7, 8);
    vista.sort();
    esperadas.sort();
    EXPECT_EQ(vista, esperadas);
    // Hand-worked: group 43 in April, journal, no centre: 60.50; with NORTE 0.25.
    EXPECT_TRUE(esperadas.contains(QStringLiteral("1|2026|1|43|<null>|<null>|4|%1|%2").arg(M(T("60.50")).ToSqlText(), Money().ToSqlText())));
    EXPECT_TRUE(esperadas.contains(QStringLiteral("1|2026|1|4|NORTE|<null>|4|%1|%2").arg(M(T("0.25")).ToSqlText(), Money().ToSqlText())));
}

// ------------------------------------------------------------ several programs at once

class SumasSaldosProgramas : public SumasSaldos {
protected:
    std::unique_ptr<QProcess> Start(const QStringList& tail)
    {
        return KxStartWorkerProgram(db, QStringLiteral(KX_ASIENTO_SALDOS_WORKER), tail);
    }
    static void Finish(QProcess& p) { KxExpectWorkerEndsWell(p); }
    // The debit of all entries 0 .. count - 1 of program p, by the
    // worker's rule: base + 21 % of it in whole cents, rounded down.
    static Money Total(int p, int count)
    {
        Money total;
        for (int i = 0; i < count; ++i) {
            const int64_t base = int64_t(p) * 100000 + int64_t(i) * 100 + 37;
            total += Money::FromUnits((base + base * 21 / 100) * 100);
        }
        return total;
    }
    Money SumaDebe()
    {
        const QStringList r = Rows("SELECT ROUND(SUM(Debe), 4) FROM ZEVSubcuentasSaldos");
        return r.isEmpty() ? Money() : M(r.first());
    }
};

TEST_F(SumasSaldosProgramas, FourProgramsPostIntoTheSameAccountsAtOnce)
{
    constexpr int kCada = 60;
    std::vector<std::unique_ptr<QProcess>> programas;
    for (int p = 1; p <= 4; ++p)
        programas.push_back(Start({QString::number(p), QString::number(kCada),
                                   p == 1 ? QStringLiteral("run") : p == 3 ? QStringLiteral("lote") : QStringLiteral("entry")}));
    for (auto& p : programas) Finish(*p);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVAsientosCab"), QStringList{QString::number(4 * kCada)});
    ExpectInStep("four programs");
    EXPECT_EQ(SumaDebe(), Total(1, kCada) + Total(2, kCada) + Total(3, kCada) + Total(4, kCada));
    // Every third entry went to the journal, with its three lines.
    EXPECT_EQ(Rows("SELECT SUM(Apuntes) FROM ZEVSubcuentasSaldos WHERE Estado = 1"), QStringList{QString::number(4 * 20 * 3)});
}

TEST_F(SumasSaldosProgramas, ARebuildWhileAnotherProgramPosts)
{
    constexpr int kCada = 40;
    std::unique_ptr<QProcess> poster = Start({QStringLiteral("1"), QString::number(kCada), QStringLiteral("run"), QStringLiteral("pause")});
    ASSERT_TRUE(poster->waitForReadyRead(60000));
    EXPECT_EQ(poster->readLine().trimmed(), QByteArray("half"));
    // The rebuild starts while half of the run is written, not committed;
    // a second program posts meanwhile.
    std::unique_ptr<QProcess> rebuild = Start({QStringLiteral("rebuild")});
    std::unique_ptr<QProcess> otro = Start({QStringLiteral("2"), QString::number(kCada), QStringLiteral("entry")});
    QThread::msleep(300);
    poster->write("go\n");
    poster->closeWriteChannel();
    Finish(*poster);
    Finish(*rebuild);
    Finish(*otro);
    ExpectInStep("rebuild while posting");
    EXPECT_EQ(SumaDebe(), Total(1, kCada) + Total(2, kCada));
}

// ------------------------------------------------------------ the upgrade

class SumasSaldosUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &accounting::Library()});
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
        app::WriteVersion(*conn, 36, 0);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); }
    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(SumasSaldosUpgrade, TheTableComesWithTheSumsOfTheLinesThere)
{
    QList<TkxTableDecl> v36;
    for (const char* t : {"ZEVAsientosCab", "ZEVAsientosLin"}) v36 << TableAtVersion(accounting::Table(QString::fromLatin1(t)), 36);
    CreateTables(*conn, v36);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Mes) VALUES "
                                       "(1, 2026, 1, 1, 3), (1, 2026, 2, 0, 3)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) VALUES "
                                       "(1, 2026, 1, 10000, '43000001', 'D', 121), (1, 2026, 1, 20000, '70000000', 'H', 121), "
                                       "(1, 2026, 2, 10000, '43000001', 'D', 10), (1, 2026, 2, 20000, '43000001', 'D', 5.5), "
                                       "(1, 2026, 2, 30000, '70000000', 'H', 15.5)"));
    KxUpgradeTestDatabase(db);
    const char* resumen = "SELECT Estado, Cuenta, Mes, Debe, Haber, Apuntes FROM ZEVSubcuentasSaldos ORDER BY Estado, Cuenta";
    EXPECT_EQ(Importes(Rows(resumen), 3, 4), Importes({QStringLiteral("0|43000001|3|15.5|0|2"), QStringLiteral("0|70000000|3|0|15.5|1"),
                                                       QStringLiteral("1|43000001|3|121|0|1"), QStringLiteral("1|70000000|3|0|121|1")},
                                                      3, 4));
    // And keeps them from then on.
    conn->ExecuteDirect(QStringLiteral("UPDATE ZEVAsientosCab SET Estado = 1 WHERE Numero = 2"));
    EXPECT_EQ(Importes(Rows(resumen), 3, 4),
              Importes({QStringLiteral("1|43000001|3|136.5|0|3"), QStringLiteral("1|70000000|3|0|136.5|2")}, 3, 4));
}

} // namespace

// ------------------------------------------------------------ exact to the cent

// 200,000 postings of two-decimal amounts, written as the posting writes
// them (headers, then their lines in bulk; the triggers add each line to
// its summary row): 100,000 posted entries of March, each 43000001 debit
// and 70000000 credit of the same amount, cents = 1 + splitmix64() %
// 99999999 seeded with 74 (0.01 to 999,999.99), so that each of the two
// summary rows is added to 100,000 times. Worked out with Python's decimal
// over the same amounts: they total 50,021,258,577.80 (added as doubles
// one after the other they come to 50,021,258,577.80033). The kept sums,
// the trial balance over them, the current balance and a rebuild give it.
TEST_F(SumasSaldos, TwoHundredThousandPostingsAddUpToTheCent)
{
    constexpr int kAsientos = 100000;
    TkxTestAmounts importes(74);
    RunInTransaction(*conn, [&] {
        TkxBulkInserter cab(*conn, QStringLiteral("ZEVAsientosCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"), QStringLiteral("Estado"),
                             QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Mes")});
        for (int n = 1; n <= kAsientos; ++n)
            cab.Add({Variant(1), Variant(2026), Variant(n), Variant(1), Variant(QDateTime(QDate(2026, 3, 1 + n % 28), QTime())),
                     Variant(1), Variant(3)});
        cab.Flush();
        TkxBulkInserter lin(*conn, QStringLiteral("ZEVAsientosLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"), QStringLiteral("Linea"),
                             QStringLiteral("Cuenta"), QStringLiteral("Signo"), QStringLiteral("Importe")});
        const Variant debe(QStringLiteral("D")), haber(QStringLiteral("H"));
        const Variant cliente(QStringLiteral("43000001")), ventas(QStringLiteral("70000000"));
        for (int n = 1; n <= kAsientos; ++n) {
            const Variant importe(importes.Next(99999999));
            lin.Add({Variant(1), Variant(2026), Variant(n), Variant(10000), cliente, debe, importe});
            lin.Add({Variant(1), Variant(2026), Variant(n), Variant(20000), ventas, haber, importe});
        }
        lin.Flush();
    });
    const QString total = QStringLiteral("50021258577.8");
    const auto guardadas = [&](const char* paso) {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT Cuenta, Debe, Haber, Apuntes FROM ZEVSubcuentasSaldos ORDER BY Cuenta"));
        q.Open();
        QStringList filas;
        for (q.First(); !q.Eof(); q.Next())
            filas << QStringLiteral("%1|%2|%3|%4")
                         .arg(q.Fields()[0]->AsString(), q.Fields()[1]->AsCurrency().ToSqlText(),
                              q.Fields()[2]->AsCurrency().ToSqlText(), q.Fields()[3]->AsString());
        EXPECT_EQ(filas, (QStringList{QStringLiteral("43000001|%1|0|100000").arg(total),
                                      QStringLiteral("70000000|0|%1|100000").arg(total)}))
            << paso;
    };
    guardadas("kept");
    TNURSaldosCuentas balance(nullptr, conn.get());
    balance.Calcular(1, 2026, 0, 99, QString(), QString(), false, QString(), QString());
    for (const char* cuenta : {"43000001", "430", "4"}) {
        ASSERT_TRUE(balance.Buscar(T(cuenta))) << cuenta;
        EXPECT_EQ(balance.Debe().ToSqlText(), total) << cuenta;
        EXPECT_EQ(balance.Haber().ToSqlText(), QStringLiteral("0")) << cuenta;
    }
    for (const char* cuenta : {"70000000", "700", "7"}) {
        ASSERT_TRUE(balance.Buscar(T(cuenta))) << cuenta;
        EXPECT_EQ(balance.Haber().ToSqlText(), total) << cuenta;
    }
    TNURSaldoActualSubCuenta actual(nullptr, conn.get());
    Money debe, haber;
    actual.GetSaldo(1, T("70000000"), debe, haber);
    EXPECT_EQ(haber.ToSqlText(), total);
    RegenerarVistasSaldos(*conn);
    guardadas("rebuilt");
}

// The summary's trigger functions read the tables of their own schema,
// whatever the search path of the session whose statement fires them: a
// session whose path leads elsewhere writes this schema's journal, naming
// its tables in full, and the summary follows.
TEST_F(SumasSaldos, TriggersReadTheirOwnSchemaWhateverTheSearchPath)
{
    if (conn->Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "the search path is PostgreSQL's";
    Asiento(1, 4);
    Linea(1, 10000, T("43000001"), "D", "121");
    Linea(1, 20000, T("70000000"), "H", "121");
    const QString esquema = Rows("SELECT quote_ident(current_schema())").value(0);
    const QString ruta = Rows("SHOW search_path").value(0);
    Exec(QStringLiteral("SET search_path TO pg_catalog"));
    Exec(QStringLiteral("UPDATE %1.ZEVAsientosCab SET Mes = 5 WHERE Empresa = 1 AND Ejercicio = 2026 AND Numero = 1").arg(esquema));
    Exec(QStringLiteral("UPDATE %1.ZEVAsientosLin SET Importe = 100 WHERE Empresa = 1 AND Ejercicio = 2026 AND Numero = 1 "
                        "AND Linea = 10000")
             .arg(esquema));
    Exec(QStringLiteral("INSERT INTO %1.ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) "
                        "VALUES (1, 2026, 1, 30000, '43000001', 'D', 21)")
             .arg(esquema));
    Exec(QStringLiteral("SET search_path TO ") + ruta);
    EXPECT_EQ(De("43000001"), L({"0|<null>|<null>|5|121|0|2"}));
    EXPECT_EQ(De("70000000"), L({"0|<null>|<null>|5|0|121|1"}));
    ExpectInStep("another search path");
}
