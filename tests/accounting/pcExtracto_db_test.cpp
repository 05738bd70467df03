// The account statement without a window: the header record, the pages of
// posted lines with the balance after each one, the earlier years, the
// restricted mode and the hooks the window answers.
#include "accounting/dmZEVTemporal.h"
#include "accounting/pcExtracto.h"

#include "journalDatabase.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>

using namespace accounting;

namespace {

// One line of a test entry. The amount is kept without a sign and Debe alone tells the side: true
// becomes 'D' in the table and false 'H', so code that adds lines up has to turn the credit ones
// negative itself.
struct TLineaPrueba {
    QString Cuenta;
    bool Debe;
    Money Importe;
};

// An entry to be written, with defaults for a posted, ordinary entry of company 1. Estado 0 makes
// it a draft, which the statement must leave out. The opening entries below use Tipo 0 with Mes 0
// and the closing ones Tipo 2 with Mes 13. Mes is written as it stands and is not worked out from
// Fecha, so whoever sets the date must set the month too.
struct TAsientoPrueba {
    int Empresa = 1, Ejercicio = 0, Numero = 0, Estado = 1, Tipo = 1, Mes = 1;
    QDate Fecha;
    std::vector<TLineaPrueba> Lineas;
};

// The fixture of the statement tests. A test first fills the journal through Ejercicios and
// Escribir, then builds a statement with Nuevo and drives it as the window would. What the
// statement tells its hooks ends up in info and modulos, where the test reads it.
class Extracto : public JournalDatabase {
protected:
    void SetUp() override
    {
        // The base goes first, because the session flags and the inserts below work on what it
        // prepares.
        JournalDatabase::SetUp();
        Session().UserLoggedIn = true;
        // The right is granted by default, so a refusal can show up just in the test that takes it
        // away.
        Session().UserRestrictedAreaAccess = true;
        // The title is built from the code, so a test can tell from the header's title alone which
        // account was read. In code order these are 12900001, 40000001, 43000001, 43000002,
        // 57200001 and 70000001, the order the navigation test relies on.
        for (const char* c : {"43000001", "43000002", "57200001", "70000001", "12900001", "40000001"})
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '%1', 'Cuenta %1')")
                     .arg(QLatin1String(c)));
        // Group accounts, whose codes sort between 40000001 and 43000001. Stepping back from
        // 43000001 has to pass over both of them, and the restricted mode has to refuse 430.
        Exec("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '430', 'Clientes'), (1, '4300', 'Clientes')");
    }

    // The fiscal years of company 1: year and state (0 open).
    void Ejercicios(const std::vector<std::pair<int, int>>& anios)
    {
        // QString::arg replaces every occurrence of the lowest numbered marker, so the single
        // arg(anio) fills the year and both dates. For 2025 and state 1 the row is 2025, 1,
        // 2025-01-01 and 2025-12-31.
        for (const auto& [anio, estado] : anios)
            Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                "VALUES (1, %1, %2, '%1-01-01 00:00:00', '%1-12-31 00:00:00')")
                     .arg(anio)
                     .arg(estado));
    }

    // Writes the entries with bulk inserts, lines numbered 10000, 20000 ...
    void Escribir(const std::vector<TAsientoPrueba>& asientos)
    {
        // The headers are flushed before the first line is written, so no line is stored ahead of
        // the entry it belongs to.
        TkxBulkInserter cab(*conn, QStringLiteral("ZEVAsientosCab"),
                            {"Empresa", "Ejercicio", "Numero", "Estado", "Tipo", "Mes", "Fecha"});
        for (const TAsientoPrueba& a : asientos)
            cab.Add({a.Empresa, a.Ejercicio, a.Numero, a.Estado, a.Tipo, a.Mes, Variant(QDateTime(a.Fecha, QTime(0, 0)))});
        cab.Flush();
        TkxBulkInserter lin(*conn, QStringLiteral("ZEVAsientosLin"),
                            {"Empresa", "Ejercicio", "Numero", "Linea", "Cuenta", "Signo", "Importe", "Concepto"});
        for (const TAsientoPrueba& a : asientos) {
            // The numbering starts again in each entry. Concepto repeats the number, as in L10000,
            // so a row read back shows which line of its entry it came from.
            int linea = 0;
            for (const TLineaPrueba& l : a.Lineas) {
                linea += 10000;
                lin.Add({a.Empresa, a.Ejercicio, a.Numero, linea, l.Cuenta, QString(l.Debe ? u'D' : u'H'), l.Importe,
                         QStringLiteral("L%1").arg(linea)});
            }
        }
        lin.Flush();
        // The planner's statistics of a journal in use (a server's
        // maintenance gathers them after such a load).
        Exec("ANALYZE ZEVAsientosCab");
        Exec("ANALYZE ZEVAsientosLin");
    }

    // One posted entry of two lines: the account on the side given and the
    // other account on the other one.
    static TAsientoPrueba Simple(int ejercicio, int numero, QDate fecha, const QString& cuenta, bool debe,
                                 const char* importe, int estado = 1)
    {
        TAsientoPrueba a;
        a.Ejercicio = ejercicio;
        a.Numero = numero;
        a.Estado = estado;
        a.Fecha = fecha;
        a.Mes = fecha.month();
        a.Lineas = {{cuenta, debe, M(importe)}, {QStringLiteral("70000001"), !debe, M(importe)}};
        return a;
    }

    std::unique_ptr<TpcExtracto> Nuevo()
    {
        // The hooks capture the fixture, so the statement must not outlive the test that asked for
        // it. A test may replace a hook afterwards, but one that replaces AbrirModulo has to fill
        // modulos itself.
        auto pc = std::make_unique<TpcExtracto>(nullptr, conn.get());
        pc->MostrarInfo = [this](const QString& t) { info = t; };
        pc->AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) {
            QStringList partes;
            // A window may be given one value or several. Several are joined with commas, so an
            // array of account, year and year before is recorded as 43000001,2026,2025.
            if (valor.IsArray())
                for (const Variant& v : valor.ToArray()) partes << v.ToString();
            else partes << valor.ToString();
            // The three texts are passed to one arg call, which replaces them in a single pass. A
            // percent sign inside a value is therefore not taken for another marker.
            modulos << QStringLiteral("%1|%2|%3").arg(clase, partes.join(u','), modal ? "modal" : "normal");
        };
        return pc;
    }

    // The rows of a record set in its order: Contador, Ejercicio, Numero,
    // Linea, Debe - Haber, Saldo and Concepto.
    static QStringList Filas(TDataSet* ds)
    {
        // Walks the whole record set with its own cursor and leaves it at the end. A test that
        // cares about the current row must check it before calling this, or move back afterwards.
        QStringList filas;
        ds->First();
        while (!ds->Eof()) {
            // A null is written as <null>, so it cannot be mistaken for an empty text or a zero.
            // The marker rows are recognised by this.
            const auto texto = [&](const char* campo) {
                TField* f = ds->FieldByName(QString::fromLatin1(campo));
                return f->IsNull() ? QStringLiteral("<null>") : f->AsString();
            };
            const auto dinero = [&](const char* campo) {
                TField* f = ds->FieldByName(QString::fromLatin1(campo));
                return f->IsNull() ? QStringLiteral("<null>") : f->AsCurrency().ToSqlText();
            };
            QString neto = QStringLiteral("<null>");
            // Debit and credit are folded into one signed amount: a credit of 30 reads as -30. A
            // null Debe stands for the whole row having no amount, as on a marker row.
            if (!ds->FieldByName(QStringLiteral("Debe"))->IsNull())
                neto = (ds->FieldByName(QStringLiteral("Debe"))->AsCurrency() - ds->FieldByName(QStringLiteral("Haber"))->AsCurrency())
                           .ToSqlText();
            filas << QStringList{texto("Contador"), texto("Ejercicio"), texto("Numero"), texto("Linea"), neto,
                                 dinero("Saldo"), texto("Concepto")}
                         .join(u'|');
            ds->Next();
        }
        return filas;
    }
    // One row per line, as a std::string, which googletest prints as readable text when a
    // comparison fails.
    static std::string S(const QStringList& filas) { return filas.join(u'\n').toStdString(); }
    // The expected amounts go through the same formatting as the ones Filas reads, so the tests do
    // not depend on how many decimals the text carries.
    static QString T(const char* importe) { return M(importe).ToSqlText(); }
    // The row that stands for further lines of the years already being loaded. Its text must match
    // the statement's to the character, including the 100 signs at the end.
    static QString Marcador() { return QStringLiteral("[F9] Más Lineas ") + QString(100, u'='); }
    // The row that stands for an earlier year not loaded yet. It names the year the next CargarMas
    // will bring, as in 2025 : Pulse [F9] followed by the colons.
    static QString MarcadorAnio(int anio) { return QString::number(anio) + QStringLiteral(" : Pulse [F9] ") + QString(100, u':'); }

    // Starts with a text the statement never sends, so a test that expects an empty message also
    // proves that the hook was called. It is not reset between the cases of a loop, so each case
    // has to overwrite what the one before it left.
    QString info = QStringLiteral("(none)");
    // Grows with each window opened. A test that checks a second step clears it first.
    QStringList modulos;
};

// ------------------------------------------------------------ the scratch record

TEST_F(Extracto, AFreshScratchRecordShowsOnlyItsCounterAndTheColumnsComeInTheirOrder)
{
    std::unique_ptr<TdcZEVTemporal> t(CreateDataComponent<TdcZEVTemporal>(nullptr, conn.get()));
    // The counter and then five groups of twelve, 61 names in all, group by group: Texto1 to
    // Texto12 come before Entero1.
    QStringList esperados{QStringLiteral("Contador")};
    for (const char* grupo : {"Texto", "Entero", "Money", "Float", "Fecha"})
        for (int n = 1; n <= 12; ++n) esperados << QString::fromLatin1(grupo) + QString::number(n);
    QStringList nombres, visibles;
    for (TField* f : t->DataSet()->Fields()) {
        // Only stored fields count here. Calculated or lookup fields would otherwise get into the
        // list and break the comparison, which also checks the order.
        if (f->FieldKind() != TFieldKind::Data) continue;
        nombres << f->FieldName();
        if (f->Visible()) visibles << f->FieldName();
    }
    EXPECT_EQ(nombres, esperados);
    EXPECT_EQ(visibles, QStringList{QStringLiteral("Contador")});
    // One field of each group, taken at different numbers, stands for the types of its whole
    // group.
    const struct {
        const char* campo;
        TFieldType tipo;
    } tipos[] = {{"Contador", TFieldType::AutoInc}, {"Texto12", TFieldType::String}, {"Entero1", TFieldType::Integer},
                 {"Money7", TFieldType::BCD},       {"Float3", TFieldType::Float},   {"Fecha12", TFieldType::DateTime}};
    for (const auto& c : tipos) EXPECT_EQ(t->FieldByName(QString::fromLatin1(c.campo))->DataType(), c.tipo) << c.campo;
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Contador"))->ReadOnly());
    // This is the width before anybody adapts the record. The statement narrows the same field to
    // 10 in its header, as the captions test checks.
    EXPECT_EQ(t->FieldByName(QStringLiteral("Texto1"))->DisplayWidth(), 15);
}

TEST_F(Extracto, TwoScratchRecordsKeepTheirOwnValuesAndNothingIsStored)
{
    std::unique_ptr<TdcZEVTemporal> a(CreateDataComponent<TdcZEVTemporal>(nullptr, conn.get()));
    std::unique_ptr<TdcZEVTemporal> b(CreateDataComponent<TdcZEVTemporal>(nullptr, conn.get()));
    // Both records are open before the first value is set. If the two components shared a buffer,
    // the later writes to b would show up in a.
    a->AppendRecord();
    b->AppendRecord();
    a->FieldByName(QStringLiteral("Texto1"))->SetValue(QStringLiteral("origen"));
    a->FieldByName(QStringLiteral("Money1"))->SetAsCurrency(M("12.5"));
    b->FieldByName(QStringLiteral("Texto1"))->SetValue(QStringLiteral("destino"));
    b->FieldByName(QStringLiteral("Entero3"))->SetAsInteger(4);
    EXPECT_EQ(a->FieldByName(QStringLiteral("Texto1"))->AsString(), QStringLiteral("origen"));
    EXPECT_EQ(a->FieldByName(QStringLiteral("Money1"))->AsCurrency(), M("12.5"));
    // Entero3 was set in b only and Money1 in a only, so a null on the other side shows that
    // neither value leaked across.
    EXPECT_TRUE(a->FieldByName(QStringLiteral("Entero3"))->IsNull());
    EXPECT_EQ(b->FieldByName(QStringLiteral("Texto1"))->AsString(), QStringLiteral("destino"));
    EXPECT_TRUE(b->FieldByName(QStringLiteral("Money1"))->IsNull());
    EXPECT_EQ(b->FieldByName(QStringLiteral("Entero3"))->AsInteger(), 4);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVTemporal"), QStringList{"0"});
}

// ------------------------------------------------------------ captions and formats

TEST_F(Extracto, TheHeaderAndTheGridFieldsCarryTheirCaptionsAndFormats)
{
    auto pc = Nuevo();
    // Each row names a field of the header record or of the view and what it must show. A null
    // title is skipped just like a null format. Visibility has no such escape and is compared for
    // every row.
    const struct {
        bool cabecera;
        const char* campo;
        const char* titulo;
        int ancho;           // -1: not checked
        const char* formato; // nullptr: not checked
        bool visible;
    } casos[] = {
        {true, "Texto1", "Cuenta", 10, nullptr, true},
        {true, "Texto2", "Titulo", 30, nullptr, true},
        {true, "Money1", "Debe", -1, "#,##0.00##;; ", true},
        {true, "Money2", "Haber", -1, "#,##0.00##;; ", true},
        {true, "Money3", "Saldo", -1, "#,##0.00##;; ", true},
        {true, "Money4", "Saldo Cartera", -1, "#,##0.00##;; ", true},
        {true, "Texto3", "Texto3", -1, nullptr, false},
        {false, "Debe", nullptr, -1, "#,##0.00##;; ", true},
        {false, "Haber", nullptr, -1, "#,##0.00##;; ", true},
        {false, "Saldo", "Saldo", -1, "#,##0.00##;;", true},
        {false, "Punteo", "Punteo", 5, nullptr, true},
        {false, "FechaValor", "Fecha Punteado", -1, nullptr, true},
        {false, "Concepto", "Concepto", 25, nullptr, true},
        {false, "Documento", "Documento", 8, nullptr, true},
        {false, "Comentario", "Comentario", 30, nullptr, true},
        {false, "Tipo", "Tipo Asiento", -1, nullptr, true},
        {false, "Importe", "Importe", -1, nullptr, false},
    };
    // The view and the loaded lines are two record sets. The name makes sure that Vista hands out
    // the one the grid is bound to.
    EXPECT_EQ(pc->Vista()->Name(), QStringLiteral("DSExtractoLin"));
    for (const auto& c : casos) {
        TDataSet* ds = c.cabecera ? pc->Cabecera()->DataSet() : pc->Vista();
        TField* f = ds->FieldByName(QString::fromLatin1(c.campo));
        if (c.titulo) EXPECT_EQ(f->DisplayLabel(), QString::fromLatin1(c.titulo)) << c.campo;
        if (c.ancho >= 0) EXPECT_EQ(f->DisplayWidth(), c.ancho) << c.campo;
        // The comparison is exact to the last space. The grid's Saldo ends right after the second
        // semicolon, while the other formats listed have a blank there.
        if (c.formato) EXPECT_EQ(f->DisplayFormat(), QString::fromLatin1(c.formato)) << c.campo;
        EXPECT_EQ(f->Visible(), c.visible) << c.campo;
    }
    EXPECT_TRUE(GetFieldAnnex(pc->Vista()->FieldByName("Fecha"))->DateOnly);
}

// ------------------------------------------------------------ against hledger

// hledger's output of a report on the journal, as CSV rows of unquoted cells.
QList<QStringList> Hledger(const QString& diario, const QStringList& argumentos)
{
    // Runs the program, waits for it and cuts its output into cells. Failures are reported with
    // EXPECT because the ASSERT macros return without a value and cannot be used in a function
    // that returns one. After a failure the caller simply gets few rows or none, so it has to
    // check how many came.
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), QStringList{"-f", diario} + argumentos + QStringList{"-O", "csv"});
    EXPECT_TRUE(hledger.waitForStarted(10000)) << "hledger is not installed";
    // Up to five minutes, since the register covers tens of thousands of postings.
    hledger.waitForFinished(300000);
    EXPECT_EQ(hledger.exitCode(), 0) << hledger.readAllStandardError().toStdString();
    QList<QStringList> filas;
    for (const QString& linea : QString::fromUtf8(hledger.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // Splitting at the quote, comma, quote sequence keeps a comma inside a cell. It leaves one
        // quote at the start of the first cell and one at the end of the last, which the loop
        // below removes. A quote that belonged to the text would go too, but the journal written
        // here has none.
        QStringList celdas = linea.trimmed().split(QStringLiteral("\",\""));
        for (QString& c : celdas) c.remove(u'"');
        filas << celdas;
    }
    return filas;
}

Money Importe(const QString& texto)
{
    // A text that is not an amount is reported as a failure and counts as zero, so the comparison
    // goes on and shows where the difference lies.
    const auto m = Money::FromSqlText(texto);
    EXPECT_TRUE(m.has_value()) << texto.toStdString();
    return m.value_or(Money());
}

// Three open years of one account, 40,000 posted lines with the opening and
// closing entries, drafts, neighbouring accounts and another company's lines
// around them; the statement loaded page by page gives every line the
// running total hledger's register gives it, and the header hledger's sums.
TEST_F(Extracto, EveryLineCarriesHledgersRunningTotal)
{
    // With all three years open the first load already covers them, so no year marker appears and
    // the page size alone decides when more lines are asked for.
    Ejercicios({{2024, 0}, {2025, 0}, {2026, 0}});
    const QString cuenta = QStringLiteral("43000001");
    // The fixed seed gives the same journal on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 azar(20261216);
    const auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    std::vector<TAsientoPrueba> asientos;
    Money saldo;
    int total = 0;
    // Keeps the balance and the number of posted lines of the account as the entries are made. It
    // must be called once for each entry and in journal order, because the closing entry reads the
    // balance reached so far. Drafts change neither value.
    const auto cuentaLineas = [&](const TAsientoPrueba& a) {
        for (const TLineaPrueba& l : a.Lineas)
            if (l.Cuenta == cuenta && a.Estado == 1) {
                saldo += l.Debe ? l.Importe : -l.Importe;
                ++total;
            }
    };
    // The year's own lines of the account: 40,000 in all with the two
    // opening and the two closing lines.
    const int objetivo[] = {13332, 13332, 13332};
    for (int anio = 2024; anio <= 2026; ++anio) {
        int numero = 0;
        if (anio > 2024) {
            TAsientoPrueba a;
            a.Ejercicio = anio;
            a.Numero = ++numero;
            a.Tipo = 0;
            a.Mes = 0;
            a.Fecha = QDate(anio, 1, 1);
            const bool debe = saldo > Money();
            const Money importe = debe ? saldo : -saldo;
            a.Lineas = {{QStringLiteral("12900001"), !debe, importe}, {cuenta, debe, importe}};
            cuentaLineas(a);
            asientos.push_back(a);
        }
        std::vector<TAsientoPrueba> normales;
        int propias = 0;
        // The loop counts posted lines only. Drafts are added on top, so they never eat into the
        // 13,332 lines the year must reach.
        while (propias < objetivo[anio - 2024]) {
            TAsientoPrueba a;
            a.Ejercicio = anio;
            // About one entry in twenty is a draft. It gets a number and a date like the rest, so
            // gaps appear between the posted ones.
            a.Estado = entre(1, 20) == 1 ? 0 : 1;
            // One to four lines of the account, capped by what is still lacking: with two lines to
            // go, a drawn four becomes two and the target is met exactly.
            const int k = std::min(entre(1, 4), objetivo[anio - 2024] - propias);
            Money neto;
            for (int i = 0; i < k; ++i) {
                TLineaPrueba l{cuenta, entre(0, 1) == 0, Money::FromUnits(int64_t(entre(1, 500000)) * 100)};
                neto += l.Debe ? l.Importe : -l.Importe;
                a.Lineas.push_back(l);
            }
            if (a.Estado == 1) propias += k;
            // About one entry in eight also moves 43000002, a code that differs in its last digit
            // alone. A search by prefix would pick it up and spoil the totals.
            if (entre(1, 8) == 1) {
                const Money m = Money::FromUnits(int64_t(entre(1, 90000)) * 100);
                a.Lineas.push_back({QStringLiteral("43000002"), true, m});
                neto += m;
            }
            // One line on 70000001 takes up whatever is left over. If the lines so far add up to
            // -30, it is a debit of 30. If they already cancel out, no line is added.
            if (neto != Money()) {
                const TLineaPrueba cierre{QStringLiteral("70000001"), neto < Money(), neto < Money() ? -neto : neto};
                // The balancing line goes to a random place, the end included, so the account's
                // lines do not always begin at 10000 and may have a gap between them.
                a.Lineas.insert(a.Lineas.begin() + entre(0, int(a.Lineas.size())), cierre);
            }
            normales.push_back(a);
        }
        // Dated 2 January to 30 December in the order of their numbers.
        for (size_t i = 0; i < normales.size(); ++i) {
            // The quotient i * 362 / size runs from 0 to at most 361 and never falls, so dates and
            // numbers rise together and stay between the opening on 1 January and the closing on
            // 31 December. hledger orders its register by date and keeps the file's order within a
            // day, so both sides list the lines alike.
            TAsientoPrueba& a = normales[i];
            a.Numero = ++numero;
            a.Fecha = QDate(anio, 1, 2).addDays(qint64(i * 362 / normales.size()));
            a.Mes = a.Fecha.month();
            cuentaLineas(a);
            asientos.push_back(a);
        }
        // The last year is left without a closing entry, so a balance remains for the header to be
        // checked against.
        if (anio < 2026) {
            TAsientoPrueba a;
            a.Ejercicio = anio;
            a.Numero = ++numero;
            a.Tipo = 2;
            a.Mes = 13;
            a.Fecha = QDate(anio, 12, 31);
            // The closing line takes the side opposite to the balance: a balance of -50 is closed
            // with a debit of 50 and leaves zero.
            const bool debe = saldo < Money();
            const Money importe = debe ? -saldo : saldo;
            a.Lineas = {{cuenta, debe, importe}, {QStringLiteral("12900001"), !debe, importe}};
            cuentaLineas(a);
            asientos.push_back(a);
        }
    }
    // Guards the generator itself. The page count and the row numbers below are worked out from
    // this total.
    ASSERT_EQ(total, 40000);
    // Another company's lines on the same code.
    for (int n = 1; n <= 3; ++n) {
        // These share the account, the year and the numbers 1 to 3 with entries of company 1. A
        // query that forgot the company would add them to the statement.
        TAsientoPrueba a = Simple(2025, n, QDate(2025, 4, n), cuenta, true, "999.99");
        a.Empresa = 2;
        asientos.push_back(a);
    }
    Escribir(asientos);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString diario = dir.filePath(QStringLiteral("extracto.journal"));
    {
        // The inner block ends before hledger is started. The stream is destroyed first and writes
        // out its buffer, then the file is closed, so the program reads a complete journal.
        QFile file(diario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        for (const TAsientoPrueba& a : asientos) {
            // What the statement must leave out is left out here as well: drafts and the other
            // company.
            if (a.Estado != 1 || a.Empresa != 1) continue;
            // The description carries year and number, as in Asiento 2025/17. It comes back in the
            // register and is what ties each posting to its entry.
            out << '\n' << a.Fecha.toString(Qt::ISODate) << " Asiento " << a.Ejercicio << '/' << a.Numero << '\n';
            for (const TLineaPrueba& l : a.Lineas)
                out << "    " << l.Cuenta << "    " << (l.Debe ? l.Importe : -l.Importe).ToSqlText() << '\n';
        }
    }
    // Anchored at both ends, since hledger takes the pattern as a regular expression that may
    // match any part of an account name.
    const QString patron = QStringLiteral("^43000001$");
    QStringList esperado;
    for (const QStringList& fila : Hledger(diario, {QStringLiteral("register"), patron})) {
        // Cell 3 is the description, 5 the amount and 6 the running total. The heading row has
        // seven cells too and is recognised by its first one.
        if (fila.size() != 7 || fila.at(0) == QLatin1String("txnidx")) continue;
        // Cutting at the first space turns Asiento 2025/17 into 2025/17. The amounts pass through
        // Money and back to text, so a difference in trailing zeros cannot count as an error.
        esperado << QStringLiteral("%1|%2|%3").arg(fila.at(3).section(u' ', 1), Importe(fila.at(5)).ToSqlText(),
                                                   Importe(fila.at(6)).ToSqlText());
    }
    ASSERT_EQ(esperado.size(), 40000);
    // The balance of the account under extra filters. The row is picked by its account name, which
    // passes over the heading and the total; if the filter leaves nothing, the answer is zero.
    const auto suma = [&](const QStringList& extra) {
        for (const QStringList& fila : Hledger(diario, QStringList{QStringLiteral("balance"), patron} + extra))
            if (fila.size() == 2 && fila.at(0) == cuenta) return Importe(fila.at(1));
        return Money();
    };

    auto pc = Nuevo();
    ASSERT_TRUE(pc->IntroducirCuenta(cuenta));
    int paginas = 1;
    while (pc->PuedeCargarMas()) {
        pc->CargarMas();
        // Stops the test if CargarMas never runs out of lines, instead of looping for ever.
        ASSERT_LT(++paginas, 10);
    }
    EXPECT_EQ(paginas, 3); // 15,000 + 15,000 + 10,000
    TDataSet* L = pc->Lineas();
    // No marker row may be left once the last page is in, so the records are the lines and nothing
    // else.
    ASSERT_EQ(L->RecordCount(), 40000);
    QStringList obtenido;
    // The lines are held newest first, while hledger lists the oldest first, so they are read from
    // the end backwards.
    for (L->Last(); !L->Bof(); L->Prior()) {
        obtenido << QStringLiteral("%1/%2|%3|%4")
                        .arg(L->FieldByName("Ejercicio")->AsInteger())
                        .arg(L->FieldByName("Numero")->AsInteger())
                        .arg((L->FieldByName("Debe")->AsCurrency() - L->FieldByName("Haber")->AsCurrency()).ToSqlText(),
                             L->FieldByName("Saldo")->AsCurrency().ToSqlText());
        // Ends the walk at the expected count even if the cursor did not report the beginning.
        if (obtenido.size() == 40000) break;
    }
    ASSERT_EQ(obtenido.size(), 40000);
    // Stops at the first difference. One wrong balance tends to shift the rest, and thousands of
    // failures would hide where it began.
    for (int i = 0; i < 40000; ++i)
        if (obtenido.at(i) != esperado.at(i)) {
            ADD_FAILURE() << "line " << i << ": " << obtenido.at(i).toStdString() << " != " << esperado.at(i).toStdString();
            break;
        }
    TdcZEVTemporal* cab = pc->Cabecera();
    // hledger writes credits as negative amounts, whereas the header shows debit and credit both
    // as positive sums, hence the minus on the second one.
    EXPECT_EQ(cab->FieldByName("Money1")->AsCurrency(), suma({QStringLiteral("amt:>0")}));
    EXPECT_EQ(cab->FieldByName("Money2")->AsCurrency(), -suma({QStringLiteral("amt:<0")}));
    EXPECT_EQ(cab->FieldByName("Money3")->AsCurrency(), suma({}));
    // The same balance once more, this time from the sum kept while the journal was made, which
    // does not depend on hledger.
    EXPECT_EQ(cab->FieldByName("Money3")->AsCurrency(), saldo);
    EXPECT_EQ(cab->FieldByName("Texto2")->AsString(), QStringLiteral("Cuenta 43000001"));
}

// ------------------------------------------------------------ pages and years

// One entry of n lines on the account (1.00 each, debit) and one balancing
// credit line on another account, in the only, open year.
TEST_F(Extracto, AMarkerRowFollowsTheFirstPageOnlyWhenAnotherLineExists)
{
    Ejercicios({{2026, 0}});
    const struct {
        int lineas;
        bool marcador;
    } casos[] = {{15000, false}, {15001, true}};
    // Exactly one full page, and one line more. The first case would fail if the statement took a
    // full page as proof that more lines follow.
    for (const auto& c : casos) {
        // Both cases use the same database, so the entry of the first has to go before the second
        // writes its own number 1.
        Exec("DELETE FROM ZEVAsientosLin");
        Exec("DELETE FROM ZEVAsientosCab");
        TAsientoPrueba a;
        a.Ejercicio = 2026;
        a.Numero = 1;
        a.Fecha = QDate(2026, 3, 1);
        a.Mes = 3;
        for (int i = 0; i < c.lineas; ++i) a.Lineas.push_back({QStringLiteral("43000001"), true, M("1")});
        a.Lineas.push_back({QStringLiteral("70000001"), false, M(QString::number(c.lineas).toLatin1().constData())});
        Escribir({a});
        auto pc = Nuevo();
        ASSERT_TRUE(pc->IntroducirCuenta(QStringLiteral("43000001"))) << c.lineas;
        TDataSet* L = pc->Lineas();
        EXPECT_EQ(pc->MasLineasPendientes(), c.marcador) << c.lineas;
        EXPECT_EQ(pc->PuedeCargarMas(), c.marcador) << c.lineas;
        // With a marker there are 15,000 lines and the marker itself, which is why the count
        // equals that of the lines although one of them is still missing.
        ASSERT_EQ(L->RecordCount(), c.marcador ? 15001 : 15000) << c.lineas;
        EXPECT_EQ(pc->Vista()->RecordCount(), L->RecordCount()) << c.lineas;
        // The lines run from newest to oldest, so the marker for what is still to come stands at
        // the end.
        L->Last();
        const QString ultimo0 = QStringLiteral("%1|%2|%3")
                                   .arg(L->FieldByName("Contador")->AsInteger())
                                   .arg(L->FieldByName("Concepto")->AsString(), L->FieldByName("Documento")->AsString());
        const std::string ultimo = ultimo0.toStdString();
        if (c.marcador) {
            EXPECT_EQ(ultimo, (QStringLiteral("15001|") + Marcador() + u'|' + QString(100, u'=')).toStdString());
            // The marker has neither date nor number. Code that reads the current row can tell it
            // from a real line by its zero Numero.
            EXPECT_TRUE(L->FieldByName("Fecha")->IsNull());
            EXPECT_EQ(L->FieldByName("Numero")->AsInteger(), 0);
            // F9: the last line, numbered after the marker it replaces; the
            // balance carried on (15001 - 15000 debits of 1 counted back).
            pc->CargarMas();
            EXPECT_FALSE(pc->MasLineasPendientes());
            // One row went and one came, so the count is unchanged although the content is not.
            ASSERT_EQ(L->RecordCount(), 15001);
            L->Last();
            EXPECT_EQ(QStringLiteral("%1|%2|%3")
                          .arg(L->FieldByName("Contador")->AsInteger())
                          .arg(L->FieldByName("Linea")->AsInteger())
                          .arg(L->FieldByName("Saldo")->AsCurrency().ToSqlText())
                          .toStdString(),
                      (QStringLiteral("15002|10000|") + T("1")).toStdString());
        } else {
            // The oldest row is the first line of the entry, hence L10000, and its document is
            // empty. Its balance is 1 because it is the first debit.
            EXPECT_EQ(ultimo, "15000|L10000|");
            EXPECT_EQ(L->FieldByName("Saldo")->AsCurrency(), M("1"));
        }
        // The view shows the oldest line first and stands on the newest.
        EXPECT_EQ(pc->Vista()->RecNo(), pc->Vista()->RecordCount()) << c.lineas;
        // Ordering by amount loads the pending page first.
        auto otro = Nuevo();
        // Sorting by amount makes sense only over all the lines, so setting the order has to fetch
        // the rest itself and drop the marker. Both cases must end with exactly the lines of the
        // account.
        otro->IntroducirCuenta(QStringLiteral("43000001"));
        otro->SetOrdenLineas(2);
        EXPECT_FALSE(otro->MasLineasPendientes()) << c.lineas;
        EXPECT_EQ(otro->Lineas()->RecordCount(), c.lineas) << c.lineas;
    }
}

// 15,001 lines: the status bar hears of every 5,000 lines beyond the first
// 5,000 (the count of lines copied so far), then is cleared; meanwhile the
// statement refuses to close, to load again or to change its account.
TEST_F(Extracto, WhileAPageLoadsTheStatementRefusesToCloseOrLoadAgain)
{
    Ejercicios({{2026, 0}});
    TAsientoPrueba a = Simple(2026, 1, QDate(2026, 3, 1), QStringLiteral("43000001"), true, "1");
    // The credit line that Simple adds is taken off, so the account's 15,001 lines are numbered in
    // one run and the balancing credit comes last.
    a.Lineas.pop_back();
    for (int i = 1; i < 15001; ++i) a.Lineas.push_back({QStringLiteral("43000001"), true, M("1")});
    a.Lineas.push_back({QStringLiteral("70000001"), false, M("15001")});
    Escribir({a});
    auto pc = Nuevo();
    QStringList estados;
    QList<bool> cerrar, cargando, cuenta;
    // The hook is called in the middle of the load, and so it is the place to try what an
    // impatient user could do. Each attempt has to be turned down without an exception and without
    // changing the rows.
    pc->MostrarEstado = [&](const QString& texto) {
        estados << texto;
        // The empty text is the last call, which clears the status bar. Returning here leaves two
        // entries in each list, one for each progress message.
        if (texto.isEmpty()) return;
        cargando << pc->Cargando();
        cerrar << pc->PuedeCerrar();
        const int filas = pc->Lineas()->RecordCount();
        pc->CargarMas();
        pc->Cargar();
        cuenta << pc->IntroducirCuenta(QStringLiteral("43000002"));
        EXPECT_EQ(pc->Lineas()->RecordCount(), filas);
    };
    ASSERT_TRUE(pc->IntroducirCuenta(QStringLiteral("43000001")));
    EXPECT_EQ(estados, (QStringList{"Cargando Apuntes: 5000", "Cargando Apuntes: 10001", QString()}));
    EXPECT_EQ(cargando, (QList<bool>{true, true}));
    EXPECT_EQ(cerrar, (QList<bool>{false, false}));
    // The refused account change answers false and, as the next check shows, leaves the old
    // account in place.
    EXPECT_EQ(cuenta, (QList<bool>{false, false}));
    EXPECT_EQ(pc->Cuenta(), QStringLiteral("43000001"));
    EXPECT_EQ(pc->Lineas()->RecordCount(), 15001);
    EXPECT_FALSE(pc->Cargando());
    // Once loaded it closes, switching ticking off first.
    pc->MostrarEstado = nullptr;
    pc->SetPunteo(true);
    EXPECT_TRUE(pc->PuedeCerrar());
    EXPECT_FALSE(pc->Punteo());
}

// Lines only in the closed years 2024 and 2025; 2026 is open and empty.
TEST_F(Extracto, EarlierYearsLoadOnRequestAndCarryTheBalanceOn)
{
    Ejercicios({{2024, 1}, {2025, 1}, {2026, 0}});
    const QString c = QStringLiteral("43000001");
    // The draft of 1000 in 2025 must show up neither as a row nor in a balance. The entry of 2026
    // belongs to another account, which leaves the open year empty for this one.
    Escribir({Simple(2024, 1, QDate(2024, 5, 1), c, true, "40"), Simple(2025, 1, QDate(2025, 3, 1), c, true, "100"),
              Simple(2025, 2, QDate(2025, 6, 1), c, false, "30"), Simple(2025, 3, QDate(2025, 9, 1), c, true, "5.5"),
              Simple(2025, 4, QDate(2025, 10, 1), c, true, "1000", 0),
              Simple(2026, 1, QDate(2026, 2, 1), QStringLiteral("43000002"), true, "7")});
    auto pc = Nuevo();
    // Both years are known before an account is entered. The first is the open year, the second
    // marks where CargarMas has to stop.
    EXPECT_EQ(pc->EjercicioExtracto(), 2026);
    EXPECT_EQ(pc->EjercicioMasAntiguo(), 2024);
    // F9 while the load ends (the status bar is being cleared) does nothing.
    pc->MostrarEstado = [&](const QString&) { pc->CargarMas(); };
    ASSERT_TRUE(pc->IntroducirCuenta(c));
    pc->MostrarEstado = nullptr;
    EXPECT_EQ(pc->EjercicioCargadoMasBajo(), 2026);
    // With nothing in the open year the marker of the year before is the only row. It still takes
    // number 1 from the counter.
    EXPECT_EQ(S(Filas(pc->Lineas())), S({"1|<null>|0|<null>|<null>|<null>|" + MarcadorAnio(2025)}));
    EXPECT_EQ(Filas(pc->Vista()), Filas(pc->Lineas()));
    EXPECT_TRUE(pc->EjercicioAnteriorDisponible());
    EXPECT_FALSE(pc->MasLineasPendientes());
    EXPECT_EQ(pc->Cabecera()->FieldByName("Money3")->AsCurrency(), Money());

    pc->CargarMas();
    EXPECT_EQ(pc->EjercicioCargadoMasBajo(), 2025);
    // The marker row's number is not given again.
    EXPECT_EQ(S(Filas(pc->Lineas())), S({"2|2025|3|10000|" + T("5.5") + "|" + T("0") + "|L10000",
                                         "3|2025|2|10000|" + T("-30") + "|" + T("-5.5") + "|L10000",
                                         "4|2025|1|10000|" + T("100") + "|" + T("24.5") + "|L10000",
                                         "5|<null>|0|<null>|<null>|<null>|" + MarcadorAnio(2024)}));
    pc->CargarMas();
    EXPECT_EQ(pc->EjercicioCargadoMasBajo(), 2024);
    EXPECT_FALSE(pc->PuedeCargarMas());
    // Skips the three lines of 2025. The count goes on from there, 24.5 - 100 = -75.5, and the
    // line takes number 6 because the marker it replaced had 5.
    EXPECT_EQ(S(Filas(pc->Lineas()).mid(3)), S({"6|2024|1|10000|" + T("40") + "|" + T("-75.5") + "|L10000"}));
    // The view: Contador descending, the oldest line first.
    QStringList vista = Filas(pc->Vista());
    EXPECT_EQ(vista.size(), 4);
    EXPECT_TRUE(vista.first().startsWith(QStringLiteral("6|2024|1|"))) << S(vista);
    EXPECT_TRUE(vista.last().startsWith(QStringLiteral("2|2025|3|"))) << S(vista);
    // A reload starts again from the open years.
    pc->Cargar();
    // The years fetched on request are forgotten and the single row is the marker of 2025 again.
    EXPECT_EQ(pc->EjercicioCargadoMasBajo(), 2026);
    EXPECT_EQ(pc->Lineas()->RecordCount(), 1);
}

TEST_F(Extracto, WithNoOpenYearTheFirstLoadTakesEveryYear)
{
    Ejercicios({{2024, 1}, {2025, 1}});
    const QString c = QStringLiteral("43000001");
    Escribir({Simple(2024, 1, QDate(2024, 5, 1), c, true, "40"), Simple(2025, 1, QDate(2025, 3, 1), c, false, "15.25")});
    auto pc = Nuevo();
    // Zero means that no year is open. The load then has no lower limit and leaves nothing for
    // CargarMas.
    EXPECT_EQ(pc->EjercicioExtracto(), 0);
    ASSERT_TRUE(pc->IntroducirCuenta(c));
    // The newest line starts at 0 here as well, and the one before it is 0 + 15.25 = 15.25.
    EXPECT_EQ(S(Filas(pc->Lineas())), S({"1|2025|1|10000|" + T("-15.25") + "|" + T("0") + "|L10000",
                                         "2|2024|1|10000|" + T("40") + "|" + T("15.25") + "|L10000"}));
    EXPECT_FALSE(pc->PuedeCargarMas());
}

// ------------------------------------------------------------ the account and the header

TEST_F(Extracto, TheTypedAccountIsExpandedOrLookedFor)
{
    Ejercicios({{2026, 0}});
    // A dot is filled with zeros up to the eight digits of a subaccount, so 43.1 becomes 43000001,
    // and blanks around a code are dropped. A text that is no code opens the search, and so does
    // 4300, which exists but is a group. An empty text is accepted and clears the account and its
    // title.
    const struct {
        const char* texto;
        const char* eleccion; // nullptr: the search is cancelled
        bool tomada;
        const char* buscado;  // what the search was given; "" when not opened
        const char* cuenta;
        const char* titulo;
    } casos[] = {
        {"43.1", nullptr, true, "", "43000001", "Cuenta 43000001"},
        {" 57200001 ", nullptr, true, "", "57200001", "Cuenta 57200001"},
        {"Banco", "57200001", true, "Banco", "57200001", "Cuenta 57200001"},
        {"Banco", nullptr, false, "Banco", "40000001", "Cuenta 40000001"},
        {"4300", "43000002", true, "4300", "43000002", "Cuenta 43000002"},
        {"", nullptr, true, "", "", ""},
    };
    for (const auto& c : casos) {
        auto pc = Nuevo();
        // An account is entered first, so the cancelled search has something to keep: the third
        // column is false and 40000001 stays.
        ASSERT_TRUE(pc->IntroducirCuenta(QStringLiteral("40000001")));
        QString buscado;
        // Stands in for the search window. It notes the text it was given and sets the code only
        // when a choice is made; buscado stays empty if the statement never asks.
        pc->BuscarSubcuenta = [&](const QString& texto, QString& codigo) {
            buscado = texto;
            if (!c.eleccion) return false;
            codigo = QString::fromLatin1(c.eleccion);
            return true;
        };
        EXPECT_EQ(pc->IntroducirCuenta(QString::fromLatin1(c.texto)), c.tomada) << c.texto;
        EXPECT_EQ(buscado, QString::fromLatin1(c.buscado)) << c.texto;
        EXPECT_EQ(pc->Cuenta(), QString::fromLatin1(c.cuenta)) << c.texto;
        EXPECT_EQ(pc->Cabecera()->FieldByName("Texto1")->AsString(), QString::fromLatin1(c.cuenta)) << c.texto;
        EXPECT_EQ(pc->Cabecera()->FieldByName("Texto2")->AsString(), QString::fromLatin1(c.titulo)) << c.texto;
    }
}

// The header's balance against the pending bills of the account, compared
// without their signs.
TEST_F(Extracto, TheBillsCheckComparesAbsoluteValues)
{
    Ejercicios({{2026, 0}});
    Escribir({Simple(2026, 1, QDate(2026, 3, 1), QStringLiteral("43000001"), true, "100")});
    // The last bill of each case is cancelled, so its 7 must never count. The fourth case adds 60
    // and -160 to -100, which agrees with the balance of 100 once signs are dropped. In the last
    // case nothing is pending, and no message is expected although 0 differs from 100.
    const struct {
        std::vector<const char*> efectos; // pending amounts (the last one cancelled)
        const char* cartera;
        const char* info;
    } casos[] = {
        {{"-100", "7"}, "-100", ""},
        {{"100", "7"}, "100", ""},
        {{"50", "7"}, "50", "Saldo Cartera no cuadra con Saldo Cuenta"},
        {{"60", "-160", "7"}, "-100", ""},
        {{"7"}, "0", ""},
    };
    for (const auto& c : casos) {
        Exec("DELETE FROM Efectos");
        for (size_t i = 0; i < c.efectos.size(); ++i)
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cuenta, ImportePdte, Cancelado) VALUES (1, %1, "
                                "'43000001', %2, %3)")
                     .arg(i + 1)
                     .arg(QLatin1String(c.efectos[i]))
                     .arg(i + 1 == c.efectos.size() ? 1 : 0));
        auto pc = Nuevo();
        pc->IntroducirCuenta(QStringLiteral("43000001"));
        EXPECT_EQ(pc->Cabecera()->FieldByName("Money3")->AsCurrency(), M("100")) << c.cartera;
        EXPECT_EQ(pc->Cabecera()->FieldByName("Money4")->AsCurrency(), M(c.cartera)) << c.cartera;
        EXPECT_EQ(info, QString::fromUtf8(c.info)) << c.cartera;
    }
}

// ------------------------------------------------------------ the windows of the account

TEST_F(Extracto, TheWindowsOfTheAccountOpenWithTheirValues)
{
    Ejercicios({{2025, 1}, {2026, 0}});
    const QString c = QStringLiteral("43000001");
    TAsientoPrueba a = Simple(2026, 2, QDate(2026, 3, 1), c, true, "10");
    std::swap(a.Lineas[0], a.Lineas[1]); // the account's line is 20000
    Escribir({Simple(2026, 1, QDate(2026, 2, 1), c, true, "5"), a});
    auto pc = Nuevo();
    pc->IntroducirCuenta(c);
    pc->AbrirFicha();
    pc->AbrirSaldosMensuales();
    pc->MostrarAsiento(); // the newest line, where the view stands
    pc->Vista()->First();
    pc->MostrarAsiento(); // the year's marker row: nothing
    // The monthly balances get the account, the statement's year and the year before. The entry
    // window gets year, number and line and is modal. Three windows for four calls shows that the
    // marker row opened none.
    EXPECT_EQ(modulos, (QStringList{"TqzZEV511|43000001|normal", "TqzZEV511S|43000001,2026,2025|normal",
                                    "TqzZEV521|2026,2,20000|modal"}));
    // The bills window may change the account: the statement loads again.
    modulos.clear();
    // Plays a window that changes the journal while it is open: entry 2 becomes a draft. The rows
    // checked below are right only if the statement reads the lines again after the window
    // returns.
    pc->AbrirModulo = [&](const QString& clase, const Variant& valor, bool modal) {
        modulos << QStringLiteral("%1|%2|%3").arg(clase, valor.ToString(), modal ? "modal" : "normal");
        Exec("UPDATE ZEVAsientosCab SET Estado = 0 WHERE Ejercicio = 2026 AND Numero = 2");
    };
    pc->AbrirCartera();
    EXPECT_EQ(modulos, QStringList{"TqzZEV521E|43000001|modal"});
    EXPECT_EQ(pc->Lineas()->RecordCount(), 2); // one line and the year's marker
    EXPECT_TRUE(pc->IrALinea(2026, 1, 10000));
    // Finding the line also moves the view onto it. Its balance is 5 now that the later 10 is no
    // longer posted.
    EXPECT_EQ(pc->Vista()->FieldByName("Saldo")->AsCurrency(), M("5"));
    // The line of the draft is gone, so it cannot be found.
    EXPECT_FALSE(pc->IrALinea(2026, 2, 20000));
}

TEST_F(Extracto, NavigationStepsOverGroupAccounts)
{
    Ejercicios({{2026, 0}});
    // The directions are 0 first, 1 previous, 2 next and 3 last. Going back from 43000001 lands on
    // 40000001, past 4300 and 430. At the last account the next one does not exist: the answer is
    // false and the account stays.
    const struct {
        const char* desde;
        int direccion;
        bool movida;
        const char* cuenta;
    } casos[] = {
        {"43000001", 0, true, "12900001"}, {"43000001", 1, true, "40000001"}, {"43000001", 2, true, "43000002"},
        {"43000001", 3, true, "70000001"}, {"70000001", 2, false, "70000001"},
    };
    for (const auto& c : casos) {
        auto pc = Nuevo();
        pc->IntroducirCuenta(QString::fromLatin1(c.desde));
        EXPECT_EQ(pc->Navegar(c.direccion), c.movida) << c.desde << " " << c.direccion;
        EXPECT_EQ(pc->Cuenta(), QString::fromLatin1(c.cuenta)) << c.desde << " " << c.direccion;
        EXPECT_EQ(pc->Cabecera()->FieldByName("Texto2")->AsString(), QStringLiteral("Cuenta ") + QString::fromLatin1(c.cuenta))
            << c.desde << " " << c.direccion;
    }
}

// ------------------------------------------------------------ restricted mode

TEST_F(Extracto, TheRestrictedModeTakesOnlyCustomerAndSupplierSubAccounts)
{
    Ejercicios({{2026, 0}});
    // A bank account fails for its group. The code 430 belongs to the customers but is refused as
    // a group account, with a different message. The other two, a customer and a supplier, are
    // taken.
    const struct {
        const char* texto;
        const char* eleccion;
        const char* mensaje; // "": taken
    } casos[] = {
        {"57200001", nullptr, "La Cuenta a consultar no pertence a ningun grupo previsto para Clientes o Proveedores"},
        {"Clientes", "430", "Debe indicar una Subcuenta"},
        {"43000001", nullptr, ""},
        {"40000001", nullptr, ""},
    };
    for (const auto& c : casos) {
        auto pc = Nuevo();
        pc->SetRestringido(true);
        pc->BuscarSubcuenta = [&](const QString&, QString& codigo) {
            codigo = QString::fromLatin1(c.eleccion);
            return true;
        };
        QString mensaje;
        // The refusal comes as an exception that carries the text for the user. If none is thrown,
        // mensaje stays empty, which is what the accepted cases expect.
        try {
            pc->IntroducirCuenta(QString::fromLatin1(c.texto));
        } catch (const EStop& e) {
            mensaje = e.Message();
        }
        EXPECT_EQ(mensaje, QString::fromUtf8(c.mensaje)) << c.texto;
        // A refused account is not left half entered: the statement has none at all afterwards.
        EXPECT_EQ(pc->Cuenta(), *c.mensaje ? QString() : QString::fromLatin1(c.texto)) << c.texto;
    }
}

// Without the restricted-area right the card, the bills, the entry and the
// navigation refuse, whoever calls them; outside the restricted mode, or with
// the right, they work.
TEST_F(Extracto, WithoutTheRightTheRestrictedStatementRefusesItsOperations)
{
    Ejercicios({{2026, 0}});
    Escribir({Simple(2026, 1, QDate(2026, 2, 1), QStringLiteral("43000001"), true, "5")});
    // The numbers given to Navegar cover all four directions, so each of them is shown to ask for
    // the right itself.
    const struct {
        const char* nombre;
        std::function<void(TpcExtracto&)> operacion;
    } operaciones[] = {
        {"ficha", [](TpcExtracto& pc) { pc.AbrirFicha(); }},
        {"cartera", [](TpcExtracto& pc) { pc.AbrirCartera(); }},
        {"asiento", [](TpcExtracto& pc) { pc.MostrarAsiento(); }},
        {"primera", [](TpcExtracto& pc) { pc.Navegar(0); }},
        {"anterior", [](TpcExtracto& pc) { pc.Navegar(1); }},
        {"siguiente", [](TpcExtracto& pc) { pc.Navegar(2); }},
        {"ultima", [](TpcExtracto& pc) { pc.Navegar(3); }},
    };
    const struct {
        bool restringido, derecho, negada;
    } casos[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : casos)
        for (const auto& o : operaciones) {
            // The account is loaded with the right in place, and the case's own value is set only
            // afterwards. A refusal can then come from the operation alone, and the right must be
            // looked up when it is called.
            Session().UserRestrictedAreaAccess = true;
            auto pc = Nuevo();
            pc->SetRestringido(c.restringido);
            pc->IntroducirCuenta(QStringLiteral("43000001"));
            Session().UserRestrictedAreaAccess = c.derecho;
            modulos.clear();
            QString mensaje;
            try {
                o.operacion(*pc);
            } catch (const EStop& e) {
                mensaje = e.Message();
            }
            const std::string caso = std::string(o.nombre) + (c.restringido ? " restringido" : "") + (c.derecho ? " con derecho" : "");
            EXPECT_EQ(mensaje, c.negada ? QStringLiteral("No tiene permisos para realizar esta acción") : QString()) << caso;
            // Refused means without effect: no window was opened and the account is the same. An
            // operation that complained after acting would fail here.
            if (c.negada) {
                EXPECT_TRUE(modulos.isEmpty()) << caso;
                EXPECT_EQ(pc->Cuenta(), QStringLiteral("43000001")) << caso;
            } else {
                // Allowed operations leave one of two traces: a window in modulos, or another
                // account after a navigation.
                EXPECT_TRUE(!modulos.isEmpty() || pc->Cuenta() != QStringLiteral("43000001")) << caso;
            }
        }
}

// ------------------------------------------------------------ the view

TEST_F(Extracto, TheViewFiltersAndOrdersTheLoadedRows)
{
    Ejercicios({{2025, 1}, {2026, 0}});
    const QString c = QStringLiteral("43000001");
    std::vector<TAsientoPrueba> asientos{Simple(2025, 1, QDate(2025, 6, 1), c, true, "1")};
    // The amounts and documents are chosen so that each order gives a different sequence. Two
    // documents differ only in case, two lines share the amount 5 on opposite sides, and one line
    // has no document.
    const struct {
        const char* fecha;
        bool debe;
        const char* importe;
        const char* documento;
        int punteo;
    } lineas[] = {
        {"2026-01-10", true, "30", "fb-2", 1}, {"2026-02-10", false, "5", "FA-1", 0}, {"2026-03-10", true, "7", "fa-1", 1},
        {"2026-04-10", true, "5", "FB-1", 0},  {"2026-05-10", false, "12", "", 0},
    };
    for (int i = 0; i < 5; ++i)
        asientos.push_back(
            Simple(2026, i + 1, QDate::fromString(QString::fromLatin1(lineas[i].fecha), Qt::ISODate), c, lineas[i].debe, lineas[i].importe));
    Escribir(asientos);
    // Escribir does not fill the document and the tick, so they are set here on the account's own
    // line, which Simple puts at 10000.
    for (int i = 0; i < 5; ++i)
        Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Documento = '%1', Punteo = %2 WHERE Ejercicio = 2026 AND Numero = %3 "
                            "AND Linea = 10000")
                 .arg(QLatin1String(lineas[i].documento))
                 .arg(lineas[i].punteo)
                 .arg(i + 1));
    auto pc = Nuevo();
    int cambios = 0;
    pc->VistaCambiada = [&] { ++cambios; };
    pc->IntroducirCuenta(c);
    // Numero of each row of the view in its order (0: the year's marker).
    const auto numeros = [&] {
        // Numero is the third part of a row written by Filas. The closed year 2025 is there just
        // to give the marker, which shows as 0.
        QStringList n;
        for (const QString& fila : Filas(pc->Vista())) n << fila.section(u'|', 2, 2);
        return n.join(u',').toStdString();
    };
    // Filter 0 shows all, 1 the ticked and 2 the unticked lines, and the marker passes all three
    // so that more can still be asked for. Order 0 is by time, 1 by document and 2 by amount
    // whatever the side.
    const struct {
        int filtro, orden;
        const char* numeros;
    } casos[] = {
        {0, 0, "0,1,2,3,4,5"},
        {1, 0, "0,1,3"},
        {2, 0, "0,2,4,5"},
        // The marker (no document, no amount) first; FA-1 and fa-1 are one
        // text, by date: February's 2 before March's 3.
        {0, 1, "0,5,2,3,4,1"},
        // 5 (February), 5 (April), 7, 12, 30.
        {0, 2, "0,2,4,3,5,1"},
        {2, 2, "0,2,4,5"},
    };
    for (const auto& k : casos) {
        const int antes = cambios;
        pc->SetFiltroPunteo(k.filtro);
        pc->SetOrdenLineas(k.orden);
        EXPECT_EQ(pc->FiltroPunteo(), k.filtro);
        EXPECT_EQ(pc->OrdenLineas(), k.orden);
        EXPECT_EQ(numeros(), k.numeros) << k.filtro << " " << k.orden;
        // Each setter reports one change of the view, even when the value is the one already set,
        // as happens with the order in the second case.
        EXPECT_EQ(cambios, antes + 2);
    }
}

TEST_F(Extracto, ATickIsWrittenToBothRecordSetsAndTheViewKeepsItsPlace)
{
    Ejercicios({{2026, 0}});
    const QString c = QStringLiteral("43000001");
    Escribir({Simple(2026, 1, QDate(2026, 1, 5), c, true, "1"), Simple(2026, 2, QDate(2026, 2, 5), c, true, "2"),
              Simple(2026, 3, QDate(2026, 3, 5), c, true, "3")});
    auto pc = Nuevo();
    pc->IntroducirCuenta(c);
    TDataSet* V = pc->Vista();
    ASSERT_TRUE(pc->IrALinea(2026, 2, 10000));
    // The counter runs from the newest line, so entries 3, 2 and 1 have numbers 1, 2 and 3.
    const int contador = V->FieldByName("Contador")->AsInteger();
    EXPECT_EQ(contador, 2);
    pc->ActualizarFila(contador, QStringLiteral("Punteo"), Variant(1));
    pc->ActualizarFila(3, QStringLiteral("Punteo"), Variant(1)); // another row
    // Number 3 is the row of entry 1. Writing to it must not drag the view away from entry 2, on
    // which the user stands.
    EXPECT_EQ(V->FieldByName("Numero")->AsInteger(), 2);
    // Moves the cursor through the whole record set, which is why the position was checked first.
    const auto punteos = [](TDataSet* ds) {
        QStringList p;
        for (ds->First(); !ds->Eof(); ds->Next())
            p << ds->FieldByName("Numero")->AsString() + u'=' + ds->FieldByName("Punteo")->AsString();
        return p.join(u',').toStdString();
    };
    // The same ticks in opposite orders: the lines run from the newest, the view from the oldest.
    EXPECT_EQ(punteos(pc->Lineas()), "3=0,2=1,1=1");
    EXPECT_EQ(punteos(V), "1=1,2=1,3=0");
    // The ticked filter keeps its rows.
    pc->SetFiltroPunteo(1);
    EXPECT_EQ(punteos(V), "1=1,2=1");
}

TEST_F(Extracto, GoingToADateFindsTheFirstLineOnOrAfterIt)
{
    Ejercicios({{2026, 0}});
    const QString c = QStringLiteral("43000001");
    Escribir({Simple(2026, 1, QDate(2026, 1, 5), c, true, "1"), Simple(2026, 2, QDate(2026, 2, 5), c, true, "2"),
              Simple(2026, 3, QDate(2026, 2, 5), c, true, "3"), Simple(2026, 4, QDate(2026, 3, 5), c, true, "4")});
    auto pc = Nuevo();
    pc->IntroducirCuenta(c);
    // Two lines share 5 February and the first of them is taken. A date after the last line goes
    // to the last one and still counts as moved. An invalid date and 30 December 1899 both mean no
    // date: the answer is false and the view stays.
    const struct {
        QDate fecha;
        bool movida;
        int numero;
    } casos[] = {
        {QDate(2026, 1, 1), true, 1},  {QDate(2026, 2, 1), true, 2}, {QDate(2026, 2, 5), true, 2},
        {QDate(2026, 2, 6), true, 4},  {QDate(2026, 4, 1), true, 4}, {QDate(1899, 12, 30), false, 1},
        {QDate(), false, 1},
    };
    for (const auto& k : casos) {
        // Back to the first row each time, so a case that must not move is seen to stay on entry 1
        // and does not pass by chance on the row the last case left.
        pc->Vista()->First();
        EXPECT_EQ(pc->IrAFecha(k.fecha), k.movida) << k.fecha.toString().toStdString();
        EXPECT_EQ(pc->Vista()->FieldByName("Numero")->AsInteger(), k.numero) << k.fecha.toString().toStdString();
    }
}

} // namespace
