// The copy of a journal entry on a real database, once per backend: the new
// amounts, concepts and documents of its lines, what a copied line leaves
// behind (its ticking and its bill), the date refused before anything is
// written, the whole copy undone when a line is refused, and the one-line
// entry.
#include "accounting/qzDuplicarAsiento.h"

#include "accounting/dmZEVEjercicios.h"
#include "framework/data/kxClock.h"
#include "journalDatabase.h"

#include <QDateTime>

using namespace accounting;

namespace {

// Runs the duplication of a journal entry against a real database holding one source entry,
// 2024/15, set up anew for each test. A test loads the source with Cargar, changes the date,
// concept, document or amount, calls Duplicar and reads the tables back as text rows. The year
// counter, the fixed clock and the company's decimals decide the number, default date and rounding
// of a copy, so the expected values rest on SetUp. Refusals are checked by comparing snapshots of
// the tables from before and after the call.
class DuplicarAsiento : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        // The rounding of scaled amounts depends on this: with two decimals 13.332 becomes 13.33
        // in the copy test.
        masters::RegistroEmpresaActiva().Decimales = 2;
        // Loading proposes the current date for the copy, so the clock is fixed to make that date
        // predictable.
        SetCurrentDateTime(QDateTime(QDate(2024, 11, 8), QTime(10, 0)));
        auto ejercicios = Make<TdcZEVEjercicios>();
        for (int year : {2023, 2024}) ejercicios->AddEjercicio(year);
        // State 1 is what the date check reports as closed: a date in 2023 finds its year and is
        // still refused, unlike one in 2030, which finds no year.
        Exec(QStringLiteral("UPDATE ZEVEjercicios SET Estado = 1 WHERE Empresa = 1 AND Ejercicio = 2023"));
        // The counter holds the last number given, so the first copy made in 2024 takes 21.
        Exec(QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = 20 WHERE Empresa = 1 AND Ejercicio = 2024"));
        // Entry 2024/15, a sale: the customer's debit ticked and linked to
        // bill 5, the income and the VAT of another concept and document.
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Fecha, Mes, Justificante, "
                            "Comentario, Diario) VALUES (1, 2024, 15, 1, 1, '2024-03-04 00:00:00', 3, 77, 'Nota', 2)"));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Documento, Signo, "
                            "Importe, FacturaLibro, FacturaNumero, Efecto, Punteo, FechaValor, Modelo, ModeloLinea) VALUES "
                            "(1, 2024, 15, 20000, '70000001', 'Venta', 'F-1', 'H', 40, 0, NULL, NULL, 0, NULL, NULL, NULL), "
                            "(1, 2024, 15, 10000, '43000001', 'Venta', 'F-1', 'D', 100, 2, 3, 5, 1, '2024-03-10 00:00:00', 4, 20000), "
                            "(1, 2024, 15, 30000, '47700001', 'IVA aparte', 'F-2', 'H', 60, 0, NULL, 6, 1, '2024-03-11 00:00:00', NULL, NULL)"));
    }
    void TearDown() override
    {
        // The fixed time of SetUp is replaced by a null one, so that 8 November 2024 does not
        // reach the tests that run later in the same process.
        SetCurrentDateTime(QDateTime());
        JournalDatabase::TearDown();
    }
    // An entry's key is the pair year and number, in that order; Duplicar and CrearAsiento give
    // back the key of the new entry in the same shape. The company is not part of it, which is why
    // the queries name company 1 themselves.
    static Variant Clave(int ejercicio, int numero) { return VarArrayOf({Variant(ejercicio), Variant(numero)}); }
    // The lines of an entry: Linea|Cuenta|Concepto|Documento|Signo|Importe|
    // FacturaLibro|FacturaNumero|Efecto|Punteo|FechaValor|Modelo|ModeloLinea.
    QStringList Lineas(int ejercicio, int numero)
    {
        // The amount is left out of this query, so the rows come back with twelve columns and the
        // loop below adds the thirteenth.
        QStringList rows = Rows(QStringLiteral("SELECT Linea, Cuenta, Concepto, Documento, Signo, FacturaLibro, FacturaNumero, Efecto, "
                                               "Punteo, FechaValor, Modelo, ModeloLinea FROM ZEVAsientosLin WHERE Empresa = 1 AND "
                                               "Ejercicio = %1 AND Numero = %2 ORDER BY Linea")
                                    .arg(ejercicio)
                                    .arg(numero));
        // The amount in the sixth place, read as money (both backends alike).
        for (QString& row : rows) {
            // The row is cut at the bars, so a concept or document containing a bar would shift
            // the columns. Column 0 is the line number, which finds the amount of that same line;
            // index 5 puts it right after the sign.
            QStringList columns = row.split(u'|');
            const Money importe = MoneyOf(QStringLiteral("SELECT Importe FROM ZEVAsientosLin WHERE Empresa = 1 AND Ejercicio = %1 "
                                                         "AND Numero = %2 AND Linea = %3")
                                              .arg(ejercicio)
                                              .arg(numero)
                                              .arg(columns[0]));
            columns.insert(5, importe.ToSqlText());
            row = columns.join(u'|');
        }
        return rows;
    }
    // Expected amounts pass through the same ToSqlText as those read from the database, so "12.5"
    // and a stored 12.50 compare equal whatever number of decimals the text form has.
    static QString A(const char* text) { return M(text).ToSqlText(); }
    // What the database holds of every entry, to see that nothing changed.
    QStringList Todo()
    {
        // The total count of lines at the end catches lines left behind without a header, which
        // neither the header list nor the lines of entry 15 would show. The counters show a number
        // that was taken and not given back.
        return Rows(QStringLiteral("SELECT Ejercicio, Numero, Estado, Tipo, Fecha, Mes FROM ZEVAsientosCab ORDER BY Ejercicio, Numero")) +
               Lineas(2024, 15) + Rows(QStringLiteral("SELECT Ejercicio, ContadorAsientos FROM ZEVEjercicios ORDER BY Ejercicio")) +
               Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin"));
    }
    // Gives the message of the error that f raises, or a fixed mark when it raises none, so that
    // tests can ask for an exact text or just for some error. An exception not derived from
    // EkxBase is not caught here and fails the test.
    static QString Mensaje(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(DuplicarAsiento, LoadingTakesTodayAndTheFirstLine)
{
    TpcDuplicarAsiento dup(nullptr, conn.get());
    dup.Cargar(Clave(2024, 15));
    EXPECT_TRUE(dup.TieneLineas());
    EXPECT_EQ(dup.NuevaFecha, QDate(2024, 11, 8));
    EXPECT_EQ(dup.NuevoConcepto, QStringLiteral("Venta"));
    EXPECT_EQ(dup.NuevoDocumento, QStringLiteral("F-1"));
    EXPECT_EQ(dup.NuevoImporte, M("100"));
    // Entry 16 has no header yet, so loading it is an error.
    EXPECT_NE(Mensaje([&] { dup.Cargar(Clave(2024, 16)); }), QStringLiteral("<no error>"));

    // With a header and no lines the same key loads without error, and TieneLineas tells the
    // difference.
    Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo) VALUES (1, 2024, 16, 0, 1)"));
    dup.Cargar(Clave(2024, 16));
    EXPECT_FALSE(dup.TieneLineas());
}

// Each copy starts from entry 2024/15 (lines of 100, 40 and 60) and is dated
// 20 May 2024; the copied lines always come unticked and without bill.
TEST_F(DuplicarAsiento, TheCopyTakesTheNewConceptDocumentAndAmount)
{
    const struct {
        const char* caso;
        const char* concepto;
        const char* documento;
        const char* importe;
        QStringList lineas;
    } casos[] = {
        {"nothing changed", "Venta", "F-1", "100",
         {"10000|43000001|Venta|F-1|D|" + A("100") + "|2|<null>|<null>|0|<null>|4|20000",
          "20000|70000001|Venta|F-1|H|" + A("40") + "|0|<null>|<null>|0|<null>|<null>|<null>",
          "30000|47700001|IVA aparte|F-2|H|" + A("60") + "|0|<null>|<null>|0|<null>|<null>|<null>"}},
        // 40 x 200 / 100 = 80, 60 x 200 / 100 = 120; the other concept and
        // document stay.
        {"new amount, concept and document", "Cobro", "F-9", "200",
         {"10000|43000001|Cobro|F-9|D|" + A("200") + "|2|<null>|<null>|0|<null>|4|20000",
          "20000|70000001|Cobro|F-9|H|" + A("80") + "|0|<null>|<null>|0|<null>|<null>|<null>",
          "30000|47700001|IVA aparte|F-2|H|" + A("120") + "|0|<null>|<null>|0|<null>|<null>|<null>"}},
        {"amount 0", "Venta", "F-1", "0",
         {"10000|43000001|Venta|F-1|D|" + A("0") + "|2|<null>|<null>|0|<null>|4|20000",
          "20000|70000001|Venta|F-1|H|" + A("0") + "|0|<null>|<null>|0|<null>|<null>|<null>",
          "30000|47700001|IVA aparte|F-2|H|" + A("0") + "|0|<null>|<null>|0|<null>|<null>|<null>"}},
        // 40 x 33.33 / 100 = 13.332 -> 13.33; 60 x 33.33 / 100 = 19.998 -> 20.
        {"amount rounded to the company's decimals", "Venta", "F-1", "33.33",
         {"10000|43000001|Venta|F-1|D|" + A("33.33") + "|2|<null>|<null>|0|<null>|4|20000",
          "20000|70000001|Venta|F-1|H|" + A("13.33") + "|0|<null>|<null>|0|<null>|<null>|<null>",
          "30000|47700001|IVA aparte|F-2|H|" + A("20") + "|0|<null>|<null>|0|<null>|<null>|<null>"}},
    };
    // The cases share one database, so their copies take 21, 22, 23 and 24; the variable follows
    // the year's counter.
    int numero = 20;
    for (const auto& c : casos) {
        TpcDuplicarAsiento dup(nullptr, conn.get());
        dup.Cargar(Clave(2024, 15));
        // The new values are set after Cargar, because loading fills these fields from the clock
        // and the first line.
        dup.NuevaFecha = QDate(2024, 5, 20);
        dup.NuevoConcepto = QString::fromUtf8(c.concepto);
        dup.NuevoDocumento = QString::fromUtf8(c.documento);
        dup.NuevoImporte = M(c.importe);
        Variant clave;
        dup.Duplicar(clave);
        ++numero;
        const VariantList k = clave.Elements();
        ASSERT_EQ(k.size(), 2) << c.caso;
        EXPECT_EQ(k[0].ToInt(), 2024) << c.caso;
        EXPECT_EQ(k[1].ToInt(), numero) << c.caso;
        // A draft of the source's type, justification and comment, period 5.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, Tipo, Fecha, Mes, Justificante, Comentario, Diario FROM ZEVAsientosCab "
                                      "WHERE Empresa = 1 AND Ejercicio = 2024 AND Numero = %1")
                           .arg(numero)),
                  QStringList{"0|1|20-05-2024|5|77|Nota|<null>"})
            << c.caso;
        // Joined into one text, a missing or extra line shows up as a difference too, not just a
        // changed one.
        EXPECT_EQ(Lineas(2024, numero).join(u'\n').toStdString(), c.lineas.join(u'\n').toStdString()) << c.caso;
        EXPECT_EQ(Rows(QStringLiteral("SELECT ContadorAsientos FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = 2024")),
                  QStringList{QString::number(numero)})
            << c.caso;
    }
}

// A date the year refuses writes nothing: no header, no line, no number,
// and the source as it was.
TEST_F(DuplicarAsiento, ARefusedDateWritesNothing)
{
    // An empty message marks the case in which just the beginning of the text is compared. Type 0
    // is an opening entry, which the year accepts on 1 January alone, so 1 June is refused
    // although 2024 is open.
    const struct {
        QDate fecha;
        int tipo;
        QString mensaje;
    } casos[] = {
        {QDate(2023, 6, 1), 1, QStringLiteral("El Ejercicio 2023 esta cerrado. ")},
        {QDate(2030, 6, 1), 1, QString()},
        {QDate(2024, 6, 1), 0, QStringLiteral("Ejercicio: 2024 La Fecha para el asiento de Apertura debe ser 01-01-2024")},
    };
    for (const auto& c : casos) {
        Exec(QStringLiteral("UPDATE ZEVAsientosCab SET Tipo = %1 WHERE Empresa = 1 AND Ejercicio = 2024 AND Numero = 15").arg(c.tipo));
        // The snapshot is taken after the type is changed, otherwise that update would count as
        // something the copy wrote.
        const QStringList antes = Todo();
        TpcDuplicarAsiento dup(nullptr, conn.get());
        dup.Cargar(Clave(2024, 15));
        dup.NuevaFecha = c.fecha;
        dup.NuevoImporte = M("200");
        Variant clave;
        const QString mensaje = Mensaje([&] { dup.Duplicar(clave); });
        if (c.mensaje.isEmpty()) EXPECT_TRUE(mensaje.startsWith(QStringLiteral("No existe ningun ejercicio para la fecha "))) << mensaje.toStdString();
        else EXPECT_EQ(mensaje.toStdString(), c.mensaje.toStdString());
        EXPECT_EQ(Todo(), antes) << c.fecha.toString(Qt::ISODate).toStdString();
        // The caller's key stays empty when the copy is refused, so it cannot be mistaken for that
        // of a new entry.
        EXPECT_TRUE(clave.IsEmpty());
    }
}

// A line the line rules refuse (an account without sign) undoes the whole
// copy: its header, its earlier lines and its number.
TEST_F(DuplicarAsiento, ARefusedLineUndoesTheWholeCopy)
{
    // The broken line is the last by number, so the refusal has earlier lines to undo. No entry
    // number is needed in the condition, since entry 15 is the one with lines at this point.
    Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Signo = NULL WHERE Empresa = 1 AND Linea = 30000"));
    const QStringList antes = Todo();
    TpcDuplicarAsiento dup(nullptr, conn.get());
    dup.Cargar(Clave(2024, 15));
    dup.NuevaFecha = QDate(2024, 5, 20);
    Variant clave;
    EXPECT_NE(Mensaje([&] { dup.Duplicar(clave); }), QStringLiteral("<no error>"));
    EXPECT_EQ(Todo(), antes);
    // Mended, the same component copies it, with the number the failed copy
    // gave back.
    Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Signo = 'H' WHERE Empresa = 1 AND Linea = 30000"));
    dup.Cargar(Clave(2024, 15));
    dup.NuevaFecha = QDate(2024, 5, 20);
    dup.Duplicar(clave);
    // 21 follows the counter's 20, so the failed attempt used up no number.
    EXPECT_EQ(clave.Elements().value(1).ToInt(), 21);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND Numero = 21")), QStringList{"3"});
}

TEST_F(DuplicarAsiento, TheOneLineEntry)
{
    TpcDuplicarAsiento dup(nullptr, conn.get());
    Variant clave;
    // No Cargar comes before this: the entry is built from the arguments alone. The year 2024 and
    // period 2 come from the date, the line gets number 10000, and "Haber" is stored as the sign
    // H.
    dup.CrearAsiento(QStringLiteral("57000001"), QStringLiteral("Traspaso"), clave, M("12.5"), QStringLiteral("Haber"),
                     QStringLiteral("T-3"), QString(), QDate(2024, 2, 29));
    EXPECT_EQ(clave.Elements().value(0).ToInt(), 2024);
    EXPECT_EQ(clave.Elements().value(1).ToInt(), 21);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, Tipo, Fecha, Mes FROM ZEVAsientosCab WHERE Empresa = 1 AND Ejercicio = 2024 AND Numero = 21")),
              QStringList{"0|1|29-02-2024|2"});
    EXPECT_EQ(Lineas(2024, 21), QStringList{"10000|57000001|Traspaso|T-3|H|" + A("12.5") + "|0|<null>|<null>|0|<null>|<null>|<null>"});
    // 2023 is closed, so the same component that has just created an entry refuses this one.
    EXPECT_NE(Mensaje([&] {
                  dup.CrearAsiento(QStringLiteral("57000001"), QString(), clave, M("1"), QStringLiteral("D"), QString(), QString(),
                                   QDate(2023, 2, 1));
              }),
              QStringLiteral("<no error>"));
    // Two headers remain, the source and entry 21; the refused entry left none.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = 1")), QStringList{"2"});
}

} // namespace
