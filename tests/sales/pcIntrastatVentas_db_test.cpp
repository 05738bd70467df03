// The lines of the intra-community sales delivery notes that the Intrastat
// dispatches read, once per backend: the current company's notes of VAT
// regime 4 only, by delivery-note date (notes without invoice too) or by
// their invoice's date (only invoiced ones), ordered by date; the period
// travels as a bound value (a text that is not a period is refused, never
// written into the SQL); the reader the library registers is this one.
#include "sales/pcIntrastatVentas.h"
#include "sales/salesLibrary.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"

#include "salesDbTest.h"

using namespace sales;

namespace {

QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class IntrastatVentas : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        // A1 (April, invoiced in May), A2 (April, not invoiced), A3 (March,
        // invoiced in April), A4 national, and company 2's A1.
        Nota(1, "A1", D(2026, 4, 20), 4, "F1", 2);
        Nota(1, "A2", D(2026, 4, 10), 4, "", 0);
        Nota(1, "A3", D(2026, 3, 30), 4, "F3", 2);
        Nota(1, "A4", D(2026, 4, 15), 0, "", 2);
        Nota(2, "A1", D(2026, 4, 12), 4, "", 2);
        Exec(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Fecha) VALUES (1, 'F1', %1), (1, 'F3', %2)")
                 .arg(conn->Dialect().DateTimeLiteral(D(2026, 5, 2)), conn->Dialect().DateTimeLiteral(D(2026, 4, 1))));
    }
    void Nota(int empresa, const char* numero, const QDateTime& fecha, int regimen, const char* factura, int estado)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, Cotizacion, RegimenIVA, "
                            "NumFactura, Estado, VenPais, IncotermsCodigo, IntrastatDeclarar, IntrastatNaturaleza, "
                            "IntrastatModoTransporte) VALUES (%1, '%2', %3, 1, 1, %4, %5, %6, 'FR', 'EXW', 1, '11', '3')")
                 .arg(empresa)
                 .arg(QString::fromLatin1(numero), conn->Dialect().DateTimeLiteral(fecha))
                 .arg(regimen)
                 .arg(*factura ? QStringLiteral("'%1'").arg(QString::fromLatin1(factura)) : QStringLiteral("NULL"))
                 .arg(estado));
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe, "
                            "IntrastatCodigoNC, IntrastatPaisOrigen, IntrastatRegimenEstadistico, IntrastatMasaNeta, "
                            "IntrastatImporteFacturado) VALUES (%1, '%2', 10000, 'P1', 1, 10, '73181535', 'ES', 1, 2.5, 10)")
                 .arg(empresa)
                 .arg(QString::fromLatin1(numero)));
    }
    QStringList Leidas(const QString& periodo, bool porAlbaran)
    {
        QStringList out;
        for (const tax::TLineaIntrastat& l : LineasIntrastatVentas(*conn, periodo, porAlbaran))
            out << QStringLiteral("%1|%2|%3|%4").arg(l.Numero).arg(l.Estado).arg(l.CodigoNC, l.MasaNeta.ToSqlText());
        return out;
    }
};

TEST_F(IntrastatVentas, TheNotesOfThePeriodAreReadByNoteOrInvoiceDate)
{
    struct Case {
        const char* what;
        const char* periodo;
        bool porAlbaran;
        QStringList filas;
    };
    const Case cases[] = {
        {"April by note date: invoiced or not", "01-04-2026..30-04-2026", true,
         {"A2|0|73181535|2.5", "A1|2|73181535|2.5"}},
        {"April by invoice date: the one invoiced in April", "01-04-2026..30-04-2026", false, {"A3|2|73181535|2.5"}},
        {"any date", "", true, {"A3|2|73181535|2.5", "A2|0|73181535|2.5", "A1|2|73181535|2.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Leidas(QString::fromLatin1(c.periodo), c.porAlbaran), c.filas);
    }
}

TEST_F(IntrastatVentas, APeriodThatIsNotOneIsRefused)
{
    try {
        LineasIntrastatVentas(*conn, QStringLiteral("2026') OR 1=1 --"), true);
        ADD_FAILURE() << "no refusal";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Período Incorrecto: "))) << e.Message().toStdString();
    }
}

TEST_F(IntrastatVentas, TheLibraryRegistersTheDispatchesReader)
{
    RegisterLibraries({&sales::Library()});
    ASSERT_TRUE(static_cast<bool>(tax::LectorIntrastat(tax::TFlujoIntrastat::Expedicion)));
    EXPECT_EQ(tax::LectorIntrastat(tax::TFlujoIntrastat::Expedicion)(*conn, QStringLiteral("01-04-2026..30-04-2026"), false)
                  .size(),
              1);
}

} // namespace
