// The VAT books on a real database, once per backend: the book a component
// works on and the kinds it offers, the defaults and stamps of a new
// invoice, the date rule of each book, the declared period (read again at
// each check), the SII registration checks, the quotas of a VAT base and
// navigation inside one book. Amounts were worked out by hand.
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVFacturas.h"
#include "journalDatabase.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestEmpresa.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace accounting;

// Readable failures.
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.Format(4, false).toStdString(); }

namespace {

// Turns a decimal literal into Money. The result is dereferenced without a test, so the text must
// be a valid amount.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The fixture fixes what the expected values depend on: company 1 exists, amounts have two
// decimals and the clock stands at 20-05-2026 09:15. Tests that need a later stamp move the clock
// themselves.
class FacturasLibro : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        masters::RegistroEmpresaActiva().Decimales = 2;
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B12345678"));
        SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(9, 15)));
    }
    void TearDown() override
    {
        // Takes the fixed time away again, so that it does not carry over into the next test.
        SetCurrentDateTime(QDateTime());
        JournalDatabase::TearDown();
    }
    // Makes an invoice component for one book: true stands for issued invoices, stored as Libro 1,
    // and false for received ones, Libro 0. It has no owner, so the returned pointer is what frees
    // it.
    std::unique_ptr<TdcZEVFacturasCab> Cab(bool emitidas)
    {
        std::unique_ptr<TdcZEVFacturasCab> dc(CreateDataComponent<TdcZEVFacturasCab>(nullptr, conn.get()));
        dc->SetEmitidas(emitidas);
        return dc;
    }
    // A new invoice of the component's book with those dates; not posted.
    void Nueva(TdcZEVFacturasCab& dc, int numero, const QDate& fecha, const QDate& emision = QDate(),
               int ejercicio = 2026)
    {
        // The component must be open before a row can be appended. It is opened only once, so
        // several invoices can be added through the same component.
        if (!dc.GetActive()) dc.SelectAll();
        dc.Append();
        dc.FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(ejercicio);
        dc.FieldByName(QStringLiteral("Numero"))->SetAsInteger(numero);
        dc.FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha.startOfDay());
        // Without an issue date the field is left to the component, which gives it the same day as
        // Fecha.
        if (emision.isValid()) dc.FieldByName(QStringLiteral("FechaEmision"))->SetAsDateTime(emision.startOfDay());
    }
    // The message of what `work` raises; empty when it raises nothing.
    template <class E>
    QString Refused(const std::function<void()>& work)
    {
        // Only exceptions of type E are turned into a message. One of another type leaves this
        // method and fails the test, so the type asked for is part of what is checked.
        try {
            work();
        } catch (const E& e) {
            return e.Message();
        }
        return QString();
    }
    // Stores the last declared day as dd/mm/yyyy text in the parameters of company 1, where the
    // component looks for it at each check.
    void Liquidado(const QString& fecha)
    {
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), fecha);
    }

};

TEST_F(FacturasLibro, TheBookSwitchesTheKindsAndTheBookOfNewRows)
{
    // Made directly and not through Cab, to see the component before a book is chosen: Tipo offers
    // no options yet, and a new row goes to book 0.
    std::unique_ptr<TdcZEVFacturasCab> dc(CreateDataComponent<TdcZEVFacturasCab>(nullptr, conn.get()));
    TField* tipo = dc->FieldByName(QStringLiteral("Tipo"));
    EXPECT_FALSE(IsOptionField(tipo));
    dc->SelectAll();
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Libro"))->AsInteger(), 0);
    dc->Cancel();

    struct Case {
        bool emitidas;
        int libro;
        QStringList textos; // kinds 0, 1, 3, 7, 8, then 9 and 10 where they exist
    };
    // The issued book comes first and the received one second on the same component. Kinds 9 and
    // 10 must show no text in the first and gain one after the switch, so the options are replaced
    // and not just set once.
    const Case cases[] = {
        {true, 1, {"General", "Exento", "Exportación", "Criterio IVA de Caja", "Agencias de Viaje", "", ""}},
        {false, 0, {"General", "No Deducible", "Importación", "Criterio Caja", "Agencias de Viaje",
                    "Intracom. B. Inv. Adquisición", "Importación B. Inv."}},
    };
    for (const Case& c : cases) {
        dc->SetEmitidas(c.emitidas);
        dc->Append();
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Libro"))->AsInteger(), c.libro);
        QStringList textos;
        for (int v : {0, 1, 3, 7, 8, 9, 10}) {
            // A kind the book does not offer can still be assigned; its display text is then
            // empty.
            tipo->SetAsInteger(v);
            textos << tipo->DisplayText().trimmed();
        }
        EXPECT_EQ(textos, c.textos) << c.emitidas;
        // Kind 7 is the cash criterion in both books, although its text differs.
        tipo->SetAsInteger(7);
        EXPECT_TRUE(dc->EsCriterioCaja());
        dc->Cancel();
    }
}

TEST_F(FacturasLibro, TheSiiStateIsCaptionedWithTheProgramsTitle)
{
    const QString before = QCoreApplication::applicationName();
    // The title and the percentage format are set before the components are made, and the title is
    // put back right after. The labels below still show the changed title, so they are built on
    // creation and do not follow later changes.
    QCoreApplication::setApplicationName(QStringLiteral("Programa Prueba"));
    masters::RegistroEmpresaActiva().FmtPorcImptos = QStringLiteral("#0.00 %");
    auto cab = Cab(false);
    std::unique_ptr<TdcZEVFacturasIVACaja> caja(CreateDataComponent<TdcZEVFacturasIVACaja>(nullptr, conn.get()));
    std::unique_ptr<TdcZEVFacturasIVA> iva(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, conn.get()));
    QCoreApplication::setApplicationName(before);
    // Tax rates in the company's format of percentages.
    EXPECT_EQ(cab->FieldByName(QStringLiteral("IRPFPorc"))->DisplayFormat(), QStringLiteral("#0.00 %"));
    EXPECT_EQ(iva->FieldByName(QStringLiteral("PorcRE"))->DisplayFormat(), QStringLiteral("#0.00 %"));
    // The quota is an amount and not a rate, so it does not take the company's percentage format.
    EXPECT_EQ(iva->FieldByName(QStringLiteral("CuotaIVA"))->DisplayFormat(), QStringLiteral("#,##0.00##;;"));
    EXPECT_EQ(cab->FieldByName(QStringLiteral("SII_Estado"))->DisplayLabel(),
              QStringLiteral("SII - Estado Programa Prueba"));
    EXPECT_EQ(caja->FieldByName(QStringLiteral("SII_Estado"))->DisplayLabel(),
              QStringLiteral("SII - Estado Programa Prueba"));
    EXPECT_EQ(cab->GetCaption(), QStringLiteral("Facturas Contabilidad"));
}

// The test sets just the year, the number, Fecha and Documento. The other values of the saved row
// come from the component.
TEST_F(FacturasLibro, ANewInvoiceGetsItsDefaultsAndStamps)
{
    auto dc = Cab(true);
    Nueva(*dc, 1, QDate(2026, 5, 12));
    // The blanks around the document number are there to be removed: the row holds F-0012.
    dc->FieldByName(QStringLiteral("Documento"))->SetAsString(QStringLiteral("  F-0012 "));
    dc->Post();
    // FechaEmision was not given and repeats Fecha, 12-05-2026. The first save writes the same
    // moment and user 7 into both the creation and the update stamps. IRPFImporte starts at 0,
    // while ImporteFactura and SII_Estado stay null.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Libro, Tipo, Naturaleza, TipoNIF, Documento, FechaEmision, "
                                  "FechaCreado, CreadoPor, Actualizado, ActualizadoPor, IRPFImporte, ImporteFactura, "
                                  "SII_Estado FROM ZEVFacturasCab")),
              QStringList{"1|1|0|0|1|F-0012|12-05-2026|20-05-2026 09:15:00|7|20-05-2026 09:15:00|7|0|<null>|"
                          "<null>"});
    // A later save stamps the clock and the user; the creation stays.
    SetCurrentDateTime(QDateTime(QDate(2026, 5, 21), QTime(18, 0)));
    // Clock and user both change before the second save, so a creation stamp written again would
    // show up in the next row read.
    Session().CurrentUserNumber = 9;
    dc->Edit();
    dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Cliente"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT FechaCreado, CreadoPor, Actualizado, ActualizadoPor FROM ZEVFacturasCab")),
              QStringList{"20-05-2026 09:15:00|7|21-05-2026 18:00:00|9"});
    // SII_Estado is still null here, which does not count as registered.
    EXPECT_FALSE(dc->RegistradaEnSII());
    TField* estado = dc->FieldByName(QStringLiteral("SII_Estado"));
    dc->Edit();
    estado->SetAsInteger(0);
    EXPECT_EQ(estado->DisplayText(), QStringLiteral("Pendiente Alta en SII"));
    estado->SetAsInteger(4);
    EXPECT_EQ(estado->DisplayText(), QStringLiteral("No es necesario Registrar al SII"));
    // The states were set only to read their texts; the saved invoice keeps its null.
    dc->Cancel();
}

// In the received book Fecha may not be earlier than FechaEmision, and in the issued book
// FechaEmision may not be earlier than Fecha. Equal dates pass.
TEST_F(FacturasLibro, EachBookRefusesItsOwnWrongOrderOfDates)
{
    const QString msg = QStringLiteral("El valor de este campo no puede ser inferior al campo %1");
    struct Case {
        bool emitidas;
        QDate fecha, emision;
        QString refused; // empty: saved
    };
    // The same pair of dates is used in both books with opposite results. Fecha 10-05 with issue
    // date 12-05 is refused for a received invoice and saved for an issued one; with the days
    // exchanged it is the other way round.
    const Case cases[] = {
        {false, QDate(2026, 5, 10), QDate(2026, 5, 12), msg.arg(QStringLiteral("Fecha Emisión"))},
        {false, QDate(2026, 5, 12), QDate(2026, 5, 10), QString()},
        {true, QDate(2026, 5, 10), QDate(2026, 5, 12), QString()},
        {true, QDate(2026, 5, 12), QDate(2026, 5, 10), msg.arg(QStringLiteral("Fecha Registro Fiscal"))},
        {true, QDate(2026, 5, 12), QDate(2026, 5, 12), QString()},
    };
    // The number grows with every case, refused or not, so the numbers left in the table tell
    // which cases were saved.
    int numero = 0;
    for (const Case& c : cases) {
        auto dc = Cab(c.emitidas);
        Nueva(*dc, ++numero, c.fecha, c.emision);
        const QString refused = Refused<EkxDCError>([&] { dc->Post(); });
        if (c.refused.isEmpty()) {
            EXPECT_EQ(refused, QString()) << numero;
        } else {
            // The field's caption, the message and the key column Numero.
            const QString field = c.emitidas ? QStringLiteral("Fecha Emisión") : QStringLiteral("Fecha Registro Fiscal");
            // The error names the field that is too early, then the one it was compared with, then
            // the invoice. Case 1 gives Fecha Registro Fiscal, Fecha Emisión and Número: 1.
            EXPECT_EQ(refused, field + QStringLiteral(": ") + c.refused + QStringLiteral(" (Número: %1)").arg(numero))
                << numero;
            dc->Cancel();
        }
    }
    // Cases 1 and 4 were refused and must have left no row.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Libro, Numero FROM ZEVFacturasCab ORDER BY Numero")),
              (QStringList{"0|2", "1|3", "1|5"}));
}

TEST_F(FacturasLibro, TheDeclaredPeriodIsReadAtEachCheck)
{
    const QString cerrado = QStringLiteral(
        "PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS \r\n\r\nNo es posible introducir, modificar o borrar facturas "
        "con fecha anterior al 31/03/2026 porque este periodo ya ha sido declarado.");
    auto dc = Cab(false);
    // Saving and deleting look at the declared period only while this switch is on.
    dc->ComprobarPeriodoDeclarado = true;
    // No settlement date: nothing refused.
    Nueva(*dc, 1, QDate(2026, 3, 31));
    dc->Post();
    Nueva(*dc, 2, QDate(2026, 4, 1));
    dc->Post();
    // Declared while the component lives: the next check sees it.
    Liquidado(QStringLiteral("31/03/2026"));
    EXPECT_EQ(dc->GetFechaLiquidacionIVA(), QDate(2026, 3, 31));
    // The declared day itself belongs to the closed period: 31-03-2026 is refused, and 01-04-2026
    // below is the first day that passes.
    Nueva(*dc, 3, QDate(2026, 3, 31));
    EXPECT_EQ(Refused<EStop>([&] { dc->Post(); }), cerrado);
    dc->Cancel();
    Nueva(*dc, 4, QDate(2026, 4, 1));
    dc->Post();
    // Deleting the invoice of the declared period is refused and keeps it.
    ASSERT_TRUE(dc->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(1)})));
    // The component stands on invoice 1 of the received book in 2026, dated 31-03-2026. It was
    // saved before the period was declared, yet it can no longer be deleted.
    EXPECT_EQ(Refused<EStop>([&] { dc->Delete(); }), cerrado);
    // With the switch off the save and the deletion do not check; the
    // callers' own check still refuses.
    dc->ComprobarPeriodoDeclarado = false;
    // The component is still on invoice 1, so the direct check has a declared date to refuse. It
    // does not look at the switch.
    EXPECT_EQ(Refused<EStop>([&] { dc->ComprobarPeriodoCerrado(); }), cerrado);
    Nueva(*dc, 5, QDate(2026, 3, 15));
    dc->Post();
    // Number 3 was refused. Number 5 is inside the declared period but was saved with the switch
    // off, and number 1 survived the attempt to delete it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM ZEVFacturasCab ORDER BY Numero")),
              (QStringList{"1", "2", "4", "5"}));
    // A later declaration is seen too, once a date has been read.
    Liquidado(QStringLiteral("30/04/2026"));
    dc->ComprobarPeriodoDeclarado = true;
    Nueva(*dc, 6, QDate(2026, 4, 15));
    // The message carries the new limit, so the date used before was not kept. 15-04-2026 would
    // have passed under the old limit of 31-03-2026.
    EXPECT_EQ(Refused<EStop>([&] { dc->Post(); }), QString(cerrado).replace(QStringLiteral("31/03"), QStringLiteral("30/04")));
    dc->Cancel();
}

TEST_F(FacturasLibro, AnInvoiceWithAnySiiTraceCountsAsRegistered)
{
    const QString factura = QStringLiteral(
        "FACTURA REGISTRADA AL SISTEMA SII \r\n\r\nNo es posible borrar esta factura porque ya se ha registrado en el "
        "sistema SII");
    struct Case {
        const char* column;
        Variant value;
        bool registrada;
    };
    // State 0 alone is no trace, but states 3 and 4 are, and so is a CSV or either timestamp by
    // itself. Each case fills a single column, so each trace has to be enough without the others.
    const Case cases[] = {
        {"SII_Estado", Variant(0), false},
        {"SII_Estado", Variant(4), true},
        {"SII_Estado", Variant(3), true},
        {"SII_CSV", Variant(QStringLiteral("ABCDEF0123456789")), true},
        {"SII_TS_Presentacion", Variant(QDateTime(QDate(2026, 4, 2), QTime(8, 0))), true},
        {"SII_TS_UltModificacion", Variant(QDateTime(QDate(2026, 4, 2), QTime(8, 0))), true},
    };
    auto dc = Cab(true);
    for (const Case& c : cases) {
        // Number 1 can be used in every round because the row is cancelled and never saved.
        Nueva(*dc, 1, QDate(2026, 5, 12));
        dc->FieldByName(QString::fromLatin1(c.column))->SetValue(c.value);
        EXPECT_EQ(dc->RegistradaEnSII(), c.registrada) << c.column;
        // The check raises exactly when RegistradaEnSII says true; otherwise the message comes
        // back empty.
        EXPECT_EQ(Refused<EStop>([&] { dc->ComprobarBorrarSII(); }), c.registrada ? factura : QString()) << c.column;
        dc->Cancel();
    }

    const QString cobro = QStringLiteral(
        "COBRO / PAGO REGISTRADO AL SISTEMA SII \r\n\r\nNo es posible Modificar/Borrar porque ya se ha registrado en "
        "el sistema SII");
    // Cash rows follow the same rule through their own methods, with a message that refuses
    // changes as well as deletion.
    std::unique_ptr<TdcZEVFacturasIVACaja> caja(CreateDataComponent<TdcZEVFacturasIVACaja>(nullptr, conn.get()));
    caja->SelectAll();
    for (const Case& c : cases) {
        if (QLatin1String(c.column) == QLatin1String("SII_TS_UltModificacion")) continue; // not a column of the rows
        caja->Append();
        caja->FieldByName(QString::fromLatin1(c.column))->SetValue(c.value);
        EXPECT_EQ(caja->RegistradoEnSII(), c.registrada) << c.column;
        EXPECT_EQ(Refused<EStop>([&] { caja->ComprobarModificarSII(); }), c.registrada ? cobro : QString()) << c.column;
        caja->Cancel();
    }
}

TEST_F(FacturasLibro, TheQuotasOfABaseRoundToTheCompanysDecimals)
{
    std::unique_ptr<TdcZEVFacturasIVA> dc(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, conn.get()));
    dc->SelectAll();
    const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
    // The first five values go into the row, and the last three are the amounts that
    // RecalcularCuotas must work out from them.
    struct Case {
        int libro;
        const char *base, *porcIVA, *porcRE, *porcDeducible;
        const char *cuotaIVA, *cuotaRE, *cuotaDeducible;
    };
    // Each quota is rounded to two decimals, and the deductible amount is the given share of both
    // together. For base 100 at 21 % with half deductible that is 21.00 x 50 % = 10.50; for 33.33
    // in full it is 7.00 + 1.73 = 8.73. In book 1 the deductible amount is 0 even with a share of
    // 100.
    const Case cases[] = {
        {0, "100", "21", "0", "50", "21.00", "0", "10.50"},
        // 33.33 x 21 % = 6.9993 and x 5.2 % = 1.73316; 8.73 x 33.3 % = 2.90709.
        {0, "33.33", "21", "5.2", "33.3", "7.00", "1.73", "2.91"},
        {0, "33.33", "21", "5.2", "100", "7.00", "1.73", "8.73"},
        // Halves away from zero: -10.50 x 21 % = -2.205.
        {0, "-10.50", "21", "0", "100", "-2.21", "0", "-2.21"},
        {1, "100", "21", "5.2", "100", "21.00", "5.20", "0"},
    };
    for (const Case& c : cases) {
        dc->Append();
        f("Libro")->SetAsInteger(c.libro);
        f("Base")->SetAsCurrency(M(c.base));
        f("PorcIVA")->SetAsCurrency(M(c.porcIVA));
        f("PorcRE")->SetAsCurrency(M(c.porcRE));
        f("PorcDeducible")->SetAsCurrency(M(c.porcDeducible));
        // The inputs must all be set before this call, because the three amounts are worked out
        // from the row as it stands.
        dc->RecalcularCuotas();
        EXPECT_EQ(f("CuotaIVA")->AsCurrency(), M(c.cuotaIVA)) << c.base;
        EXPECT_EQ(f("CuotaRE")->AsCurrency(), M(c.cuotaRE)) << c.base;
        EXPECT_EQ(f("CuotaDeducible")->AsCurrency(), M(c.cuotaDeducible)) << c.base;
        dc->Cancel();
    }
    // The share back from a deductible amount.
    dc->Append();
    f("Libro")->SetAsInteger(0);
    // Only CuotaIVA is filled, so the quotas total 21. A deductible 21 gives 100 and replaces the
    // 50 set below; a deductible 7 gives 7 / 21 = 33.3333, kept to four decimals.
    f("CuotaIVA")->SetAsCurrency(M("21"));
    f("PorcDeducible")->SetAsCurrency(M("50"));
    f("CuotaDeducible")->SetAsCurrency(M("21"));
    dc->RecalcularPorcDeducible();
    EXPECT_EQ(f("PorcDeducible")->AsCurrency(), M("100"));
    f("CuotaDeducible")->SetAsCurrency(M("7"));
    dc->RecalcularPorcDeducible();
    EXPECT_EQ(f("PorcDeducible")->AsCurrency(), M("33.3333"));
    dc->Cancel();
}

TEST_F(FacturasLibro, SavingABaseFillsTheDeductibleAmountOnlyWhenItIsAll)
{
    std::unique_ptr<TdcZEVFacturasIVA> dc(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, conn.get()));
    dc->SelectAll();
    const auto f = [&](const char* name) { return dc->FieldByName(QString::fromLatin1(name)); };
    struct Case {
        int libro;
        const char *porcDeducible, *cuotaDeducible;
        const char* stored;    // nullptr: refused
    };
    // The quotas of every row total 21 + 5.2 = 26.2, which is also the limit for the deductible
    // amount whatever its sign. Hence 26.2 and -26.2 are stored, while one cent more either way is
    // refused. An amount of 0 counts as not filled in and is replaced only when the share is 100.
    const Case cases[] = {
        {0, "100", "0", "26.2"},     // all deductible: the quotas
        {0, "50", "0", "0"},         // another share: stays 0
        {0, "100", "12.34", "12.34"}, // typed by hand: kept
        {0, "100", "-26.2", "-26.2"}, // as much as the quotas, either sign
        {0, "100", "26.21", nullptr},
        {0, "100", "-26.21", nullptr},
        {1, "100", "5", "0"},        // issued book: always 0
    };
    int lin = 0;
    for (const Case& c : cases) {
        dc->Append();
        f("Ejercicio")->SetAsInteger(2026);
        f("Libro")->SetAsInteger(c.libro);
        f("Numero")->SetAsInteger(1);
        // Each case gets its own line number, 10000 apart, under the same invoice. The saved rows
        // do not collide, and the query below can pick out the row of this case.
        f("Lin")->SetAsInteger(lin += 10000);
        f("Base")->SetAsCurrency(M("100"));
        f("PorcIVA")->SetAsCurrency(M("21"));
        f("CuotaIVA")->SetAsCurrency(M("21"));
        f("PorcRE")->SetAsCurrency(M("5.2"));
        f("CuotaRE")->SetAsCurrency(M("5.2"));
        f("PorcDeducible")->SetAsCurrency(M(c.porcDeducible));
        // The amount is set last and RecalcularCuotas is not called, so a stored value that
        // differs from it was changed by the save.
        f("CuotaDeducible")->SetAsCurrency(M(c.cuotaDeducible));
        const QString refused = Refused<EStop>([&] { dc->Post(); });
        // A refused row is still pending and has to be cancelled before the next one is appended.
        if (!c.stored) {
            EXPECT_EQ(refused, QStringLiteral("El valor de Cuota Deducible no puede ser superior a la cuota"));
            dc->Cancel();
            continue;
        }
        EXPECT_EQ(refused, QString()) << lin;
        EXPECT_EQ(Rows(QStringLiteral("SELECT CuotaDeducible FROM ZEVFacturasIVA WHERE Lin = %1").arg(lin)),
                  QStringList{QString::fromLatin1(c.stored)})
            << lin;
    }
    // A new base: all deductible, delivery of goods.
    dc->Append();
    // These defaults are read from the appended row before anything is typed.
    EXPECT_EQ(f("PorcDeducible")->AsCurrency(), M("100"));
    EXPECT_EQ(f("TipoBase")->AsInteger(), 0);
    dc->Cancel();
}

// Navigate takes the same directions as the accounts: 0 first, 1 previous, 2 next, 3 last. The two
// components share one table, and each must see only the rows of its own book.
TEST_F(FacturasLibro, NavigationStaysInTheBookAndCrossesYears)
{
    // Received 2025/1, 2025/2, 2026/1; issued 2025/7, 2026/3, 2026/4.
    auto recibidas = Cab(false);
    Nueva(*recibidas, 1, QDate(2025, 3, 1), QDate(), 2025);
    recibidas->Post();
    Nueva(*recibidas, 2, QDate(2025, 3, 2), QDate(), 2025);
    recibidas->Post();
    // This number was already used in 2025. The rows are told apart by the year, which also has to
    // come before the number in the order.
    Nueva(*recibidas, 1, QDate(2026, 3, 1));
    recibidas->Post();
    auto dc = Cab(true);
    Nueva(*dc, 7, QDate(2025, 6, 1), QDate(), 2025);
    dc->Post();
    Nueva(*dc, 3, QDate(2026, 1, 1));
    dc->Post();
    Nueva(*dc, 4, QDate(2026, 1, 2));
    dc->Post();

    // Writes a position as book/year/number, so that a step into the other book or a wrong year
    // shows in the failure text.
    const auto at = [](TdcZEVFacturasCab& c) {
        return QStringLiteral("%1/%2/%3")
            .arg(c.FieldByName(QStringLiteral("Libro"))->AsInteger())
            .arg(c.FieldByName(QStringLiteral("Ejercicio"))->AsInteger())
            .arg(c.FieldByName(QStringLiteral("Numero"))->AsInteger());
    };
    QStringList walk;
    ASSERT_TRUE(dc->Navigate(0));
    walk << at(*dc);
    while (dc->Navigate(2)) walk << at(*dc);
    // The step from 2025/7 to 2026/3 crosses into the next year, and the lower number does not
    // stop it. The walk ends when Navigate returns false after the last row.
    EXPECT_EQ(walk, (QStringList{"1/2025/7", "1/2026/3", "1/2026/4"}));
    walk.clear();
    ASSERT_TRUE(dc->Navigate(3));
    walk << at(*dc);
    while (dc->Navigate(1)) walk << at(*dc);
    EXPECT_EQ(walk, (QStringList{"1/2026/4", "1/2026/3", "1/2025/7"}));

    walk.clear();
    ASSERT_TRUE(recibidas->Navigate(3));
    walk << at(*recibidas);
    while (recibidas->Navigate(1)) walk << at(*recibidas);
    // The received book is walked backwards from its last row. From 2026/1 it goes to 2025/2, with
    // none of the issued invoices in between.
    EXPECT_EQ(walk, (QStringList{"0/2026/1", "0/2025/2", "0/2025/1"}));
}

} // namespace

namespace {

TEST_F(FacturasLibro, CashRowsAndTheSiiLogAreStampedWithTheClockAndTheUser)
{
    // The invoice these rows refer to is not created in this test; the cash row and the log entry
    // are saved on their own.
    std::unique_ptr<TdcZEVFacturasIVACaja> caja(CreateDataComponent<TdcZEVFacturasIVACaja>(nullptr, conn.get()));
    caja->SelectAll();
    caja->Append();
    // The amounts of a new cash row read as zero before anything is typed.
    for (const char* name : {"Importe", "Base", "IVA"})
        EXPECT_EQ(caja->FieldByName(QString::fromLatin1(name))->AsCurrency(), Money()) << name;
    caja->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(2026);
    caja->FieldByName(QStringLiteral("Libro"))->SetAsInteger(1);
    caja->FieldByName(QStringLiteral("Numero"))->SetAsInteger(8);
    caja->FieldByName(QStringLiteral("Lin"))->SetAsInteger(10000);
    caja->Post();
    // Clock and user change between the two saves, so the stamp of the first save can be told from
    // that of the second.
    SetCurrentDateTime(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    Session().CurrentUserNumber = 9;
    caja->Edit();
    caja->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(M("121"));
    caja->Post();
    // FechaCreado keeps the first save's time and FechaModificado takes the second's. There is a
    // single user column, and it holds the last user, 9.
    EXPECT_EQ(Rows(QStringLiteral("SELECT FechaCreado, FechaModificado, Operador, Importe FROM ZEVFacturasIVACaja")),
              QStringList{"20-05-2026 09:15:00|01-06-2026 12:00:00|9|121"});

    std::unique_ptr<TdcZEVFacturasSIILog> log(CreateDataComponent<TdcZEVFacturasSIILog>(nullptr, conn.get()));
    log->SelectAll();
    log->Append();
    log->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(2026);
    log->FieldByName(QStringLiteral("Libro"))->SetAsInteger(1);
    log->FieldByName(QStringLiteral("Numero"))->SetAsInteger(8);
    // The time of sending is entered by the caller and differs from the fixed clock by five
    // minutes.
    log->FieldByName(QStringLiteral("FechaEnvio"))->SetAsDateTime(QDateTime(QDate(2026, 6, 1), QTime(12, 5)));
    log->FieldByName(QStringLiteral("Accion"))->SetAsInteger(0);
    log->Post();
    EXPECT_EQ(log->FieldByName(QStringLiteral("Accion"))->DisplayText(), QStringLiteral("Alta"));
    // Usuario was not set above, so the 9 comes from the session when the log entry is made or
    // saved.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Accion, Usuario FROM ZEVFacturasSIILog")), QStringList{"8|0|9"});
}

} // namespace
