// The rules of typing a journal entry, driven as the entry window drives
// them (a field's text set, a post, a cancel, a delete, the keys of the
// grid), once per backend: numbering of headers and lines, the account
// typed, the sign keys, the rounding of amounts and the totals, the fiscal
// year made for a new date, the guards of journal entries and of linked
// entries, the passing to the journal and back, the invoice of a line and
// the lines of an entry model. Expected values are worked out by hand from
// the rows written here.
#include "accounting/accountingContributions.h"
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/qzAsientosEdicion.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestWorkers.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestRows.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace accounting;

// GoogleTest finds a PrintTo by argument-dependent lookup, so these overloads stay outside the
// unnamed namespace below, where that lookup would not reach them. The quotes make an empty text
// or a trailing blank visible in a failure.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.ToSqlText().toStdString(); }
// Each element gets its own brackets, so a comma inside a row cannot be taken for the end of a
// row: two rows print as [10000|43000001|D|100], [20000|70000001|H|100]. An empty list prints as
// [], the same as a list holding one empty text.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

// Every test gets a database with one company, one fiscal year and a small chart of accounts, and
// a component without its window. The tests act on the component's data sets as the grid would,
// then read the tables back with plain SQL, so that what is checked is what was stored and not
// what the component shows.
class EdicionAsientos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session and the active company's record are shared by the whole program, so both are
        // copied before the first change and put back in TearDown. Otherwise the settings below
        // would leak into whichever test runs next.
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        Session().UserLoggedIn = true;
        Session().UserRestrictedAreaAccess = true;
        Session().UserCanDelete = true;
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        // These two settings agree with the accounts inserted below, whose codes have five
        // lengths: 1, 2, 3, 4 and 8 digits. With 8 digits for a subaccount, "43.1" is filled with
        // zeros at the point and becomes 43000001.
        r.ContableNivelesPC = 5;
        r.ContableSubcuentasLong = 8;
        // Two decimals is what makes the typed 100,123 end as 100.12 in the rounding test.
        r.Decimales = 2;
        r.ContableAnaliticaActivada = false;
        // The groups whose accounts take analytic data: 70000001 belongs to group 7 and 43000001
        // to none of them. The switch above starts off, and the column test turns it on case by
        // case.
        r.ContableAnaliticaGrupos = QStringLiteral("6;7");
        // A fixed clock makes the date proposed for a new header predictable, and it also sets the
        // year from which the making of fiscal years is judged. Tests that expect 15 March 2024
        // depend on this line.
        SetCurrentDateTime(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        RegisterLibraries({&accounting::Library()});
        // The tables are made in the callback, before any row is written. The returned connection
        // is owned by the fixture, and the component below receives a bare pointer to it.
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, AccountingTables());
        });
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa 1"), QStringLiteral("B12345671"));
        // The counter holds the last number drawn, and a new year starts it at 1, so the first
        // entry a test stores through the component is number 2.
        Exec("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, ContadorAsientos) VALUES "
             "(1, 2024, 0, '2024-01-01 00:00:00', '2024-12-31 00:00:00', 1)");
        // Every subaccount comes with its parent accounts. The title "Cuenta" plus the code is the
        // text the tests later expect as the proposed concept, and two accounts under 430 leave a
        // real choice when only "43" is typed.
        for (const char* c : {"4", "40", "400", "4000", "40000001", "43", "430", "4300", "43000001", "43000002", "5", "57", "570",
                              "5700", "57000001", "7", "70", "700", "7000", "70000001"})
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '%1', 'Cuenta %1')").arg(QLatin1String(c)));
        // There is no window, so the calls the component would make on it are replaced by the
        // functions below, which record what they were asked.
        ed = std::make_unique<TpcEdicionAsientos>(nullptr, conn.get());
        ed->MostrarInfo = [this](const QString& t) { info << t; };
        // Stands in for the find window: it notes the text searched for and answers with the code
        // the test has set. An empty code counts as the user cancelling the window, hence the
        // false.
        ed->BuscarSubcuenta = [this](const QString& texto, QString& codigo) {
            buscado << texto;
            codigo = respuestaBusqueda;
            return !codigo.isEmpty();
        };
        ed->SiguienteColumna = [this] { ++tabs; };
        ed->AbrirAsiento(0, 0); // the window opens on no entry
    }
    void TearDown() override
    {
        // The component goes first because it works on the connection by a bare pointer, and it
        // must not outlive it.
        ed.reset();
        // The invoice editor is registered for the whole program, and one test registers a
        // function that refers to its own local list. Clearing it keeps a later test from calling
        // into a list that no longer exists.
        RegisterEditorFacturaLinea(nullptr);
        SetCurrentDateTime(QDateTime());
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    // Dates written as 'yyyy-MM-dd 00:00:00' become the dialect's literal.
    void Exec(const QString& sql) { KxExecWithDates(*conn, sql); }
    void Exec(const char* sql) { Exec(QString::fromUtf8(sql)); }
    // One text per row, with the fields joined by "|" and a null written as <null>. The tests
    // compare these texts directly, so the order of the selected columns matters.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    QStringList Rows(const char* sql) { return Rows(QString::fromUtf8(sql)); }
    // A stored header of 2024 and its lines ("Linea|Cuenta|Signo|Importe").
    void Asiento(int numero, const QStringList& lineas, int estado = 0, int origen = 0, const QString& documento = QString())
    {
        // Written straight to the table, past the component, so the year's counter does not move:
        // an entry stored here with number 2 collides with the next number drawn. The date is 10
        // March 2024 for every such entry, and an empty document is stored as NULL.
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha, Origen, "
                            "OrigenDocumento) VALUES (1, 2024, %1, %2, 1, 3, '2024-03-10 00:00:00', %3, %4)")
                 .arg(numero)
                 .arg(estado)
                 .arg(origen)
                 .arg(documento.isEmpty() ? QStringLiteral("NULL") : u'\'' + documento + u'\''));
        // An empty list leaves a header without lines, which the tests of the entry type and of
        // the failed insert need.
        for (const QString& l : lineas) {
            const QStringList p = l.split(u'|');
            // The amount goes into the SQL without quotes, so it has to be written as an SQL
            // number with a decimal point. The entry number is replaced first, then the four texts
            // in a single pass.
            Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) VALUES "
                                "(1, 2024, %1, %2, '%3', '%4', %5)")
                     .arg(numero)
                     .arg(p[0], p[1], p[2], p[3]));
        }
    }
    // An entry model; its lines "Linea|Descripcion|Cuenta|Signo|Importe|Condicion".
    void Modelo(int codigo, const QString& descripcion, const QStringList& lineas)
    {
        Exec(QStringLiteral("INSERT INTO ZEVModelosAsientoCab (Codigo, Descripcion) VALUES (%1, '%2')").arg(codigo).arg(descripcion));
        for (const QString& l : lineas) {
            const QStringList p = l.split(u'|');
            // An empty field becomes NULL and not an empty text. That is how a model line says
            // that it has no account of its own or no formula. Signo and Condicion go in unquoted
            // and must be given as numbers; in the tests sign 1 yields a D line and sign 2 an H
            // line.
            const auto texto = [](const QString& v) { return v.isEmpty() ? QStringLiteral("NULL") : u'\'' + v + u'\''; };
            Exec(QStringLiteral("INSERT INTO ZEVModelosAsientoLin (Codigo, Linea, Descripcion, Cuenta, Signo, Importe, Condicion) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                     .arg(codigo)
                     .arg(p[0], texto(p[1]), texto(p[2]), p[3], texto(p[4]), p[5]));
        }
    }
    QStringList LineasModelo(int numero)
    {
        // Besides the amounts this shows where a line came from: Modelo and ModeloLinea tell a
        // line typed with a model from the lines the model added, and Concepto and Documento show
        // what was carried over to them.
        return Rows(QStringLiteral("SELECT Linea, Cuenta, Signo, Importe, Modelo, ModeloLinea, Concepto, Documento FROM ZEVAsientosLin "
                                   "WHERE Empresa = 1 AND Ejercicio = 2024 AND Numero = %1 ORDER BY Linea")
                        .arg(numero));
    }
    // The tests append, edit, post and cancel on these data sets, so the component's own handlers
    // run just as they do for a user.
    TDataSet* Cab() const { return ed->Cabecera()->DataSet(); }
    TDataSet* Lin() const { return ed->Lineas()->DataSet(); }
    TField* L(const char* campo) const { return ed->Lineas()->FieldByName(QString::fromLatin1(campo)); }
    TField* C(const char* campo) const { return ed->Cabecera()->FieldByName(QString::fromLatin1(campo)); }
    // A line typed in the grid: appended, account, amount in Debe or Haber, posted.
    void Teclear(const QString& cuenta, const QString& debe, const QString& haber = QString())
    {
        // The account goes in before the amount, as in the grid, because setting an account can
        // itself bring an amount. If the header is still new, posting its first line also stores
        // the header and draws its number.
        Lin()->Append();
        L("Cuenta")->SetText(cuenta);
        if (!debe.isEmpty()) L("CALDebe")->SetText(debe);
        if (!haber.isEmpty()) L("CALHaber")->SetText(haber);
        Lin()->Post();
    }
    QStringList Lineas(int numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Cuenta, Signo, Importe FROM ZEVAsientosLin WHERE Empresa = 1 AND Ejercicio = 2024 "
                                   "AND Numero = %1 ORDER BY Linea")
                        .arg(numero));
    }
    QString Contador(int ejercicio = 2024)
    {
        // A year that does not exist gives an empty text, since value(0) of an empty list is a
        // default string.
        return Rows(QStringLiteral("SELECT ContadorAsientos FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = %1").arg(ejercicio))
            .value(0);
    }
    // The message of an exception of `work`, "" when none; the kind named
    // first ("EStop: ...", "EAbort", "error: ...").
    static QString Fallo(const std::function<void()>& work)
    {
        // The two particular kinds are caught before std::exception, so that a general handler
        // cannot take them first. Tests rely on the difference: EStop carries a message for the
        // user, while EAbort is a silent stop. Anything not derived from these types passes
        // through and fails the test.
        try {
            work();
        } catch (const EStop& e) {
            return QStringLiteral("EStop: ") + e.Message();
        } catch (const EAbort&) {
            return QStringLiteral("EAbort");
        } catch (const std::exception& e) {
            return QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        return QString();
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    // Declared before the connection and the component, so that it is destroyed after both, even
    // though TearDown has normally released them by then.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TpcEdicionAsientos> ed;
    QStringList info, buscado;
    // Empty until a test sets it, which means that the find window is cancelled by default.
    QString respuestaBusqueda;
    // Counts the moves to the next column that the component asks of the grid.
    int tabs = 0;
};

// ------------------------------------------------------------ numbering

TEST_F(EdicionAsientos, ANewHeaderIsNumberedWhenItsFirstLineIsTypedAndLinesGoByTenThousand)
{
    // Nothing is stored yet. The header stays in insert state with its proposed values until the
    // first line is posted.
    Cab()->Append();
    EXPECT_EQ(C("Tipo")->AsInteger(), 1);
    EXPECT_EQ(C("Fecha")->AsDateTime().date(), QDate(2024, 3, 15)); // today, the first header of the window
    EXPECT_EQ(C("Ejercicio")->AsInteger(), 2024);
    EXPECT_EQ(C("Mes")->AsInteger(), 3);
    // Posting this line draws the number: the counter goes from 1 to 2, the header is stored with
    // 2, and the line becomes 10000. The next line adds another 10000, which leaves room for later
    // insertions.
    Teclear(QStringLiteral("43.1"), QStringLiteral("100"));
    Teclear(QStringLiteral("70000001"), QString(), QStringLiteral("100"));
    EXPECT_EQ(C("Numero")->AsInteger(), 2); // a new year's counter starts at 1
    EXPECT_EQ(Contador(), QStringLiteral("2"));
    EXPECT_EQ(Lineas(2), (QStringList{"10000|43000001|D|100", "20000|70000001|H|100"}));
}

// The gap is split in the middle. Between 10000 and 20000 the new line is 15000; before the first
// line the lower end is 0, which gives 5000; between 10000 and 10001 there is no whole number
// left, so the insertion fails and the entry stays as it was.
TEST_F(EdicionAsientos, InsertingALineTakesTheNumberBetweenTheCurrentLineAndTheOneBefore)
{
    const QString sinHueco = QStringLiteral(
        "error: No es posible insertar una nueva línea aquí, porque no hay ningun número de línea libre entre la línea actual y la "
        "anterior.");
    struct Caso {
        QStringList lineas;
        int actual;
        QString error;
        QStringList despues;
    };
    const QList<Caso> casos = {
        {{"10000|43000001|D|1", "20000|70000001|H|1"}, 20000, QString(),
         {"10000|43000001|D|1", "15000|<null>|D|0", "20000|70000001|H|1"}},
        {{"10000|43000001|D|1", "20000|70000001|H|1"}, 10000, QString(),
         {"5000|<null>|D|0", "10000|43000001|D|1", "20000|70000001|H|1"}},
        {{"10000|43000001|D|1", "10001|70000001|H|1"}, 10001, sinHueco, {"10000|43000001|D|1", "10001|70000001|H|1"}},
    };
    // Each case works on an entry of its own, numbered 11, 12 and 13, because the rows of earlier
    // cases stay in the table for the rest of the test.
    int numero = 10;
    for (const Caso& c : casos) {
        ++numero;
        Asiento(numero, c.lineas);
        ed->AbrirAsiento(2024, numero);
        ASSERT_TRUE(Lin()->Locate(QStringLiteral("Linea"), Variant(c.actual)));
        EXPECT_EQ(Fallo([&] { ed->InsertarLinea(); }), c.error) << numero;
        // The new line is expected in the table even after this cancel: inserting stores it at
        // once, with no account, side D and amount 0. The cancel drops just the edit that may
        // still be open on it.
        if (Lin()->State() != TDataSetState::Browse) Lin()->Cancel();
        EXPECT_EQ(Lineas(numero), c.despues) << numero;
        if (c.error.isEmpty()) {
            // The new line is the second row when the current line was 20000, and the first when
            // it was 10000.
            const int nueva = c.despues.at(c.actual == 20000 ? 1 : 0).section(u'|', 0, 0).toInt();
            EXPECT_EQ(L("Linea")->AsInteger(), nueva) << numero; // the cursor on the new line
        }
    }
}

// The counter may go back only while it still holds the number this header drew. The steps share
// one database, so each one starts from the counter and the entries the previous one left.
TEST_F(EdicionAsientos, ACancelledOrFailedNewHeaderTakesNoNumber)
{
    // Cancelled before its first save.
    Cab()->Append();
    Cab()->Cancel();
    EXPECT_EQ(Contador(), QStringLiteral("1"));
    // A stored header whose insert fails (the key is taken by a row written
    // behind the component's back, numbered 2): the number drawn goes back.
    Asiento(2, {});
    // The counter stands at 1, so this header draws 2, which the row above already uses.
    Cab()->Append();
    // Any failure will do here, because the text of a duplicate key error belongs to the backend
    // and differs between them.
    EXPECT_NE(Fallo([&] { Cab()->Post(); }), QString());
    EXPECT_EQ(Contador(), QStringLiteral("1"));
    EXPECT_EQ(C("Numero")->AsInteger(), 0); // nothing kept of the failed draw
    // The failed post leaves the header in insert state, and it has to be cancelled before another
    // one can be appended.
    Cab()->Cancel();
    // "Asignar Automático" shows a number; cancelling gives it back.
    Exec("UPDATE ZEVEjercicios SET ContadorAsientos = 2 WHERE Empresa = 1 AND Ejercicio = 2024");
    // With the counter now at 2, past the entry stored by hand, the next draw is 3, and that
    // number is free.
    Cab()->Append();
    ed->AsignarNumero();
    EXPECT_EQ(C("Numero")->AsInteger(), 3);
    EXPECT_EQ(Contador(), QStringLiteral("3"));
    Cab()->Cancel();
    EXPECT_EQ(Contador(), QStringLiteral("2"));
    // ... unless a later number was drawn meanwhile.
    Cab()->Append();
    ed->AsignarNumero();
    // Plays another program that has drawn number 4 while this header shows 3. Taking the counter
    // back to 2 now would hand out 3 and 4 a second time, so the cancel must leave it at 4.
    Exec("UPDATE ZEVEjercicios SET ContadorAsientos = 4 WHERE Empresa = 1 AND Ejercicio = 2024");
    Cab()->Cancel();
    EXPECT_EQ(Contador(), QStringLiteral("4"));
    // A shown number that is stored stays drawn.
    Cab()->Append();
    ed->AsignarNumero();
    // The header is stored with the number already shown. The counter stays at 5, which proves
    // that posting does not draw a second one.
    Cab()->Post();
    EXPECT_EQ(Rows("SELECT Numero FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 5"), QStringList{"5"});
    EXPECT_EQ(Contador(), QStringLiteral("5"));
}

// In the Numero field a typed number means "go to that entry" and does not renumber the current
// one. The edit that was open is abandoned on the way.
TEST_F(EdicionAsientos, ANumberTypedOverAnEntryMovesToItOrWarns)
{
    Asiento(5, {"10000|43000001|D|10", "20000|70000001|H|10"});
    Asiento(6, {"10000|43000001|D|20", "20000|70000001|H|20"});
    // Catches the messages and questions the component raises and answers them from a list, so
    // that no dialog opens. It has to exist before the step that may ask.
    TkxScriptedQuestions preguntas;
    ed->AbrirAsiento(2024, 5);
    Cab()->Edit();
    C("Numero")->SetText(QStringLiteral("6"));
    // The move ends the edit. The total of 20 below belongs to entry 6, so the totals were worked
    // out again after moving, where entry 5 would give 10.
    EXPECT_EQ(Cab()->State(), TDataSetState::Browse);
    EXPECT_EQ(C("Numero")->AsInteger(), 6);
    EXPECT_EQ(ed->Variable(QStringLiteral("TotalDebe")), Money::FromInt(20));
    Cab()->Edit();
    C("Numero")->SetText(QStringLiteral("77"));
    // One message for 77 and none for 6, since the count covers both moves. After the warning the
    // entry shown is still 6.
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message, QStringLiteral("Numero Inexistente: 77"));
    EXPECT_EQ(C("Numero")->AsInteger(), 6);
}

// ------------------------------------------------------------ the account and the amounts

TEST_F(EdicionAsientos, TheAccountTypedIsExpandedFoundOrRepeated)
{
    struct Caso {
        QString texto;
        QString respuesta; // of the find window
        QString cuenta;
        QStringList buscado;
    };
    // The order of the rows matters, because "." repeats the account accepted just before it,
    // including one chosen in the find window. A code with a point is completed without searching;
    // other texts go to the find window with the blanks at their ends removed.
    const QList<Caso> casos = {
        {QStringLiteral("43.1"), QString(), QStringLiteral("43000001"), {}},
        {QStringLiteral("43"), QStringLiteral("43000002"), QStringLiteral("43000002"), {QStringLiteral("43")}},
        {QStringLiteral("."), QString(), QStringLiteral("43000002"), {}}, // the last account
        {QStringLiteral(" Cuenta 7 "), QStringLiteral("70000001"), QStringLiteral("70000001"), {QStringLiteral("Cuenta 7")}},
        {QStringLiteral("."), QString(), QStringLiteral("70000001"), {}},
    };
    Cab()->Append();
    Lin()->Append();
    for (const Caso& c : casos) {
        buscado.clear();
        respuestaBusqueda = c.respuesta;
        L("Cuenta")->SetText(c.texto);
        EXPECT_EQ(L("Cuenta")->AsString(), c.cuenta) << c.texto.toStdString();
        EXPECT_EQ(buscado, c.buscado) << c.texto.toStdString();
    }
    // The find window cancelled leaves the account.
    respuestaBusqueda.clear();
    // The stop is silent, as the user cancelled on purpose, and the field keeps the account it
    // had.
    EXPECT_EQ(Fallo([&] { L("Cuenta")->SetText(QStringLiteral("57")); }), QStringLiteral("EAbort"));
    EXPECT_EQ(L("Cuenta")->AsString(), QStringLiteral("70000001"));
}

TEST_F(EdicionAsientos, CInTheSignColumnBalancesTheEntryAndMovesToANewLine)
{
    Cab()->Append();
    Teclear(QStringLiteral("43000001"), QStringLiteral("100"));
    Teclear(QStringLiteral("70000001"), QString(), QStringLiteral("60"));
    Lin()->Append();
    L("Cuenta")->SetText(QStringLiteral("57000001"));
    // The entry has 100 in debit and 60 in credit, so the key writes the missing 40 on the H side,
    // posts the line and opens the next one. The letter is accepted in lower case too.
    EXPECT_TRUE(ed->TeclaSigno(u'c'));
    const int numero = C("Numero")->AsInteger();
    EXPECT_EQ(Lineas(numero), (QStringList{"10000|43000001|D|100", "20000|70000001|H|60", "30000|57000001|H|40"})) << KxRowsText(Lineas(numero));
    EXPECT_EQ(Lin()->State(), TDataSetState::Insert); // a new line at the end
    EXPECT_EQ(L("Linea")->AsInteger(), 40000);
    EXPECT_EQ(ed->Variable(QStringLiteral("Diferencia")), Money());
    // D and H set the side and move on; another key is the grid's.
    Lin()->Cancel();
    Lin()->First();
    // The first line was a debit, so this shows the side really changing. The count of 1 below
    // also shows that the earlier C key asked for no move to the next column.
    EXPECT_TRUE(ed->TeclaSigno(u'H'));
    EXPECT_EQ(L("Signo")->AsString(), QStringLiteral("H"));
    EXPECT_EQ(tabs, 1);
    EXPECT_FALSE(ed->TeclaSigno(u'x'));
}

TEST_F(EdicionAsientos, AnAmountIsRoundedToTheCompanyDecimalsAndTheTotalsFollowTheTyping)
{
    Cab()->Append();
    Teclear(QStringLiteral("43000001"), QStringLiteral("50"));
    Lin()->Append();
    L("Cuenta")->SetText(QStringLiteral("43000002"));
    L("CALDebe")->SetText(QStringLiteral("100,123")); // typed with the decimal comma
    // FromUnits counts ten-thousandths, so 1001200 is 100.12: the third decimal of 100,123 is
    // gone.
    EXPECT_EQ(L("Importe")->AsCurrency(), Money::FromUnits(1001200));
    // The line is not posted yet, but the totals include it: 50 stored plus 100.12 being typed
    // gives 150.12. There is no credit, so the difference is the same figure.
    EXPECT_EQ(ed->Variable(QStringLiteral("TotalDebe")), Money::FromUnits(1501200));
    EXPECT_EQ(ed->Variable(QStringLiteral("Diferencia")), Money::FromUnits(1501200));
    // Typed again on the other side: the line moves to the credit.
    L("CALHaber")->SetText(QStringLiteral("30"));
    EXPECT_EQ(L("Signo")->AsString(), QStringLiteral("H"));
    EXPECT_EQ(L("CALDebe")->Text(), QString());
    // The 100.12 leaves the debit completely when the amount moves to the other side. A line has
    // one amount and one sign, and the two columns are views of them.
    EXPECT_EQ(ed->Variable(QStringLiteral("TotalDebe")), Money::FromInt(50));
    EXPECT_EQ(ed->Variable(QStringLiteral("TotalHaber")), Money::FromInt(30));
    // Cancelled: the totals of the stored lines come back.
    Lin()->Cancel();
    EXPECT_EQ(ed->Variable(QStringLiteral("TotalDebe")), Money::FromInt(50));
    EXPECT_EQ(ed->Variable(QStringLiteral("TotalHaber")), Money());
}

TEST_F(EdicionAsientos, EnterOnAnEmptyAccountCellRepeatsTheLastAccountAndAmount)
{
    Cab()->Append();
    Teclear(QStringLiteral("43.1"), QStringLiteral("75"));
    Lin()->Append();
    // The argument is the text of the cell, and blanks alone count as empty. The amount comes
    // along with the account, so 75 is proposed again.
    ed->IntroEnCuenta(QStringLiteral("  "));
    EXPECT_EQ(L("Cuenta")->AsString(), QStringLiteral("43000001"));
    EXPECT_EQ(L("Importe")->AsCurrency(), Money::FromInt(75));
    // A typed cell is the grid's own.
    L("Cuenta")->SetText(QStringLiteral("70000001"));
    // With text in the cell the key changes nothing here; the account set just above stays.
    ed->IntroEnCuenta(QStringLiteral("70000001"));
    EXPECT_EQ(L("Cuenta")->AsString(), QStringLiteral("70000001"));
}

// The column being left must be reported before the one being entered, because the component
// compares the two positions: moving from 3 to 5 goes right and may skip, moving from 5 to 4 goes
// left and does not. True means that the grid should pass over the column.
TEST_F(EdicionAsientos, EnteringAColumnToTheRightSkipsWhatTheLineDoesNotUse)
{
    Asiento(12, {"10000|43000001|D|10", "20000|70000001|H|10"});
    ed->AbrirAsiento(2024, 12);
    struct Caso {
        int linea;
        int salida, entrada;
        QString campo;
        bool analitica;
        bool salta;
    };
    const QList<Caso> casos = {
        {10000, 3, 5, QStringLiteral("CALHaber"), false, true},  // a debit line skips Haber
        {10000, 3, 4, QStringLiteral("CALDebe"), false, false},
        {20000, 3, 4, QStringLiteral("CALDebe"), false, true},   // a credit line skips Debe
        {20000, 5, 4, QStringLiteral("CALDebe"), false, false},  // moving left: nothing skipped
        {10000, 1, 2, QStringLiteral("Signo"), false, true},     // a sign already there
        {10000, 6, 7, QStringLiteral("FacturaNumero"), false, true},
        {10000, 1, 2, QStringLiteral("Centro"), false, true},    // analytics off
        {20000, 1, 2, QStringLiteral("Centro"), true, false},    // 7: an analytic account
        {10000, 1, 2, QStringLiteral("Centro"), true, true},     // 4: not analytic
        {10000, 1, 2, QStringLiteral("Concepto"), false, false},
    };
    for (const Caso& c : casos) {
        // The setting is changed after the component was made and still counts, so it is read at
        // each move. TearDown puts the company's record back.
        masters::RegistroEmpresaActiva().ContableAnaliticaActivada = c.analitica;
        ASSERT_TRUE(Lin()->Locate(QStringLiteral("Linea"), Variant(c.linea)));
        ed->ColumnaSaliendo(c.salida);
        EXPECT_EQ(ed->ColumnaEntrando(c.entrada, c.campo), c.salta) << c.campo.toStdString() << ' ' << c.linea;
    }
}

// The cases run on one entry, and each starts from what the previous one stored. Type 0 goes to
// the first day of the year with period 0 and type 2 to the last day with period 13, both outside
// the calendar months. Going back to type 1 keeps 31 December, so its period is 12.
TEST_F(EdicionAsientos, TheTypeOfAnEntryMovesItsDateAndPeriodAfterTheQuestion)
{
    Asiento(13, {});
    ed->AbrirAsiento(2024, 13);
    struct Caso {
        int tipo;
        int respuesta; // to "¿Confirma el cambio de Tipo de Asiento?"
        int tipoFinal;
        QDate fecha;
        int mes;
    };
    const QList<Caso> casos = {
        {0, mrYes, 0, QDate(2024, 1, 1), 0},
        {2, mrYes, 2, QDate(2024, 12, 31), 13},
        {1, mrNo, 2, QDate(2024, 12, 31), 13},
        {1, mrYes, 1, QDate(2024, 12, 31), 12},
    };
    for (const Caso& c : casos) {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {c.respuesta};
        Cab()->Edit();
        // A refused question stops the assignment with a silent abort, and type, date and period
        // all stay as they were.
        EXPECT_EQ(Fallo([&] { C("Tipo")->SetAsInteger(c.tipo); }), c.respuesta == mrYes ? QString() : QStringLiteral("EAbort"));
        EXPECT_EQ(C("Tipo")->AsInteger(), c.tipoFinal) << c.tipo;
        EXPECT_EQ(C("Fecha")->AsDateTime().date(), c.fecha) << c.tipo;
        EXPECT_EQ(C("Mes")->AsInteger(), c.mes) << c.tipo;
        // Posting ends the edit, so that the next case can open its own and begins from stored
        // values.
        Cab()->Post();
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Message, QStringLiteral("¿Confirma el cambio de Tipo de Asiento?"));
    }
}

// Lines are stored under their fiscal year, so a header that has lines cannot move to another one.
// A new header without lines can, as the test of the next year shows.
TEST_F(EdicionAsientos, ADateOfAnotherYearIsRefusedOnAnEntryWithLines)
{
    Asiento(14, {"10000|43000001|D|10", "20000|70000001|H|10"});
    ed->AbrirAsiento(2024, 14);
    Cab()->Edit();
    const QString fallo = Fallo([&] { C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 2, 1), QTime(0, 0))); });
    // The check covers just the start of the message, which goes on after this text.
    EXPECT_TRUE(fallo.startsWith(QStringLiteral("EStop: No es posible cambiar la fecha de un asiento con líneas"))) << fallo.toStdString();
    EXPECT_EQ(C("Ejercicio")->AsInteger(), 2024);
    // Within its year the date moves and the period follows.
    C("Fecha")->SetAsDateTime(QDateTime(QDate(2024, 7, 20), QTime(0, 0)));
    EXPECT_EQ(C("Mes")->AsInteger(), 7);
    Cab()->Post();
    // The next new header starts on the date last set.
    Cab()->Append();
    // The date proposed is the last one the user set, 20 July, and no longer the 15 March of the
    // clock, which serves the first header of a window.
    EXPECT_EQ(C("Fecha")->AsDateTime().date(), QDate(2024, 7, 20));
    Cab()->Cancel();
}

// ------------------------------------------------------------ entry models

TEST_F(EdicionAsientos, AModelOnTheLastLineAppendsItsOtherLinesWithTheirFormulas)
{
    Modelo(1, QStringLiteral("Venta"),
           {"1|Cliente|430|1||0", "2|Retencion|57000001|2|AstHaber|1", "3|Base|70000001|2|AstDebe / 1,21|0",
            "4|Cuota|57000001|2|AstDebe - AstHaber|0"});
    Cab()->Append();
    Lin()->Append();
    // The model's first line names the group 430, but the account typed here stays, because it
    // already belongs to that group.
    L("Cuenta")->SetText(QStringLiteral("43.1"));
    L("Concepto")->SetText(QStringLiteral("Factura 7"));
    L("Documento")->SetText(QStringLiteral("F7"));
    L("CALDebe")->SetText(QStringLiteral("121"));
    L("Modelo")->SetAsInteger(1);
    // Choosing a model on a line with an account of group 430 ties it to the model's first line.
    // The remaining lines wait until this one is posted.
    EXPECT_EQ(L("ModeloLinea")->AsInteger(), 1);
    EXPECT_EQ(ed->Variables()->FieldByName(QStringLiteral("Modelo"))->AsString(), QStringLiteral("Venta: Cliente"));
    Lin()->Post();
    // 121 / 1.21 = 100 and 121 - 100 = 21; the withholding of 0 makes no line.
    EXPECT_EQ(LineasModelo(C("Numero")->AsInteger()),
              (QStringList{"10000|43000001|D|121|1|1|Factura 7|F7", "20000|70000001|H|100|<null>|3|Factura 7|F7",
                           "30000|57000001|H|21|<null>|4|Factura 7|F7"}))
        << KxRowsText(LineasModelo(C("Numero")->AsInteger()));
    EXPECT_EQ(ed->Variable(QStringLiteral("Diferencia")), Money());
    EXPECT_FALSE(ed->Generando());
}

TEST_F(EdicionAsientos, AFormulaThatCannotBeWorkedOutStopsTheModelAtItsLine)
{
    Modelo(2, QStringLiteral("Cobro"), {"1|Cliente||1||0", "2|Caja|57000001|2|40|0", "3|Resto|70000001|2|AstDebe +* 2|0",
                                         "4|Otra|70000001|2|5|0"});
    Cab()->Append();
    Lin()->Append();
    L("Cuenta")->SetText(QStringLiteral("43.1"));
    L("CALDebe")->SetText(QStringLiteral("100"));
    L("Modelo")->SetAsInteger(2);
    const QString fallo = Fallo([&] { Lin()->Post(); });
    EXPECT_TRUE(fallo.startsWith(QStringLiteral("EStop: "))) << fallo.toStdString();
    // The message has to name the line with its description, the model, the formula and the
    // position of the error, so that the user can find what to correct.
    for (const QString& parte : {QStringLiteral("línea 3 (Resto)"), QStringLiteral("modelo de asiento 2"),
                                 QStringLiteral("\"AstDebe +* 2\""), QStringLiteral("Posición: ")})
        EXPECT_TRUE(fallo.contains(parte)) << fallo.toStdString() << " / " << parte.toStdString();
    const int numero = C("Numero")->AsInteger();
    EXPECT_EQ(LineasModelo(numero), (QStringList{"10000|43000001|D|100|2|1|Cuenta 43000001|<null>", "20000|57000001|H|40|<null>|2|Cuenta 43000001|<null>"}))
        << KxRowsText(LineasModelo(numero));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM ZEVAsientosCab WHERE Numero = %1").arg(numero)), QStringList{"0"});
    // The mark of a model being worked must also come down after a failure, and the lines must be
    // back in browse state, so that typing can go on.
    EXPECT_FALSE(ed->Generando());
    EXPECT_EQ(Lin()->State(), TDataSetState::Browse);
}

TEST_F(EdicionAsientos, AModelLineOfAGroupTakesTheLastAccountOfThatGroup)
{
    Modelo(3, QStringLiteral("Grupo"), {"1|Cliente|430|1||0"});
    struct Caso {
        QString anterior;
        QString cuenta;
        Money importe;
    };
    // The group is compared with the start of the last account. 43000001 begins with 430, so it is
    // repeated along with its 55. 40000001 does not, so the line takes 430 itself and no amount.
    const QList<Caso> casos = {
        {QStringLiteral("43000001"), QStringLiteral("43000001"), Money::FromInt(55)},
        {QStringLiteral("40000001"), QStringLiteral("430"), Money()}, // the group itself, unchecked
    };
    for (const Caso& c : casos) {
        // A new entry for each case, whose first line sets the last account. The model line is
        // cancelled afterwards so that it does not reach the next case.
        Cab()->Append();
        Teclear(c.anterior, QStringLiteral("55"));
        Lin()->Append();
        EXPECT_EQ(Fallo([&] { L("Modelo")->SetAsInteger(3); }), QString()) << c.anterior.toStdString();
        EXPECT_EQ(L("Cuenta")->AsString(), c.cuenta) << c.anterior.toStdString();
        EXPECT_EQ(L("Importe")->AsCurrency(), c.importe) << c.anterior.toStdString();
        EXPECT_EQ(L("Signo")->AsString(), QStringLiteral("D"));
        Lin()->Cancel();
    }
}

TEST_F(EdicionAsientos, AnEmptyFormulaAsksForTheAmountWithADecimalComma)
{
    Modelo(4, QStringLiteral("Libre"), {"1|Cliente||1||0", "2|Importe venta|70000001|2||0"});
    QStringList pedido;
    // Answers as the input box would: true accepts the text. The list is a local of this test, so
    // the function must not be called after the test body ends.
    ed->PedirTexto = [&](const QString& titulo, const QString& prompt, QString& valor) {
        pedido << titulo << prompt;
        valor = QStringLiteral("12,50");
        return true;
    };
    Cab()->Append();
    Lin()->Append();
    L("Cuenta")->SetText(QStringLiteral("43.1"));
    L("CALDebe")->SetText(QStringLiteral("12,5"));
    L("Modelo")->SetAsInteger(4);
    // The second model line has no formula, so posting asks for its amount, with the line's
    // description as the prompt. "12,50" is read with the decimal comma and stored as 12.5, which
    // balances the 12,5 typed in the first line.
    Lin()->Post();
    EXPECT_EQ(pedido, (QStringList{QStringLiteral("Introducir Importe"), QStringLiteral("Importe venta")}));
    EXPECT_EQ(Lineas(C("Numero")->AsInteger()), (QStringList{"10000|43000001|D|12.5", "20000|70000001|H|12.5"}));
}

TEST_F(EdicionAsientos, TheFormulaOfTheModelLineGivesTheAmountWhenTheAccountChanges)
{
    Modelo(5, QStringLiteral("Fijo"), {"1|Cuota fija||1|10,5 * 2|0"});
    TkxScriptedQuestions preguntas;
    Cab()->Append();
    Lin()->Append();
    // Here the model comes before the account, the reverse of the other tests. The amount is then
    // worked out when the account arrives: 10,5 * 2 = 21.
    L("Modelo")->SetAsInteger(5);
    L("Cuenta")->SetText(QStringLiteral("43.1"));
    EXPECT_EQ(L("Importe")->AsCurrency(), Money::FromInt(21));
    // No question may appear when the formula fills in an amount on a line that had none.
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    Lin()->Cancel();
}

TEST_F(EdicionAsientos, DeletingALineOfABillLeavesTheBillPendingWhenTheUserAgrees)
{
    // Both bills start as cancelled. They differ in the remittance: 21 has none, while 22 belongs
    // to remittance 5, which forbids deleting its line.
    Exec("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Documento, Cancelado, Estado, Remesa) VALUES "
         "(1, 21, 0, '43000001', 'F-21', 1, 3, NULL), (1, 22, 0, '43000001', 'F-22', 1, 3, 5)");
    Asiento(15, {"10000|43000001|H|50", "20000|57000001|D|80", "30000|43000001|H|30"});
    Exec("UPDATE ZEVAsientosLin SET Efecto = 21 WHERE Numero = 15 AND Linea = 10000");
    Exec("UPDATE ZEVAsientosLin SET Efecto = 22 WHERE Numero = 15 AND Linea = 30000");
    ed->AbrirAsiento(2024, 15);
    const QString pregunta = QStringLiteral("¿Confirma que desea dejar como pendiente el efecto relacionado con este apunte?");
    struct Caso {
        int linea;
        int respuesta;
        QString fallo;
        QStringList preguntas;
        QStringList lineas; // of the entry afterwards
        QStringList efectos; // Numero|Cancelado
    };
    const QList<Caso> casos = {
        {10000, mrNo, QStringLiteral("EAbort"), {pregunta}, {"10000", "20000", "30000"}, {"21|1", "22|1"}},
        {30000, mrYes, QStringLiteral("EStop: No es posible borrar este apunte porque esa relacionado con la Remesa: 5"), {},
         {"10000", "20000", "30000"}, {"21|1", "22|1"}},
        {10000, mrYes, QString(), {pregunta}, {"20000", "30000"}, {"21|0", "22|1"}},
    };
    for (const Caso& c : casos) {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {c.respuesta};
        ASSERT_TRUE(Lin()->Locate(QStringLiteral("Linea"), Variant(c.linea)));
        // When the user agrees, the line goes and its bill returns to pending, Cancelado from 1 to
        // 0. A refusal or a stop must leave both the line and the bill untouched.
        EXPECT_EQ(Fallo([&] { Lin()->Delete(); }), c.fallo) << c.linea;
        QStringList hechas;
        for (const auto& a : preguntas.Asked) hechas << a.Message;
        EXPECT_EQ(hechas, c.preguntas) << c.linea;
        EXPECT_EQ(Rows("SELECT Linea FROM ZEVAsientosLin WHERE Numero = 15 ORDER BY Linea"), c.lineas) << c.linea;
        EXPECT_EQ(Rows("SELECT Numero, Cancelado FROM Efectos WHERE Empresa = 1 ORDER BY Numero"), c.efectos) << c.linea;
    }
    // The totals follow the lines left: 80 debit, 30 credit.
    EXPECT_EQ(ed->Variable(QStringLiteral("TotalDebe")), Money::FromInt(80));
    // The credit was 50 + 30, and the deleted line carried the 50.
    EXPECT_EQ(ed->Variable(QStringLiteral("TotalHaber")), Money::FromInt(30));
}

// A concept is carried on while debit and credit differ, since the next lines then belong to the
// same operation. Once they match, the next account starts with its own title.
TEST_F(EdicionAsientos, TheConceptFollowsTheLastOneTypedWhileTheEntryDoesNotBalance)
{
    Cab()->Append();
    struct Paso {
        QString antes;     // concept typed before the account ("" none)
        QString cuenta;
        QString concepto;  // proposed when the account is typed
        QString tecleado;  // typed over it ("" none)
        QString debe, haber;
    };
    // After the first step the entry is 100 in debit and nothing in credit, so "Factura 9" is
    // proposed again in place of the title of 70000001. The second step makes it 100 against 100.
    // The zeros typed in the last two steps keep that balance, so neither of them opens a new
    // operation.
    const QList<Paso> pasos = {
        {QString(), QStringLiteral("43.1"), QStringLiteral("Cuenta 43000001"), QStringLiteral("Factura 9"), QStringLiteral("100"), QString()},
        {QString(), QStringLiteral("70000001"), QStringLiteral("Factura 9"), QString(), QString(), QStringLiteral("100")},
        // Balanced: another account takes its own name, whatever was typed.
        {QStringLiteral("Nota"), QStringLiteral("57000001"), QStringLiteral("Cuenta 57000001"), QString(), QStringLiteral("0"), QString()},
        // Still balanced, the same account again: the concept typed was forgotten.
        {QString(), QStringLiteral("."), QStringLiteral("Cuenta 57000001"), QString(), QStringLiteral("0"), QString()},
    };
    for (const Paso& p : pasos) {
        Lin()->Append();
        if (!p.antes.isEmpty()) L("Concepto")->SetText(p.antes);
        L("Cuenta")->SetText(p.cuenta);
        EXPECT_EQ(L("Concepto")->AsString(), p.concepto) << p.cuenta.toStdString();
        if (!p.tecleado.isEmpty()) L("Concepto")->SetText(p.tecleado);
        if (!p.debe.isEmpty()) L("CALDebe")->SetText(p.debe);
        if (!p.haber.isEmpty()) L("CALHaber")->SetText(p.haber);
        Lin()->Post();
    }
}

TEST_F(EdicionAsientos, AChangedTickedLineLosesItsTickAndALineWithoutInvoiceSaysSo)
{
    Asiento(16, {"10000|43000001|D|10", "20000|70000001|H|10"});
    Exec("UPDATE ZEVAsientosLin SET Punteo = 1, FechaValor = '2024-03-11 00:00:00' WHERE Numero = 16 AND Linea = 10000");
    ed->AbrirAsiento(2024, 16);
    Lin()->Edit();
    // Two changes before one post: the amount goes from 10 to 12, then the side from D to H. The
    // tick and its value date are both cleared, because they vouched for the line as it was.
    L("CALDebe")->SetText(QStringLiteral("12"));
    L("CALHaber")->SetText(QStringLiteral("12"));
    Lin()->Post();
    // The entry no longer balances, with 22 in credit and no debit, and the post still succeeds.
    // Balance is asked for when an entry passes to the journal, not on each line.
    EXPECT_EQ(Rows("SELECT Linea, Signo, Importe, Punteo, FechaValor FROM ZEVAsientosLin WHERE Numero = 16 ORDER BY Linea"),
              (QStringList{"10000|H|12|0|<null>", "20000|H|10|0|<null>"}));
    TkxScriptedQuestions preguntas;
    ed->VerRegistroFactura();
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message, QStringLiteral("Esta línea no tiene ninguna factura vinculada"));
    EXPECT_EQ(preguntas.Asked[0].Kind, TMsgDlgType::mtInformation);
}

// ------------------------------------------------------------ years, guards, journal

TEST_F(EdicionAsientos, ADateOfTheNextYearMakesThatYearAndOneYearFurtherIsRefused)
{
    Cab()->Append();
    // The year 2025 does not exist yet. Setting the date makes it, open and running from 1 January
    // to 31 December.
    C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    EXPECT_EQ(C("Ejercicio")->AsInteger(), 2025);
    EXPECT_EQ(Rows("SELECT Ejercicio, Estado, FechaApertura, FechaCierre FROM ZEVEjercicios WHERE Empresa = 1 ORDER BY Ejercicio"),
              (QStringList{"2024|0|01-01-2024|31-12-2024", "2025|0|01-01-2025|31-12-2025"}));
    // 2026 directly follows the year just made and is refused all the same, so following a stored
    // year is not enough. The clock of the test stands in 2024. The header keeps its previous
    // date, and no row is added for 2026.
    const QString fallo = Fallo([&] { C("Fecha")->SetAsDateTime(QDateTime(QDate(2026, 2, 1), QTime(0, 0))); });
    EXPECT_TRUE(fallo.startsWith(QStringLiteral("EStop: No existe ningun ejercicio para la fecha "))) << fallo.toStdString();
    EXPECT_EQ(C("Fecha")->AsDateTime().date(), QDate(2025, 6, 1));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVEjercicios WHERE Empresa = 1"), QStringList{"2"});
}

// The origin decides. An entry with origin 2 comes from a purchase invoice and is refused with the
// document's name in the message; one with origin 3 has a document as well and can still be
// deleted.
TEST_F(EdicionAsientos, AnEntryOfAnInvoiceIsNotDeletedAnotherGoesWithItsLines)
{
    Asiento(7, {"10000|40000001|H|10", "20000|70000001|D|10"}, 0, 2, QStringLiteral("F-33"));
    Asiento(8, {"10000|43000001|D|10", "20000|57000001|H|10"}, 0, 3, QStringLiteral("E-1"));
    ed->AbrirAsiento(2024, 7);
    EXPECT_EQ(Fallo([&] { Cab()->Delete(); }),
              QStringLiteral("EStop: No es posible borrar este asiento porque esta vinculado con: Factura Compras: F-33"));
    EXPECT_EQ(Lineas(7).size(), 2);
    ed->AbrirAsiento(2024, 8);
    Cab()->Delete();
    EXPECT_EQ(Rows("SELECT Numero FROM ZEVAsientosCab WHERE Empresa = 1 ORDER BY Numero"), QStringList{"7"});
    // Deleting the header has to take its lines along, or they would stay in the table under a
    // number without an entry.
    EXPECT_EQ(Lineas(8), QStringList());
}

TEST_F(EdicionAsientos, AJournalEntryRefusesChangesAndAnUnbalancedOneStaysADraft)
{
    Asiento(9, {"10000|43000001|D|100", "20000|70000001|H|60"});
    ed->AbrirAsiento(2024, 9);
    // 100 against 60 does not balance, so the pass is stopped before Estado changes. Estado is 0
    // for a draft and 1 for an entry in the journal.
    EXPECT_EQ(Fallo([&] { ed->PasarAlDiario(true); }), QStringLiteral("EStop: Asiento Descuadrado"));
    EXPECT_EQ(Rows("SELECT Estado FROM ZEVAsientosCab WHERE Numero = 9"), QStringList{"0"});

    Asiento(10, {"10000|43000001|D|100", "20000|70000001|H|100"});
    ed->AbrirAsiento(2024, 10);
    EXPECT_TRUE(ed->PasarAlDiario(true));
    EXPECT_EQ(Rows("SELECT Estado FROM ZEVAsientosCab WHERE Numero = 10"), QStringList{"1"});
    // Header and lines refuse changes, with the information bar.
    for (const auto& cambio : std::initializer_list<std::function<void()>>{[&] { Cab()->Edit(); }, [&] { Lin()->Edit(); },
                                                                             [&] { Lin()->Append(); }}) {
        // Emptied for each change, so that the comparison below proves exactly one notice per
        // attempt.
        info.clear();
        EXPECT_EQ(Fallo(cambio), QStringLiteral("EAbort"));
        EXPECT_EQ(info, QStringList{QStringLiteral("ASIENTO EN EL DIARIO. Si desea modificarlo debera pasarlo al \"Borrador\"")});
        // Brings the lines back to browse state if the refused change left them otherwise, so that
        // the next attempt starts clean.
        if (Lin()->State() != TDataSetState::Browse) Lin()->Cancel();
    }
    QString pregunta;
    // The guard also acts when the text of the delete question is asked for, so the user is not
    // asked to confirm a deletion that would be refused.
    EXPECT_EQ(Fallo([&] { ed->GetPreguntaBorrado(Lin(), pregunta); }), QStringLiteral("EAbort"));
    // The edit box of Numero may move to another entry.
    ed->FocoEnNumero = [] { return true; };
    // Typing a number in that box needs the header in edit state even for a journal entry, because
    // it is the way to move to another one. The guard lets this edit through while the box has the
    // focus.
    EXPECT_EQ(Fallo([&] { Cab()->Edit(); }), QString());
    Cab()->Cancel();
}

TEST_F(EdicionAsientos, OnlyAUserWithTheRestrictedAreaRightTakesAnEntryBackToTheDraft)
{
    // Stored directly with Estado 1, as an entry already in the journal.
    Asiento(11, {"10000|43000001|D|100", "20000|70000001|H|100"}, 1);
    ed->AbrirAsiento(2024, 11);
    TkxScriptedQuestions preguntas;
    Session().UserRestrictedAreaAccess = false;
    EXPECT_EQ(Fallo([&] { ed->PasarAlBorrador(); }), QStringLiteral("EStop: No tiene permiso para realizar esta acción"));
    // The right is checked before asking, so a user without it sees the refusal and no question.
    EXPECT_TRUE(preguntas.Asked.isEmpty());
    EXPECT_EQ(Rows("SELECT Estado FROM ZEVAsientosCab WHERE Numero = 11"), QStringList{"1"});
    Session().UserRestrictedAreaAccess = true;
    // No answers were listed, and the question still counts as accepted, as the true returned here
    // shows.
    EXPECT_TRUE(ed->PasarAlBorrador());
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message, QStringLiteral("¿Confirmar pasar el asiento al Borrador?"));
    EXPECT_EQ(Rows("SELECT Estado FROM ZEVAsientosCab WHERE Numero = 11"), QStringList{"0"});
}

// ------------------------------------------------------------ invoices

TEST_F(EdicionAsientos, AReceivedInvoiceLineGetsItsAmountPositiveOnTheCreditSide)
{
    QList<TFacturaLineaAsiento> llamadas;
    // Plays the invoice window: it keeps a copy of what it received and hands back a register
    // number through the reference. The component stores that number in the line.
    RegisterEditorFacturaLinea([&](TFacturaLineaAsiento& f) {
        llamadas << f;
        f.FacturaNumero = 5; // the register number of the invoice saved
    });
    Cab()->Append();
    Lin()->Append();
    L("Cuenta")->SetText(QStringLiteral("40000001"));
    L("Documento")->SetText(QStringLiteral("FR-1"));
    L("CALHaber")->SetText(QStringLiteral("121"));
    // Book 1 is the one of received invoices, so the editor is expected to get Emitida as false.
    // Setting it is what makes the post open the invoice.
    L("FacturaLibro")->SetAsInteger(1);
    Lin()->Post();
    Lin()->Edit();
    // The same 121 moved to the debit side. For a received invoice the credit is the normal side,
    // so the first call gets 121 and this one -121.
    L("CALDebe")->SetText(QStringLiteral("121"));
    Lin()->Post();
    ASSERT_EQ(llamadas.size(), 2);
    EXPECT_FALSE(llamadas[0].Emitida);
    EXPECT_EQ(llamadas[0].Importe, Money::FromInt(121));
    EXPECT_EQ(llamadas[1].Importe, Money::FromInt(-121));
    EXPECT_EQ(llamadas[0].Cuenta, QStringLiteral("40000001"));
    EXPECT_EQ(llamadas[0].Documento, QStringLiteral("FR-1"));
    EXPECT_EQ(llamadas[0].Fecha, QDate(2024, 3, 15));
    // The second call carries the number given back by the first, so the editor opens the invoice
    // already registered and does not make another.
    EXPECT_EQ(llamadas[1].FacturaNumero, 5);
    EXPECT_EQ(Rows(QStringLiteral("SELECT FacturaLibro, FacturaNumero FROM ZEVAsientosLin WHERE Numero = %1")
                       .arg(C("Numero")->AsInteger())),
              QStringList{"1|5"});
}

// ------------------------------------------------------------ two programs at once

TEST_F(EdicionAsientos, TwoProgramsTypingEntriesInOneYearTakeEveryNumberOnce)
{
    // Has to be a multiple of 5, because four of every five entries are stored and the count below
    // is worked out with whole numbers: 2 * 300 * 4 / 5 = 480.
    constexpr int kCada = 300;
    std::vector<std::unique_ptr<QProcess>> programas;
    // Both programs are started before either is waited for. Waiting inside this loop would run
    // them one after the other, and they would not compete for the counter.
    for (int p = 1; p <= 2; ++p)
        programas.push_back(
            KxStartWorkerProgram(db, QStringLiteral(KX_ASIENTO_EDICION_WORKER), {QString::number(p), QString::number(kCada)}));
    for (auto& p : programas) {
        // -1 waits without a time limit. The error output is read afterwards so that a worker's
        // failure can be seen in this test's report.
        EXPECT_TRUE(p->waitForFinished(-1));
        const QByteArray err = p->readAllStandardError();
        EXPECT_EQ(p->exitCode(), 0) << err.constData();
    }
    // Four entries of five stored by each program: 480 numbers, 2 to 481
    // (a new year's counter starts at 1), each once, the counter on the last.
    const int guardados = 2 * kCada * 4 / 5;
    // Four figures together prove the numbering: 480 rows, 480 different numbers, the lowest 2 and
    // the highest 481. With those limits there is no room for a gap or a repeat, although every
    // fifth entry was not stored.
    EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(DISTINCT Numero), MIN(Numero), MAX(Numero) FROM ZEVAsientosCab WHERE Empresa = 1 AND "
                   "Ejercicio = 2024"),
              QStringList{QStringLiteral("%1|%1|2|%2").arg(guardados).arg(guardados + 1)});
    // The counter ends on the highest number stored, so the numbers drawn for entries that were
    // not stored left no trace in it.
    EXPECT_EQ(Contador(), QString::number(guardados + 1));
    // Each entry holds the two lines of one program's entry.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM (SELECT Numero FROM ZEVAsientosLin WHERE Empresa = 1 AND Ejercicio = 2024 GROUP BY Numero "
                   "HAVING COUNT(*) = 2 AND COUNT(DISTINCT Documento) = 1 AND SUM(Debe) = SUM(Haber)) x"),
              QStringList{QString::number(guardados)});
}

} // namespace
