// The ticking of the account statement, once per backend: the ticked and
// unticked totals of every posted line of the account in every year; the
// tick of one line; the reconciliation of the lines chosen by hand and the
// automatic one by document, with the user's answers; the ticking and
// unticking of every line up to a date; the restricted mode's refusals;
// two programs ticking one account; a reconciliation killed half way; and
// the balance sums, which a tick leaves alone. Every expected tick, date
// and total was worked out by hand from the lines each test writes.
#include "accounting/pcExtracto.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "journalDatabase.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

#include <signal.h>

using namespace accounting;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

const QString kCuenta = QStringLiteral("57200001");
// The program's date in every test, and the date of the earlier ticks.
const QDate kHoy(2026, 3, 12);
const QDate kAntes(2026, 2, 1);

// One journal line of the account, alone in its entry of 2026, posted,
// dated 1 January 2026 plus its position in the list (in days).
struct TApunte {
    const char* Documento; // nullptr: no document
    const char* Signo;
    const char* Importe;
    bool Punteado = false; // ticked on kAntes
};

// The totals as one text, to compare them whole.
QString Texto(const TTotalesPunteo& t)
{
    return QStringLiteral("punteado D %1 %2 H %3 %4 | no punteado D %5 %6 H %7 %8")
        .arg(t.DebeCount)
        .arg(t.DebeImporte.ToSqlText())
        .arg(t.HaberCount)
        .arg(t.HaberImporte.ToSqlText())
        .arg(t.DebeCountNP)
        .arg(t.DebeImporteNP.ToSqlText())
        .arg(t.HaberCountNP)
        .arg(t.HaberImporteNP.ToSqlText());
}

TTotalesPunteo Totales(int dc, const char* di, int hc, const char* hi, int dcnp, const char* dinp, int hcnp, const char* hinp)
{
    const auto m = [](const char* s) { return *Money::FromSqlText(QString::fromLatin1(s)); };
    TTotalesPunteo t;
    t.DebeCount = dc;
    t.DebeImporte = m(di);
    t.HaberCount = hc;
    t.HaberImporte = m(hi);
    t.DebeCountNP = dcnp;
    t.DebeImporteNP = m(dinp);
    t.HaberCountNP = hcnp;
    t.HaberImporteNP = m(hinp);
    return t;
}

class ExtractoPunteo : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        SetMainConnection(conn.get());
        masters::RegistroEmpresaActiva().Decimales = 2;
        SetCurrentDateTime(QDateTime(kHoy, QTime(9, 30)));
        Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, 2024, 1), (1, 2025, 0), "
                            "(1, 2026, 0), (2, 2026, 0)"));
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '57200001', 'BANCO UNO'), "
                            "(1, '43000001', 'CLIENTE UNO'), (2, '57200001', 'BANCO OTRA EMPRESA')"));
    }
    void TearDown() override
    {
        extracto.reset();
        SetCurrentDateTime(QDateTime());
        SetMainConnection(nullptr);
        JournalDatabase::TearDown();
    }

    QString Fecha(const QDate& d) { return d.isValid() ? conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))) : QStringLiteral("NULL"); }
    // Entry `numero` of the year with one line (10000) of the account.
    void Linea(int empresa, int ejercicio, int numero, const QDate& fecha, int estado, const QString& cuenta,
               const char* documento, const char* signo, const char* importe, int punteo, const QDate& fechaValor)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha, Tipo, Mes) "
                            "VALUES (%1, %2, %3, %4, %5, 1, %6)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(estado)
                 .arg(Fecha(fecha))
                 .arg(fecha.month()));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Documento, "
                            "Signo, Importe, Punteo, FechaValor) VALUES (%1, %2, %3, 10000, '%4', 'APUNTE', %5, '%6', %7, %8, %9)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(cuenta)
                 .arg(documento ? QStringLiteral("'%1'").arg(QString::fromUtf8(documento)) : QStringLiteral("NULL"))
                 .arg(QString::fromLatin1(signo), QString::fromLatin1(importe))
                 .arg(punteo)
                 .arg(Fecha(fechaValor)));
    }
    // The lines of the list as entries 1, 2, ... of 2026.
    void Apuntes(const QList<TApunte>& apuntes)
    {
        Exec(QStringLiteral("DELETE FROM ZEVAsientosLin"));
        Exec(QStringLiteral("DELETE FROM ZEVAsientosCab"));
        for (int i = 0; i < apuntes.size(); ++i) {
            const TApunte& a = apuntes[i];
            Linea(1, 2026, i + 1, QDate(2026, 1, 1).addDays(i), 1, kCuenta, a.Documento, a.Signo, a.Importe,
                  a.Punteado ? 1 : 0, a.Punteado ? kAntes : QDate());
        }
    }
    // The statement of the account, loaded.
    void Abrir()
    {
        extracto = std::make_unique<TpcExtracto>(nullptr, conn.get());
        extracto->MostrarEstado = [this](const QString& t) { estados << t; };
        ASSERT_TRUE(extracto->IntroducirCuenta(kCuenta));
        ASSERT_TRUE(extracto->Vista() && extracto->Vista()->Active());
    }
    // "Punteo|FechaValor" of the lines of entries 1, 2, ... of 2026 of company 1.
    QStringList Punteos()
    {
        return Rows(QStringLiteral("SELECT Punteo, FechaValor FROM ZEVAsientosLin WHERE Empresa = 1 AND Ejercicio = 2026 "
                                   "ORDER BY Numero, Linea"));
    }
    // "Ejercicio|Numero|Punteo|FechaValor" of the journal rows of a dataset
    // of the statement, in key order.
    static QStringList FilasDe(TDataSet* ds)
    {
        QStringList out;
        const int recNo = ds->RecNo();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (ds->FieldByName(QStringLiteral("Numero"))->AsInteger() == 0) continue;
            const TField* fv = ds->FieldByName(QStringLiteral("FechaValor"));
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(ds->FieldByName(QStringLiteral("Ejercicio"))->AsInteger())
                       .arg(ds->FieldByName(QStringLiteral("Numero"))->AsInteger(), 4, 10, QLatin1Char('0'))
                       .arg(ds->FieldByName(QStringLiteral("Punteo"))->AsInteger())
                       .arg(fv->IsNull() ? QStringLiteral("<null>") : fv->AsDateTime().date().toString(QStringLiteral("dd-MM-yyyy")));
        }
        out.sort();
        if (recNo > 0) ds->SetRecNo(recNo);
        return out;
    }
    // The same rows as the database holds them: the posted lines of the
    // account of the open years.
    QStringList FilasBD()
    {
        QStringList out;
        for (const QString& r : Rows(QStringLiteral(
                 "SELECT l.Ejercicio, l.Numero, l.Punteo, l.FechaValor FROM ZEVAsientosLin l JOIN ZEVAsientosCab c ON "
                 "c.Empresa = l.Empresa AND c.Ejercicio = l.Ejercicio AND c.Numero = l.Numero WHERE l.Empresa = 1 AND "
                 "l.Cuenta = '57200001' AND c.Estado = 1 AND l.Ejercicio >= 2025"))) {
            QStringList c = r.split(u'|');
            c[1] = c[1].rightJustified(4, u'0');
            out << c.join(u'|');
        }
        out.sort();
        return out;
    }
    // The grid and the loaded rows show what the database holds.
    void ExpectFilasComoBD()
    {
        EXPECT_EQ(FilasDe(extracto->Vista()), FilasBD());
        EXPECT_EQ(FilasDe(extracto->Lineas()), FilasBD());
    }
    // The Contador of the line of entry `numero` of 2026.
    int Contador(int numero)
    {
        EXPECT_TRUE(extracto->IrALinea(2026, numero, 10000)) << numero;
        return extracto->Vista()->FieldByName(QStringLiteral("Contador"))->AsInteger();
    }

    std::unique_ptr<TpcExtracto> extracto;
    QStringList estados;
};

const QString kTicado = QStringLiteral("1|12-03-2026");
const QString kTicadoAntes = QStringLiteral("1|01-02-2026");
const QString kLibre = QStringLiteral("0|<null>");

// Groups of unticked lines with the same document (trimmed, letter case
// counting) whose debits and credits cancel out, two lines at least, are
// ticked today; nothing else changes. Every question is answered Yes.
TEST_F(ExtractoPunteo, AutomaticReconciliationTicksTheGroupsThatCancelOut)
{
    struct TCaso {
        const char* Nombre;
        QList<TApunte> Apuntes;
        QStringList Esperado;
        int Preguntas;
    };
    const QList<TCaso> casos = {
        {"two lines of one document cancel out", {{"F1", "D", "100"}, {"F1", "H", "100"}}, {kTicado, kTicado}, 1},
        {"a cent off", {{"F1", "D", "100"}, {"F1", "H", "99.99"}}, {kLibre, kLibre}, 0},
        {"a single line of zero", {{"F1", "D", "0"}, {"F2", "D", "5"}}, {kLibre, kLibre}, 0},
        {"blank documents are never grouped",
         {{"", "D", "50"}, {"", "H", "50"}, {"   ", "D", "20"}, {"   ", "H", "20"}, {nullptr, "D", "7"}, {nullptr, "H", "7"}},
         {kLibre, kLibre, kLibre, kLibre, kLibre, kLibre},
         0},
        {"ticked lines neither count nor change",
         {{"F1", "D", "30", true}, {"F1", "D", "30"}, {"F1", "H", "30"}, {"F2", "D", "20", true}, {"F2", "H", "20"}},
         {kTicadoAntes, kTicado, kTicado, kTicadoAntes, kLibre},
         1},
        {"documents compared without their blanks", {{"G1", "D", "10"}, {" G1 ", "H", "10"}}, {kTicado, kTicado}, 1},
        {"F1 and f1 are two documents", {{"F1", "D", "100"}, {"f1", "H", "100"}}, {kLibre, kLibre}, 0},
        {"F1 and f1 each cancel out", {{"F1", "D", "100"}, {"F1", "H", "100"}, {"f1", "D", "40"}, {"f1", "H", "40"}},
         {kTicado, kTicado, kTicado, kTicado},
         2},
        // Ordered by document ignoring case, then by date: F1, f1, F1, f1.
        {"F1 and f1 sort together, so none of them is next to its own",
         {{"F1", "D", "100"}, {"f1", "D", "40"}, {"F1", "H", "100"}, {"f1", "H", "40"}},
         {kLibre, kLibre, kLibre, kLibre},
         0},
        {"several groups, one of three lines",
         {{"B7", "H", "12.5"}, {"A3", "D", "60"}, {"B7", "D", "12.5"}, {"A3", "H", "25"}, {"A3", "H", "35"}, {"C1", "D", "1"}},
         {kTicado, kTicado, kTicado, kTicado, kTicado, kLibre},
         2},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nombre);
        Apuntes(c.Apuntes);
        Abrir();
        TkxScriptedQuestions preguntas;
        extracto->ConciliarPorDocumento();
        EXPECT_EQ(Punteos(), c.Esperado);
        ExpectFilasComoBD();
        ASSERT_EQ(preguntas.Asked.size(), c.Preguntas + 1);
        for (int i = 0; i < c.Preguntas; ++i) {
            EXPECT_EQ(preguntas.Asked[i].Message, QStringLiteral("¿Confirma Conciliación?"));
            EXPECT_EQ(preguntas.Asked[i].Buttons, mbYesNoCancelYesToAll);
        }
        EXPECT_EQ(preguntas.Asked.last().Message, QStringLiteral("Conciliación Finalizada"));
    }
}

// Yes reconciles the group, No leaves it, Yes to all reconciles it and
// every further group without asking, Cancel stops the run there. The
// order of the view comes back, and the status bar counts the rows.
TEST_F(ExtractoPunteo, AutomaticReconciliationFollowsTheAnswers)
{
    struct TCaso {
        const char* Nombre;
        std::deque<int> Respuestas;
        QStringList Esperado;
        int Preguntas;
        bool Finalizada;
    };
    const QList<TCaso> casos = {
        {"Yes, No, Yes", {mrYes, mrNo, mrYes}, {kTicado, kTicado, kLibre, kLibre, kTicado, kTicado}, 3, true},
        {"No, then Yes to all", {mrNo, mrYesToAll}, {kLibre, kLibre, kTicado, kTicado, kTicado, kTicado}, 2, true},
        {"Yes, then Cancel", {mrYes, mrCancel}, {kTicado, kTicado, kLibre, kLibre, kLibre, kLibre}, 2, false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nombre);
        Apuntes({{"A", "D", "10"}, {"A", "H", "10"}, {"B", "D", "20"}, {"B", "H", "20"}, {"C", "D", "30"}, {"C", "H", "30"}});
        Abrir();
        extracto->SetOrdenLineas(2);
        estados.clear();
        TkxScriptedQuestions preguntas;
        preguntas.Answers = c.Respuestas;
        extracto->ConciliarPorDocumento();
        EXPECT_EQ(Punteos(), c.Esperado);
        ExpectFilasComoBD();
        EXPECT_EQ(preguntas.Asked.size(), c.Preguntas + (c.Finalizada ? 1 : 0));
        EXPECT_EQ(!preguntas.Asked.isEmpty() && preguntas.Asked.last().Message == QStringLiteral("Conciliación Finalizada"),
                  c.Finalizada);
        EXPECT_EQ(extracto->OrdenLineas(), 2);
        const int filas = extracto->Vista()->RecordCount();
        ASSERT_GE(estados.size(), 2);
        EXPECT_EQ(estados.first(), QStringLiteral("Apunte: 1 de %1").arg(filas));
        if (c.Finalizada) EXPECT_EQ(estados[estados.size() - 2], QStringLiteral("Apunte: %1 de %1").arg(filas));
        EXPECT_EQ(estados.last(), QString());
    }
}

// The lines chosen by hand: at least two, none ticked, summing to zero;
// the refusals come in that order. Ticking mode on: the totals follow.
TEST_F(ExtractoPunteo, ReconcilingTheChosenLines)
{
    struct TCaso {
        const char* Nombre;
        QList<int> Numeros;
        QString Mensaje;  // the information box, empty for none
        QString Error;    // the refusal, empty for none
        bool Aborta;      // a silent stop
        QStringList Esperado;
    };
    const QString minimo = QStringLiteral(
        "Debe seleccionar al menos dos líneas\n\nNOTA: Para seleccionar una línea, mantenga pulsada la tecla \"Ctrl\" y "
        "haga clic con el ratón sobre la línea que desea conciliar");
    const QString yaPunteadas = QStringLiteral(
        "Hay Líneas marcadas que ya estan punteadas. Para poder continuar con la conciliación primero deberá despuntear "
        "los apuntes");
    const QString noSuman = QStringLiteral("No es posible conciliar porque los importes no suman 0");
    const QStringList antes = {kLibre, kLibre, kLibre, kTicadoAntes, kLibre, kLibre};
    const QList<TCaso> casos = {
        {"three lines that cancel out", {1, 2, 3}, {}, {}, false, {kTicado, kTicado, kTicado, kTicadoAntes, kLibre, kLibre}},
        {"one ticked line, the sum zero", {4, 5}, yaPunteadas, {}, true, antes},
        {"one ticked line, the sum not zero", {4, 1}, yaPunteadas, {}, true, antes},
        {"one line", {1}, minimo, {}, false, antes},
        {"one ticked line alone", {4}, minimo, {}, false, antes},
        {"nothing chosen", {}, minimo, {}, false, antes},
        {"a sum a cent off", {1, 6}, {}, noSuman, false, antes},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nombre);
        Apuntes({{"X", "D", "100"}, {"Y", "H", "60"}, {"Z", "H", "40"}, {"W", "D", "25", true}, {"W", "H", "25"},
                 {"V", "H", "99.99"}});
        Abrir();
        extracto->SetPunteo(true);
        const TTotalesPunteo previos = extracto->Totales();
        QList<int> contadores;
        for (int n : c.Numeros) contadores << Contador(n);
        TkxScriptedQuestions preguntas;
        QString error;
        bool aborta = false;
        try {
            extracto->ConciliarSeleccion(contadores);
        } catch (const EAbort&) {
            aborta = true;
        } catch (const EStop& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(aborta, c.Aborta);
        EXPECT_EQ(Punteos(), c.Esperado);
        ExpectFilasComoBD();
        if (c.Mensaje.isEmpty()) {
            EXPECT_TRUE(preguntas.Asked.isEmpty());
        } else {
            ASSERT_EQ(preguntas.Asked.size(), 1);
            EXPECT_EQ(preguntas.Asked[0].Message, c.Mensaje);
            EXPECT_EQ(preguntas.Asked[0].Caption, QStringLiteral("CONCILIACIÓN"));
        }
        // Ticked before: 25 debit; unticked: 100 debit, 60 + 40 + 25 + 99.99 credit.
        EXPECT_EQ(Texto(previos), Texto(Totales(1, "25", 0, "0", 1, "100", 4, "224.99")));
        const TTotalesPunteo esperados = c.Esperado != antes ? Totales(2, "125", 2, "100", 0, "0", 2, "124.99") : previos;
        EXPECT_EQ(Texto(extracto->Totales()), Texto(esperados));
    }
}

// The totals count every posted line of the account in every year, loaded
// or not, drafts and other accounts and companies left out; one tick moves
// them by itself, without reading the database again.
TEST_F(ExtractoPunteo, TotalsCountEveryPostedLineAndATickMovesThem)
{
    Linea(1, 2024, 1, QDate(2024, 5, 1), 1, kCuenta, "A", "D", "10", 1, kAntes);
    Linea(1, 2024, 2, QDate(2024, 5, 2), 1, kCuenta, "A", "H", "7", 0, QDate());
    Linea(1, 2025, 1, QDate(2025, 6, 1), 1, kCuenta, "B", "D", "100", 0, QDate());
    Linea(1, 2025, 2, QDate(2025, 6, 2), 1, kCuenta, "B", "H", "40", 1, kAntes);
    Linea(1, 2025, 3, QDate(2025, 6, 3), 1, kCuenta, "B", "D", "5.5", 1, kAntes);
    Linea(1, 2026, 1, QDate(2026, 1, 5), 1, kCuenta, "C", "H", "30", 0, QDate());
    Linea(1, 2026, 2, QDate(2026, 1, 6), 1, kCuenta, "C", "D", "20", 0, QDate());
    Linea(1, 2026, 3, QDate(2026, 1, 7), 1, kCuenta, "C", "H", "1.25", 0, QDate());
    Linea(1, 2026, 4, QDate(2026, 1, 8), 1, kCuenta, "C", "D", "3", 2, QDate());
    // Drafts, another account, another company.
    Linea(1, 2026, 5, QDate(2026, 1, 9), 0, kCuenta, "C", "D", "1000", 0, QDate());
    Linea(1, 2026, 6, QDate(2026, 1, 9), 0, kCuenta, "C", "H", "500", 1, kAntes);
    Linea(1, 2026, 7, QDate(2026, 1, 9), 1, QStringLiteral("43000001"), "C", "D", "77", 1, kAntes);
    Linea(2, 2026, 1, QDate(2026, 1, 9), 1, kCuenta, "C", "D", "88", 1, kAntes);
    Abrir();
    extracto->SetPunteo(true);
    // Ticked: 10 + 5.5 debit, 40 credit; unticked: 100 + 20 + 3 debit,
    // 7 + 30 + 1.25 credit.
    EXPECT_EQ(Texto(extracto->Totales()), Texto(Totales(2, "15.5", 1, "40", 3, "123", 3, "38.25")));

    // A line posted behind the statement's back: a tick does not read it.
    Linea(1, 2026, 8, QDate(2026, 1, 10), 1, kCuenta, "C", "D", "9", 0, QDate());
    ASSERT_TRUE(extracto->IrALinea(2026, 2, 10000));
    extracto->PuntearLinea();
    EXPECT_EQ(Texto(extracto->Totales()), Texto(Totales(3, "35.5", 1, "40", 2, "103", 3, "38.25")));
    ASSERT_TRUE(extracto->IrALinea(2025, 2, 10000));
    extracto->PuntearLinea();
    EXPECT_EQ(Texto(extracto->Totales()), Texto(Totales(3, "35.5", 0, "0", 2, "103", 4, "78.25")));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Ejercicio, Numero, Punteo, FechaValor FROM ZEVAsientosLin WHERE Empresa = 1 AND "
                                  "((Ejercicio = 2026 AND Numero = 2) OR (Ejercicio = 2025 AND Numero = 2)) ORDER BY Ejercicio")),
              (QStringList{"2025|2|0|<null>", "2026|2|1|12-03-2026"}));
    // The grid shows the database's rows but the one it has not read.
    QStringList leidas = FilasBD();
    leidas.removeAll(QStringLiteral("2026|0008|0|<null>"));
    EXPECT_EQ(FilasDe(extracto->Vista()), leidas);
    EXPECT_EQ(FilasDe(extracto->Lineas()), leidas);
    // Read again: the line of 9 is there now.
    extracto->CalcularTotales();
    EXPECT_EQ(Texto(extracto->Totales()), Texto(Totales(3, "35.5", 0, "0", 3, "112", 4, "78.25")));
    // Ticking off and on again reads them again.
    extracto->SetPunteo(false);
    EXPECT_FALSE(extracto->Punteo());
    extracto->SetPunteo(true);
    EXPECT_EQ(Texto(extracto->Totales()), Texto(Totales(3, "35.5", 0, "0", 3, "112", 4, "78.25")));
}

// Ticking or unticking up to a date reaches every line of the account
// dated up to that day, in every year and entry state, ticked or not;
// asked for through the input box and a warning question.
TEST_F(ExtractoPunteo, TickingOrUntickingEveryLineUpToADate)
{
    const auto datos = [this] {
        Exec(QStringLiteral("DELETE FROM ZEVAsientosLin"));
        Exec(QStringLiteral("DELETE FROM ZEVAsientosCab"));
        Linea(1, 2024, 1, QDate(2024, 5, 10), 1, kCuenta, "A", "D", "10", 1, kAntes);        // closed year
        Linea(1, 2025, 1, QDate(2025, 11, 3), 0, kCuenta, "A", "H", "10", 0, kAntes);        // draft, a stray date
        Linea(1, 2026, 1, QDate(2026, 3, 31), 1, kCuenta, "A", "D", "5", 0, QDate());
        Linea(1, 2026, 2, QDate(2026, 3, 31), 1, kCuenta, "A", "H", "5", 1, kAntes);
        Linea(1, 2026, 3, QDate(2026, 4, 1), 1, kCuenta, "A", "D", "8", 1, kAntes);          // after the day
        Linea(1, 2026, 4, QDate(2026, 4, 1), 1, kCuenta, "A", "H", "8", 0, QDate());
        Linea(1, 2026, 5, QDate(2026, 1, 10), 1, QStringLiteral("43000001"), "A", "D", "3", 1, kAntes);
        Linea(1, 2026, 6, QDate(2026, 1, 11), 1, QStringLiteral("43000001"), "A", "H", "3", 0, QDate());
        Linea(2, 2026, 1, QDate(2026, 1, 10), 1, kCuenta, "A", "D", "4", 0, QDate());
        Linea(2, 2026, 2, QDate(2026, 1, 10), 1, kCuenta, "A", "D", "4", 1, kAntes);
    };
    const QString sql = QStringLiteral("SELECT Empresa, Ejercicio, Numero, Punteo, FechaValor FROM ZEVAsientosLin "
                                       "ORDER BY Empresa, Ejercicio, Numero");
    const QStringList otras = {"1|2026|3|1|01-02-2026", "1|2026|4|0|<null>", "1|2026|5|1|01-02-2026", "1|2026|6|0|<null>",
                               "2|2026|1|0|<null>", "2|2026|2|1|01-02-2026"};
    const QStringList previas = {"1|2024|1|1|01-02-2026", "1|2025|1|0|01-02-2026", "1|2026|1|0|<null>", "1|2026|2|1|01-02-2026"};
    struct TCaso {
        const char* Nombre;
        bool Puntear;
        bool Escribe;   // the date typed; false: the box cancelled
        int Respuesta;  // to the warning question
        QStringList Esperado; // the four lines up to the day
    };
    const QList<TCaso> casos = {
        {"unticking", false, true, mrYes, {"1|2024|1|0|<null>", "1|2025|1|0|<null>", "1|2026|1|0|<null>", "1|2026|2|0|<null>"}},
        {"ticking", true, true, mrYes,
         {"1|2024|1|1|12-03-2026", "1|2025|1|1|12-03-2026", "1|2026|1|1|12-03-2026", "1|2026|2|1|12-03-2026"}},
        {"ticking, answered No", true, true, mrNo, previas},
        {"unticking, the date box cancelled", false, false, mrYes, previas},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nombre);
        datos();
        Abrir();
        QStringList pedido;
        extracto->PedirTexto = [&](const QString& titulo, const QString& prompt, QString& valor) {
            pedido << titulo << prompt << valor;
            valor = QStringLiteral("31.03.26");
            return c.Escribe;
        };
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {c.Respuesta};
        extracto->PuntearHastaFecha(c.Puntear);
        EXPECT_EQ(Rows(sql), c.Esperado + otras);
        ExpectFilasComoBD();
        const QString verbo = c.Puntear ? QStringLiteral("Puntear") : QStringLiteral("Despuntear");
        EXPECT_EQ(pedido, (QStringList{verbo, verbo + QStringLiteral(" todos los apuntes hasta la Fecha"),
                                       QStringLiteral("12-03-2026")}));
        if (!c.Escribe) {
            EXPECT_TRUE(preguntas.Asked.isEmpty());
            continue;
        }
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Message,
                  (c.Puntear ? QStringLiteral("¿Confirma el punteo de todos los apuntes hasta la Fecha ")
                             : QStringLiteral("¿Confirma el despunteo de todos los apuntes hasta la Fecha ")) +
                      QStringLiteral("31-03-2026?"));
        EXPECT_EQ(preguntas.Asked[0].Kind, TMsgDlgType::mtWarning);
        EXPECT_EQ(preguntas.Asked[0].Buttons, mbYesNo);
        EXPECT_EQ(DefaultAnswer(preguntas.Asked[0].Buttons, preguntas.Asked[0].DefaultButton), mrNo);
    }
}

// A reconciliation whose third line cannot be written ticks none of its
// lines: the database, the grid, the loaded rows and the totals stay as
// they were; the automatic run stops there, its order restored.
TEST_F(ExtractoPunteo, AReconciliationThatFailsTicksNoneOfItsLines)
{
    struct TCaso {
        const char* Nombre;
        bool PorDocumento;
    };
    const QList<TCaso> casos = {{"the chosen lines", false}, {"by document", true}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nombre);
        Apuntes({{"X", "D", "100"}, {"X", "H", "60"}, {"X", "H", "40"}, {"Y", "D", "25"}, {"Y", "H", "25"}});
        if (conn->Backend() == TkxBackend::PostgreSQL) {
            Exec(QStringLiteral("CREATE OR REPLACE FUNCTION PruebaFallo() RETURNS trigger LANGUAGE plpgsql AS "
                                "$f$ BEGIN RAISE EXCEPTION 'fallo de prueba'; END $f$"));
            Exec(QStringLiteral("DROP TRIGGER IF EXISTS PruebaFallo ON ZEVAsientosLin"));
            Exec(QStringLiteral("CREATE TRIGGER PruebaFallo BEFORE UPDATE ON ZEVAsientosLin FOR EACH ROW "
                                "WHEN (NEW.Numero = 3 AND NEW.Punteo = 1) EXECUTE FUNCTION PruebaFallo()"));
        } else {
            Exec(QStringLiteral("DROP TRIGGER IF EXISTS PruebaFallo"));
            Exec(QStringLiteral("CREATE TRIGGER PruebaFallo BEFORE UPDATE ON ZEVAsientosLin "
                                "WHEN NEW.Numero = 3 AND NEW.Punteo = 1 BEGIN SELECT RAISE(ABORT, 'fallo de prueba'); END"));
        }
        Abrir();
        extracto->SetPunteo(true);
        extracto->SetOrdenLineas(2);
        const TTotalesPunteo previos = extracto->Totales();
        const QList<int> contadores = {Contador(1), Contador(2), Contador(3)};
        TkxScriptedQuestions preguntas;
        if (c.PorDocumento)
            EXPECT_THROW(extracto->ConciliarPorDocumento(), EkxBase);
        else
            EXPECT_THROW(extracto->ConciliarSeleccion(contadores), EkxBase);
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_EQ(Punteos(), (QStringList{kLibre, kLibre, kLibre, kLibre, kLibre}));
        ExpectFilasComoBD();
        EXPECT_EQ(Texto(extracto->Totales()), Texto(previos));
        EXPECT_EQ(extracto->OrdenLineas(), 2);
    }
}

// In restricted mode, without the right to the restricted areas, every
// ticking operation refuses before it asks or writes anything.
TEST_F(ExtractoPunteo, RestrictedModeRefusesTickingWithoutTheRight)
{
    Apuntes({{"A", "D", "10"}, {"A", "H", "10"}});
    Abrir();
    const QList<int> contadores = {Contador(1), Contador(2)};
    ASSERT_TRUE(extracto->IrALinea(2026, 1, 10000));
    extracto->PedirTexto = [](const QString&, const QString&, QString& valor) {
        valor = QStringLiteral("31-12-2026");
        return true;
    };
    extracto->SetRestringido(true);
    Session().UserLoggedIn = true;
    Session().UserRestrictedAreaAccess = false;
    struct TCaso {
        const char* Nombre;
        std::function<void()> Operacion;
    };
    const QList<TCaso> casos = {
        {"ticking mode", [&] { extracto->SetPunteo(true); }},
        {"one line", [&] { extracto->PuntearLinea(); }},
        {"the chosen lines", [&] { extracto->ConciliarSeleccion(contadores); }},
        {"by document", [&] { extracto->ConciliarPorDocumento(); }},
        {"up to a date, asked", [&] { extracto->PuntearHastaFecha(true); }},
        {"up to a date", [&] { extracto->PuntearHastaFecha(true, QDate(2026, 12, 31)); }},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nombre);
        // Each case from the same start, whatever the one before did.
        Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Punteo = 0, FechaValor = NULL"));
        extracto->SetPunteo(false);
        ASSERT_TRUE(extracto->IrALinea(2026, 1, 10000));
        TkxScriptedQuestions preguntas;
        QString error;
        try {
            c.Operacion();
        } catch (const EStop& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QStringLiteral("otro error: ") + KxExceptionMessage(e);
        }
        EXPECT_EQ(error, QStringLiteral("No tiene permisos para realizar esta acción"));
        EXPECT_TRUE(preguntas.Asked.isEmpty());
        EXPECT_EQ(Punteos(), (QStringList{kLibre, kLibre}));
        EXPECT_FALSE(extracto->Punteo());
    }
    // With the right, the same user ticks.
    Session().UserRestrictedAreaAccess = true;
    ASSERT_TRUE(extracto->IrALinea(2026, 1, 10000));
    extracto->PuntearLinea();
    EXPECT_EQ(Punteos(), (QStringList{kTicado, kLibre}));
}

// A tick changes no balance: the summary of the balances is not touched.
// The probe (a trigger of the test on SQLite, the lock the summary takes
// on the fiscal year on PostgreSQL) is seen to catch a change of amount.
TEST_F(ExtractoPunteo, ATickLeavesTheBalanceSummaryAlone)
{
    Apuntes({{"A", "D", "10"}, {"A", "H", "10"}});
    const bool pg = conn->Backend() == TkxBackend::PostgreSQL;
    if (!pg) {
        Exec(QStringLiteral("CREATE TABLE PruebaMovimientos (Cuenta VARCHAR(20))"));
        Exec(QStringLiteral("CREATE TRIGGER PruebaMovimientos INSTEAD OF INSERT ON ZEVSubcuentasSaldos_Mov BEGIN "
                            "INSERT INTO PruebaMovimientos VALUES (NEW.Cuenta); END"));
    }
    // Whether the summary's trigger ran since the last call.
    const auto tocado = [&] {
        if (pg) {
            const QStringList x = Rows(QStringLiteral("SELECT xmax::text FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = 2026"));
            Exec(QStringLiteral("UPDATE ZEVEjercicios SET Comentario = NULL WHERE Empresa = 1 AND Ejercicio = 2026"));
            return x != QStringList{"0"};
        }
        const QStringList n = Rows(QStringLiteral("SELECT COUNT(*) FROM PruebaMovimientos"));
        Exec(QStringLiteral("DELETE FROM PruebaMovimientos"));
        return n != QStringList{"0"};
    };
    tocado();
    const QStringList saldos = Rows(QStringLiteral("SELECT Cuenta, Debe, Haber, Apuntes FROM ZEVSubcuentasSaldos ORDER BY Cuenta"));
    ASSERT_EQ(saldos, (QStringList{"57200001|10|10|2"}));
    ASSERT_FALSE(tocado());
    Abrir();
    ASSERT_TRUE(extracto->IrALinea(2026, 1, 10000));
    extracto->PuntearLinea();
    EXPECT_EQ(Punteos(), (QStringList{kTicado, kLibre}));
    EXPECT_FALSE(tocado());
    extracto->PuntearHastaFecha(false, QDate(2026, 12, 31));
    EXPECT_EQ(Punteos(), (QStringList{kLibre, kLibre}));
    EXPECT_FALSE(tocado());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Debe, Haber, Apuntes FROM ZEVSubcuentasSaldos ORDER BY Cuenta")), saldos);
    // The probe catches a change the summary follows.
    Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Importe = 11 WHERE Numero = 1"));
    EXPECT_TRUE(tocado());
}

// Two programs tick lines of one account: each sees the other's ticks once
// it reads the account again, and the totals are those of the database.
TEST_F(ExtractoPunteo, TwoProgramsTickingOneAccount)
{
    Apuntes({{"A", "D", "10"}, {"B", "D", "20"}, {"C", "H", "40"}, {"D", "H", "80"}, {"E", "D", "160"}});
    Abrir();
    extracto->SetPunteo(true);
    for (int n : {1, 3}) {
        ASSERT_TRUE(extracto->IrALinea(2026, n, 10000));
        extracto->PuntearLinea();
    }
    // The other program ticks 2 and 4 and unticks 1, which this one ticked.
    std::unique_ptr<QProcess> p =
        KxStartWorkerProgram(db, QStringLiteral(KX_PUNTEO_WORKER), {QStringLiteral("puntear"), QStringLiteral("2"),
                                                                    QStringLiteral("4"), QStringLiteral("1")});
    ASSERT_TRUE(p->waitForFinished(120000));
    // Ticked: 20 debit, 40 + 80 credit; unticked: 10 + 160 debit.
    const TTotalesPunteo esperado = Totales(1, "20", 2, "120", 2, "170", 0, "0");
    EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()), Texto(esperado) + QStringLiteral("\n"))
        << p->readAllStandardError().constData();
    EXPECT_EQ(p->exitCode(), 0);
    const QStringList base = {kLibre, kTicado, kTicado, kTicado, kLibre};
    EXPECT_EQ(Punteos(), base);
    // Not read again yet: this program still shows its own view.
    EXPECT_EQ(FilasDe(extracto->Vista()), (QStringList{"2026|0001|1|12-03-2026", "2026|0002|0|<null>", "2026|0003|1|12-03-2026",
                                                      "2026|0004|0|<null>", "2026|0005|0|<null>"}));
    extracto->Cargar();
    ExpectFilasComoBD();
    extracto->CalcularTotales();
    EXPECT_EQ(Texto(extracto->Totales()), Texto(esperado));
}

// A run of the automatic reconciliation in another program, killed while
// it ticks the third of six groups: the first two stay ticked, the others
// are wholly as before; a whole run ticks them all.
TEST_F(ExtractoPunteo, AReconciliationKilledHalfWayLeavesWholeGroups)
{
    QList<TApunte> apuntes;
    static const char* const documentos[] = {"D1", "D2", "D3", "D4", "D5", "D6"};
    for (const char* d : documentos) apuntes << TApunte{d, "D", "50"} << TApunte{d, "H", "20"} << TApunte{d, "H", "30"};
    Apuntes(apuntes);
    const QString grupos = QStringLiteral("SELECT Documento, SUM(Punteo), COUNT(*) FROM ZEVAsientosLin GROUP BY Documento "
                                          "ORDER BY Documento");
    const auto start = [&](const QStringList& args) {
        return KxStartWorkerProgram(db, QStringLiteral(KX_PUNTEO_WORKER), QStringList{QStringLiteral("conciliar")} + args);
    };
    // Held before the eighth line: the second of the third group.
    std::unique_ptr<QProcess> p = start({QStringLiteral("8")});
    const QByteArray salida = KxReadWorkerLine(*p);
    // Inside its transaction: two groups committed, one line of the third.
    ASSERT_EQ(salida.toStdString(), "held 7\n") << p->readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(Rows(grupos), (QStringList{"D1|3|3", "D2|3|3", "D3|0|3", "D4|0|3", "D5|0|3", "D6|0|3"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Punteo = 1 AND FechaValor IS NULL")),
              QStringList{"0"});

    p = start({});
    KxExpectWorkerEndsWell(*p);
    EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()), QStringLiteral("done\n"));
    EXPECT_EQ(Rows(grupos), (QStringList{"D1|3|3", "D2|3|3", "D3|3|3", "D4|3|3", "D5|3|3", "D6|3|3"}));
}

} // namespace
