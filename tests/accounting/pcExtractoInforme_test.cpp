// The statement's print and open items over lines written by hand: the
// period the print proposes from the grid's current row, the dates of a
// period text, the balance before a period with the period's lines and
// sums, and the documents whose debits and credits do not cancel out. Every
// expected value was worked out by hand from the lines below.
#include "accounting/pcExtractoInforme.h"

#include "accounting/extractoLineasPrueba.h"
#include "framework/data/kxFilters.h"

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

using namespace accounting;

namespace {

QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

QString Texto(const Money& m) { return m.ToSqlText(); }

// The statement as the grid shows it, the oldest line first: the
// more-lines marker on top, then five lines, each with the balance after it.
QList<TKxLineaExtracto> Extracto()
{
    return {
        {QDate(), "", "", "", ""},
        {D(3, 1), "F-1", "100", "", "100"},
        {D(10, 2), "F-2", "", "40", "60"},
        {D(10, 2), "F-3", "25.5", "", "85.5"},
        {D(15, 3), "F-4", "", "10.25", "75.25"},
        {D(20, 4), "F-5", "74.75", "", "150"},
    };
}

class InformeExtracto : public ::testing::Test {
protected:
    void SetUp() override { owner = std::make_unique<QObject>(); }
    std::unique_ptr<QObject> owner;
};

// ------------------------------------------------------------ the period proposed

TEST_F(InformeExtracto, TheProposedPeriodRunsFromTheRowAfterTheCurrentOneToTheLastRow)
{
    QList<TKxLineaExtracto> sinMarcador = Extracto().mid(1);
    const struct {
        const char* caso;
        bool marcador;
        int actual; // RecNo
        const char* periodo;
        QDate desde, hasta;
    } casos[] = {
        {"the current row in the middle", true, 3, "10-02-2026..20-04-2026", D(10, 2), D(20, 4)},
        {"the current row before the last", true, 5, "20-04-2026..20-04-2026", D(20, 4), D(20, 4)},
        {"the current row the last, the first a marker: an open start", true, 6, "..20-04-2026", QDate(), D(20, 4)},
        {"the current row the marker: from the oldest line", true, 1, "03-01-2026..20-04-2026", D(3, 1), D(20, 4)},
        {"the current row the last, no marker: from the first row", false, 5, "03-01-2026..20-04-2026", D(3, 1), D(20, 4)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDataSet* ds = KxLineasExtracto(owner.get(), c.marcador ? Extracto() : sinMarcador);
        ds->SetRecNo(c.actual);
        const QString periodo = PeriodoPropuestoExtracto(ds);
        EXPECT_EQ(periodo, QLatin1String(c.periodo));
        EXPECT_EQ(ds->RecNo(), c.actual); // the grid stays where it was
        // The text reads back as the same dates.
        QDate desde, hasta;
        TextToDateRange(periodo, desde, hasta);
        EXPECT_EQ(desde, c.desde);
        EXPECT_EQ(hasta, c.hasta);
    }
    TDataSet* vacio = KxLineasExtracto(owner.get(), {});
    EXPECT_EQ(PeriodoPropuestoExtracto(vacio), QString());
}

// ------------------------------------------------------------ a period's dates

TEST_F(InformeExtracto, APeriodTextGivesItsDates)
{
    const QDate hoy = D(10, 5);
    const struct {
        const char* texto;
        QDate desde, hasta;
    } casos[] = {
        {"01-02-2026..28-02-2026", D(1, 2), D(28, 2)},
        {"01-02-2026..", D(1, 2), D(31, 12, 9999)},
        {"..28-02-2026", QDate(), D(28, 2)},
        {"15-03-2026", D(15, 3), D(15, 3)},
        {"Mes pasado", D(1, 4), D(30, 4)},
        {"mes pasado", D(1, 4), D(30, 4)},
        {"Hasta hoy", QDate(), D(10, 5)},
        {"Marzo", D(1, 3), D(31, 3)},
        {"", QDate(), D(31, 12, 9999)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        QDate desde = D(1, 1, 2000), hasta = D(1, 1, 2000);
        FechasPeriodoExtracto(QLatin1String(c.texto), desde, hasta, hoy);
        EXPECT_EQ(desde, c.desde);
        EXPECT_EQ(hasta, c.hasta);
    }
}

// ------------------------------------------------------------ the opening balance and the lines

TEST_F(InformeExtracto, ThePeriodTakesTheBalanceBeforeItItsLinesAndTheirSums)
{
    TDataSet* ds = KxLineasExtracto(owner.get(), Extracto());
    const QDate hoy = D(10, 5);
    const struct {
        const char* periodo;
        const char* saldoAnterior;
        QList<int> filas; // 0-based rows of the grid
        const char* debe;
        const char* haber;
    } casos[] = {
        // February and March: the balance after the January line.
        {"01-02-2026..31-03-2026", "100", {2, 3, 4}, "25.5", "50.25"},
        // After the last line: its balance, no line, zero sums.
        {"21-04-2026..", "150", {}, "0", "0"},
        {"21-04-2026..31-12-2026", "150", {}, "0", "0"},
        // An open start stops at the first dated row; the marker passed
        // has no balance.
        {"..10-02-2026", "0", {1, 2, 3}, "125.5", "40"},
        // One day: both lines of that day.
        {"10-02-2026", "100", {2, 3}, "25.5", "40"},
        // A named period: April.
        {"Mes pasado", "75.25", {5}, "74.75", "0"},
        // A start between two lines.
        {"11-02-2026..", "85.5", {4, 5}, "74.75", "10.25"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.periodo);
        const TPeriodoExtracto p = CalcularPeriodoExtracto(ds, QLatin1String(c.periodo), hoy);
        EXPECT_EQ(Texto(p.SaldoAnterior), QLatin1String(c.saldoAnterior));
        EXPECT_EQ(p.Filas, c.filas);
        EXPECT_EQ(Texto(p.TotalDebe), QLatin1String(c.debe));
        EXPECT_EQ(Texto(p.TotalHaber), QLatin1String(c.haber));
    }
}

TEST_F(InformeExtracto, ATickedRowIsOneWhosePunteoIsAboveZero)
{
    TDataSet* ds = KxLineasExtracto(owner.get(), {{D(1, 1), "A", "1", "", "1", 1},
                                                  {D(2, 1), "A", "1", "", "2", 0},
                                                  {D(3, 1), "A", "1", "", "3", 2},
                                                  {QDate(), "", "", "", ""}});
    EXPECT_EQ((QList<bool>{FilaPunteada(ds, 0), FilaPunteada(ds, 1), FilaPunteada(ds, 2), FilaPunteada(ds, 3)}),
              (QList<bool>{true, false, true, false}));
}

// ------------------------------------------------------------ the open items

// The shown table, row by row: Documento (<null> when null), date, debit
// and credit.
QStringList Filas(TDataSet* ds)
{
    QStringList out;
    if (!ds || !ds->Active()) return out;
    for (int r = 1; r <= ds->RecordCount(); ++r) {
        ds->SetRecNo(r);
        const TField* doc = ds->FieldByName(QStringLiteral("Documento"));
        const TField* fecha = ds->FieldByName(QStringLiteral("Fecha"));
        out << QStringList{doc->IsNull() ? QStringLiteral("<null>") : doc->AsString(),
                           fecha->IsNull() ? QStringLiteral("<null>") : fecha->AsDateTime().date().toString(QStringLiteral("dd-MM-yyyy")),
                           ds->FieldByName(QStringLiteral("Debe"))->IsNull() ? QString() : Texto(ds->FieldByName(QStringLiteral("Debe"))->AsCurrency()),
                           ds->FieldByName(QStringLiteral("Haber"))->IsNull() ? QString() : Texto(ds->FieldByName(QStringLiteral("Haber"))->AsCurrency())}
                   .join(u'|');
    }
    return out;
}

TEST_F(InformeExtracto, TheOpenItemsKeepTheDocumentsWhoseLinesDoNotCancelOut)
{
    const char* anioAnterior = "2025 : Pulse [F9] ::::::::::";
    const QByteArray marcador = KxMarcadorConcepto().toUtf8();
    const QByteArray docMarcador = KxMarcadorDocumento().toUtf8();
    const struct {
        const char* caso;
        QList<TKxLineaExtracto> lineas;
        QStringList vivos;
    } casos[] = {
        {"a ticked pair that cancels out is left out, a ticked single line stays",
         {{D(5, 1), "FRA-1", "121", "", "121", 1},
          {D(9, 1), "FRA-1", "", "121", "0", 1},
          {D(12, 1), "FRA-2", "50", "", "50", 1}},
         {"FRA-2|12-01-2026|50|"}},
        {"blank documents form one group: null and empty together",
         {{D(5, 1), "", "30", "", "30"}, {D(6, 1), "B", "7", "", "37"}, {D(9, 1), nullptr, "", "30", "7"}},
         {"B|06-01-2026|7|"}},
        {"a blank document that does not cancel out shows all its lines",
         {{D(5, 1), "", "30", "", "30"}, {D(9, 1), nullptr, "", "20", "10"}},
         {"<null>|09-01-2026||20", "|05-01-2026|30|"}},
        {"documents that differ in letter case are different documents",
         {{D(1, 1), "F1", "100", "", "100"}, {D(2, 1), "f1", "", "100", "0"}, {D(3, 1), "F1", "", "100", "-100"}},
         {"f1|02-01-2026||100"}},
        {"a document whose lines sum to zero in three lines",
         {{D(1, 1), "R-7", "10", "", "10"}, {D(2, 1), "R-7", "5", "", "15"}, {D(3, 1), "R-7", "", "15", "0"},
          {D(4, 1), "R-8", "", "0.01", "-0.01"}},
         {"R-8|04-01-2026||0.01"}},
        {"the marker rows are never open items, not even beside a live blank document",
         {{QDate(), docMarcador.constData(), "", "", "", 0, marcador.constData()},
          {QDate(), nullptr, "", "", "", 0, anioAnterior},
          {D(4, 1), nullptr, "12", "", "12"}},
         {"<null>|04-01-2026|12|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDataSet* lineas = KxLineasExtracto(owner.get(), c.lineas);
        TpcDocumentosVivos dv;
        int decorados = 0;
        dv.DecorarCampos = [&](TkxMemoryDataSet* t) {
            EXPECT_EQ(t, dv.Tabla());
            ++decorados;
        };
        dv.SetLineas(lineas);
        EXPECT_TRUE(dv.SoloVivos());
        EXPECT_EQ(dv.Orden(), int(TpcDocumentosVivos::Documento));
        EXPECT_EQ(Filas(dv.Tabla()), c.vivos);
        EXPECT_EQ(decorados, 1);
        // The copy holds every row; the lines handed over are untouched.
        EXPECT_EQ(dv.Origen()->RecordCount(), c.lineas.size());
        EXPECT_EQ(lineas->RecordCount(), c.lineas.size());
    }
}

TEST_F(InformeExtracto, AllTheLinesAndTheOrdersOfTheOpenItems)
{
    const QByteArray marcador = KxMarcadorConcepto().toUtf8();
    const QByteArray docMarcador = KxMarcadorDocumento().toUtf8();
    TDataSet* lineas = KxLineasExtracto(owner.get(), {
                                                         {QDate(), docMarcador.constData(), "", "", "", 0, marcador.constData()},
                                                         {D(3, 1), "b-2", "30", "", "30", 0, "cobro"},
                                                         {D(1, 1), "A-1", "", "20", "10", 0, "Abono"},
                                                         {D(2, 1), "a-1", "5", "", "15", 0, "venta"},
                                                         {D(4, 1), "C-3", "", "30", "-15", 0, "Banco"},
                                                     });
    TpcDocumentosVivos dv;
    dv.SetLineas(lineas);
    // The copy, Documento then Fecha descending ("=" sorts before the
    // letters; "a-1" and "A-1" apart, the lower case one above).
    EXPECT_EQ(Filas(dv.Origen()), (QStringList{"C-3|04-01-2026||30", "b-2|03-01-2026|30|", "a-1|02-01-2026|5|",
                                               "A-1|01-01-2026||20", KxMarcadorDocumento() + "|<null>||"}));
    // Every document is live; the marker is left out.
    EXPECT_EQ(Filas(dv.Tabla()),
              (QStringList{"A-1|01-01-2026||20", "a-1|02-01-2026|5|", "b-2|03-01-2026|30|", "C-3|04-01-2026||30"}));

    dv.SetOrden(TpcDocumentosVivos::Importe);
    dv.SetSoloVivos(false); // "Todos": every row, the marker too, by document again
    EXPECT_FALSE(dv.SoloVivos());
    EXPECT_EQ(dv.Orden(), int(TpcDocumentosVivos::Documento));
    EXPECT_EQ(dv.Tabla()->RecNo(), 1); // placed on its first row
    EXPECT_EQ(Filas(dv.Tabla()), (QStringList{KxMarcadorDocumento() + "|<null>||", "A-1|01-01-2026||20",
                                              "a-1|02-01-2026|5|", "b-2|03-01-2026|30|", "C-3|04-01-2026||30"}));

    // The orders: the concepts of the rows in each, texts ignoring case.
    const auto conceptos = [&] {
        QStringList out;
        TDataSet* t = dv.Tabla();
        for (int r = 1; r <= t->RecordCount(); ++r) {
            t->SetRecNo(r);
            out << t->FieldByName(QStringLiteral("Concepto"))->AsString().left(4);
        }
        return out;
    };
    const struct {
        int orden;
        QStringList conceptos;
    } casos[] = {
        // Importe: the marker has none (first), then 5, 20, 30 (by date).
        {TpcDocumentosVivos::Importe, {"[F9]", "vent", "Abon", "cobr", "Banc"}},
        {TpcDocumentosVivos::Fecha, {"[F9]", "Abon", "vent", "cobr", "Banc"}},
        {TpcDocumentosVivos::Concepto, {"[F9]", "Abon", "Banc", "cobr", "vent"}},
        // Signo: "D" before "H", the marker without sign first.
        {TpcDocumentosVivos::Signo, {"[F9]", "vent", "cobr", "Abon", "Banc"}},
        {TpcDocumentosVivos::Documento, {"[F9]", "Abon", "vent", "cobr", "Banc"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.orden);
        dv.SetOrden(c.orden);
        EXPECT_EQ(dv.Orden(), c.orden);
        EXPECT_EQ(conceptos(), c.conceptos);
    }
}

} // namespace
