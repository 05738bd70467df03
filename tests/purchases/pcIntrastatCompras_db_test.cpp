// The lines of the intra-community purchase delivery notes that the
// Intrastat arrivals read, once per backend: only the current company's
// notes whose invoice is of VAT regime 4 (a note without invoice is not
// read), by delivery-note date or by the invoice's date, ordered by the
// declaration's key rather than by date; the period travels as a bound
// value; the reader the library registers is this one, and the
// declaration groups what it reads.
#include "purchases/pcIntrastatCompras.h"
#include "purchases/purchasesLibrary.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "masters/qzParametrosEmpresa.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestQuestions.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Each note left out differs from the ones read in a single respect that matters: the regime for
// C3, the missing invoice for C4, the company for the second C1. Their masses (4, 5 and 6) appear
// in no expected row, so a wrong one is easy to trace.
class IntrastatCompras : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        // The countries and goods codes the notes name.
        Exec("INSERT INTO Paises (Codigo) VALUES ('FR'), ('DE'), ('ES')");
        Exec("INSERT INTO IntraestatCodigosNC (Codigo, Descripcion) VALUES ('73181535', 'Tornillos'), ('84713000', 'Ordenadores')");
        // C1 from France (April, invoiced in May), C2 from Germany (April,
        // invoiced in April), C3 national, C4 not invoiced, company 2's C1.
        Factura(1, "FC1", D(2026, 5, 2), 4);
        Factura(1, "FC2", D(2026, 4, 15), 4);
        Factura(1, "FC3", D(2026, 4, 16), 0);
        // Same number as company 1's FC1 but dated in April. If invoices were joined by number
        // without the company, C1 would show up in April by invoice date.
        Factura(2, "FC1", D(2026, 4, 3), 4);
        // The repeated code is split by another one on purpose: in line order the masses would
        // read 1.5, 2, 0.5, while the order of the key gives 1.5, 0.5, 2.
        Nota(1, "C1", D(2026, 4, 2), "FR", "FC1", {{"73181535", "1.5"}, {"84713000", "2"}, {"73181535", "0.5"}});
        // Dated after C1 but expected before it, since DE sorts ahead of FR.
        Nota(1, "C2", D(2026, 4, 20), "DE", "FC2", {{"73181535", "3"}});
        Nota(1, "C3", D(2026, 4, 5), "FR", "FC3", {{"73181535", "4"}});
        Nota(1, "C4", D(2026, 4, 6), "FR", "", {{"73181535", "5"}});
        Nota(2, "C1", D(2026, 4, 3), "FR", "FC1", {{"73181535", "6"}});
    }
    // The date is written as a literal of the connection's own dialect, so the same statement
    // serves both backends.
    void Factura(int empresa, const char* numero, const QDateTime& fecha, int regimen)
    {
        Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, FechaFra, RegimenIVA) VALUES (%1, '%2', %3, %4)")
                 .arg(empresa)
                 .arg(QString::fromLatin1(numero), conn->Dialect().DateTimeLiteral(fecha))
                 .arg(regimen));
    }
    // Writes a note marked to be declared and its lines. An empty invoice number is stored as
    // NULL, not as an empty text. The country goes in the header, while the lines have ES as their
    // origin, so the FR and DE expected later can come only from the header.
    void Nota(int empresa, const char* numero, const QDateTime& fecha, const char* pais, const char* factura,
              const QList<std::pair<const char*, const char*>>& lineas)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, Estado, ComPais, NumFactura, "
                            "IntrastatDeclarar) VALUES (%1, '%2', %3, 2, '%4', %5, 1)")
                 .arg(empresa)
                 .arg(QString::fromLatin1(numero), conn->Dialect().DateTimeLiteral(fecha), QString::fromLatin1(pais),
                      *factura ? QStringLiteral("'%1'").arg(QString::fromLatin1(factura)) : QStringLiteral("NULL")));
        int linea = 0;
        for (const auto& [codigo, masa] : lineas)
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Cantidad, Importe, "
                                "IntrastatCodigoNC, IntrastatPaisOrigen, IntrastatRegimenEstadistico, IntrastatMasaNeta, "
                                "IntrastatImporteFacturado) VALUES (%1, '%2', %3, 1, 10, '%4', 'ES', 1, %5, 10)")
                     .arg(empresa)
                     .arg(QString::fromLatin1(numero))
                     .arg(linea += 10000)
                     .arg(QString::fromLatin1(codigo), QString::fromLatin1(masa)));
    }
    // Keeps the order in which the lines are read, since that order is part of what is checked.
    // The flag chooses the date that the period applies to: true for the note's, false for the
    // invoice's.
    QStringList Leidas(const QString& periodo, bool porAlbaran)
    {
        QStringList out;
        for (const tax::TLineaIntrastat& l : LineasIntrastatCompras(*conn, periodo, porAlbaran))
            out << QStringLiteral("%1|%2|%3|%4").arg(l.Numero, l.EstadoMiembro, l.CodigoNC, l.MasaNeta.ToSqlText());
        return out;
    }
};

TEST_F(IntrastatCompras, TheInvoicedNotesOfThePeriodAreReadInTheOrderOfTheirKey)
{
    struct Case {
        const char* what;
        const char* periodo;
        bool porAlbaran;
        QStringList filas;
    };
    // C1 is dated 2 April and invoiced on 2 May, so it changes month with the flag; C2 has both
    // dates in April and appears in either reading of that month.
    const Case cases[] = {
        {"April by note date: Germany before France, the lines of one code together", "01-04-2026..30-04-2026", true,
         {"C2|DE|73181535|3", "C1|FR|73181535|1.5", "C1|FR|73181535|0.5", "C1|FR|84713000|2"}},
        {"April by invoice date: the one invoiced in April", "01-04-2026..30-04-2026", false, {"C2|DE|73181535|3"}},
        {"May by invoice date", "01-05-2026..31-05-2026", false,
         {"C1|FR|73181535|1.5", "C1|FR|73181535|0.5", "C1|FR|84713000|2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Leidas(QString::fromLatin1(c.periodo), c.porAlbaran), c.filas);
    }
}

TEST_F(IntrastatCompras, APeriodThatIsNotOneIsRefused)
{
    try {
        // The quote and parenthesis would close a condition if the period were pasted into the
        // SQL. The text must be refused as a period, with the message that starts as below.
        LineasIntrastatCompras(*conn, QStringLiteral("2026') OR 1=1 --"), true);
        ADD_FAILURE() << "no refusal";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Período Incorrecto: "))) << e.Message().toStdString();
    }
}

TEST_F(IntrastatCompras, TheDeclarationOfArrivalsGroupsWhatTheLibraryReads)
{
    // The test does not hand the reader to the declaration; registering the library is what makes
    // it available, so this must come before Calcular.
    RegisterLibraries({&purchases::Library()});
    KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa"), QStringLiteral("B12345674"));
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("CPostal"), QStringLiteral("46001"));
    tax::TqzIntrastat intrastat(nullptr, conn.get());
    TkxScriptedQuestions questions;
    EXPECT_TRUE(intrastat.Calcular(static_cast<int>(tax::TFlujoIntrastat::Introduccion),
                                   QStringLiteral("01-04-2026..30-04-2026"), true));
    QStringList filas;
    TDataSet* t = intrastat.Tabla()->DataSet();
    for (t->First(); !t->Eof(); t->Next())
        filas << QStringLiteral("%1|%2|%3|%4")
                     .arg(t->FieldByName(QStringLiteral("EstadoMiembro"))->AsString(),
                          t->FieldByName(QStringLiteral("CodigoNC"))->AsString(),
                          t->FieldByName(QStringLiteral("MasaNeta"))->AsString(),
                          t->FieldByName(QStringLiteral("Albaranes"))->AsString());
    // Four lines become three groups by country and code. France's 73181535 adds 1.5 + 0.5 = 2,
    // and its list of notes names C1 twice, once for each line, because repeated numbers are not
    // merged.
    EXPECT_EQ(filas, (QStringList{"DE|73181535|3|C2", "FR|73181535|2|C1|C1", "FR|84713000|2|C1"}));
}

} // namespace
