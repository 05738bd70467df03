// The line detail's inspection, once per backend: the latest inspection of
// the line's warehouse on or before the note's date; and the copies of the
// line print.
#include "sales/pcDetalleLineaAlbaran.h"

#include "framework/data/kxDataSet.h"
#include "products/dmAlmacenes.h"

#include "salesDbTest.h"

using namespace sales;

namespace {

// The hour defaults to midnight, so a plain date compares equal to an inspection stored for that
// day, while D(2026, 3, 10, 15) lies fifteen hours after it.
QDateTime D(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

class LineInspection : public SalesDbTest {};

TEST_F(LineInspection, LatestOnOrBeforeTheNoteDate)
{
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "ALM"}, {"Descripcion", "Central"}});
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "B"}, {"Descripcion", "Puerto"}});
    Insert(QStringLiteral("AlmacenesInspecciones"), {{"Almacen", "ALM"}, {"Fecha", D(2026, 3, 1)}, {"PorcHumedad", 11.5}});
    Insert(QStringLiteral("AlmacenesInspecciones"), {{"Almacen", "ALM"}, {"Fecha", D(2026, 3, 10)}, {"PorcHumedad", 12.5}});
    Insert(QStringLiteral("AlmacenesInspecciones"), {{"Almacen", "B"}, {"Fecha", D(2026, 3, 4)}, {"PorcHumedad", 9.0}});
    struct TCase {
        const char* Almacen;
        QDateTime Fecha;
        const char* Esperada; // dd-MM-yyyy, empty: none
    };
    // ALM was inspected on 1 and 10 March. A note of the 9th gets the 1st and a note of the 10th
    // gets the 10th, at midnight as well as at 15:00, so the limit is inclusive. A note of 28
    // February precedes both and gets none, and an empty warehouse code gets none either.
    const TCase cases[] = {
        {"ALM", D(2026, 3, 5), "01-03-2026"}, {"ALM", D(2026, 3, 10, 15), "10-03-2026"}, {"ALM", D(2026, 3, 9), "01-03-2026"}, {"ALM", D(2026, 3, 10), "10-03-2026"},
        {"ALM", D(2026, 2, 28), ""},          {"B", D(2026, 3, 5), "04-03-2026"},         {"B", D(2026, 3, 3), ""},
        {"", D(2026, 3, 5), ""},
    };
    auto dc = Make<products::TdcAlmacenesInspecciones>();
    for (const TCase& c : cases) {
        const bool hay = BuscarInspeccionAlmacen(*dc, QString::fromLatin1(c.Almacen), c.Fecha);
        // The field is read only when a row was found. Otherwise the text stays empty, which is
        // how the table writes "none".
        const QString fecha =
            hay && !dc->DataSet()->IsEmpty() ? dc->FieldByName(QStringLiteral("Fecha"))->AsDateTime().toString(QStringLiteral("dd-MM-yyyy")) : QString();
        EXPECT_EQ(fecha.toStdString(), c.Esperada) << c.Almacen << " " << c.Fecha.toString().toStdString();
        // Qt compares an empty string and a null one as equal, so an expected "" makes the right
        // side false.
        EXPECT_EQ(hay, QString::fromLatin1(c.Esperada) != QString()) << c.Almacen;
        if (hay) EXPECT_EQ(dc->DataSet()->RecordCount(), 1);
    }
}

TEST(LinePrintCopies, OutsideOneToHundredPrintsOne)
{
    // Both ends of the range are tried with their neighbours: 1 and 100 stay as they are, while 0
    // and 101 fall back to 1, as does a negative number.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {100, 100}, {101, 1}, {-3, 1}};
    for (const auto& [copias, esperadas] : cases) EXPECT_EQ(CopiasLineaAlbaran(copias), esperadas) << copias;
}

} // namespace
