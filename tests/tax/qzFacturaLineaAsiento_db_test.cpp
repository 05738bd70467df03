// The book invoice an entry line makes, once per backend: the invoice and
// its one base from the line's amount and the account's last invoice in
// the book, by kind; an unknown invoice number the user declines to
// create; the register number drawn with the invoice's save; and the eight
// figures the entry takes back. Every figure was worked out by hand.
#include "tax/qzFacturaLineaAsiento.h"
#include "taxDatabase.h"

#include "accounting/accountingContributions.h"
#include "accounting/dmZEVFacturas.h"

// Prints four decimals, enough to tell 82.64 from 82.6446 when a comparison fails.
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.Format(4, false).toStdString(); }

namespace {

// Dereferences the parse result unchecked, so it is only for valid literals.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Builds on the shared tax database, whose register counters for 2026 stand at 7 received and 3
// issued. A newly made invoice is therefore received 8 or issued 4, and Creadas and Deshacer
// depend on those limits.
class FacturaLinea : public TaxDatabase {
protected:
    void SetUp() override
    {
        // Must run first: it opens the connection that the inserts below use.
        TaxDatabase::SetUp();
        // The company's usual rates differ from the invoices' below, so
        // that a base worked from them shows.
        accounting::AccountingOptions().ContableSoportadoPorcIVA = Money::FromInt(10);
        // These 10% rates apply where the account has no earlier invoice: issued 1210 for 43000002
        // splits into 1100 and 110, and the purchase of 1000 from 40000009 bears 100.
        accounting::AccountingOptions().ContableRepercutidoPorcIVA = Money::FromInt(10);
        Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, TipoNIF, Pais, RegimenIVA) VALUES "
            "(1, '40000005', 'Taller Medio SL', 'B95000005', 1, 'ES', 0)");
        // The supplier 40000007's last received invoice is 3 of 2026: first
        // base 21% without surcharge, withholding 15%. Older ones, and one
        // in the issued book, had other rates. The supplier 40000005 may
        // deduct half the VAT it is charged.
        Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, Tipo, Cuenta, IRPFPorc, "
            "DescripcionOperacion) VALUES "
            "(1, 2026, 0, 2, '2026-02-01', 0, '40000007', 0, 'Antigua'), "
            "(1, 2026, 0, 3, '2026-01-15', 0, '40000007', 15, 'Material de oficina'), "
            "(1, 2025, 0, 12, '2025-12-30', 0, '40000007', 0, 'Del año pasado'), "
            "(1, 2026, 1, 1, '2026-03-01', 0, '40000007', 0, 'Emitida'), "
            "(1, 2026, 0, 4, '2026-03-01', 0, '40000005', 0, NULL)");
        // The last invoice is found by year and then number, not by date: 3 is dated 15 January
        // and 2 is dated 1 February, yet 3 supplies the rates. Number 12 is higher but belongs to
        // 2025. Of the two bases of invoice 3, the first line, at 21%, is the one that counts.
        Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, PorcRE, PorcDeducible) "
            "VALUES (1, 2026, 0, 2, 10000, 10, 4, 0.5, 100), (1, 2026, 0, 3, 10000, 10, 21, 0, 100), "
            "(1, 2026, 0, 3, 20000, 10, 10, 1.4, 100), (1, 2025, 0, 12, 10000, 10, 4, 0, 100), "
            "(1, 2026, 1, 1, 10000, 10, 4, 0, 0), (1, 2026, 0, 4, 10000, 10, 21, 0, 50)");
    }

    // FacturaNumero is left at its default, which Preparar treats as "no invoice yet": it creates
    // one without asking.
    accounting::TFacturaLineaAsiento Linea(bool emitida, int tipoIVA, const char* cuenta, const char* importe)
    {
        accounting::TFacturaLineaAsiento f;
        f.Emitida = emitida;
        f.Ejercicio = 2026;
        // This is the number of the entry, not of the invoice. It is stored in Asiento, which is
        // how Creadas and Deshacer recognise the headers made by a test.
        f.Numero = 15;
        f.TipoIVA = tipoIVA;
        f.Importe = M(importe);
        f.Fecha = QDate(2026, 5, 12);
        f.Documento = QStringLiteral("F-100");
        f.Cuenta = QString::fromLatin1(cuenta);
        return f;
    }

    // The invoices and bases of the entry 15 and the book counters of 2026.
    QStringList Creadas()
    {
        // The result is one flat list in a fixed order: headers, then bases, then counters. The
        // expected rows of each case must follow that order, with the received book before the
        // issued one.
        QStringList all = Rows(
            "SELECT Libro, Numero, Fecha, FechaEmision, Documento, Tipo, Cuenta, Nombre, NIF, TipoNIF, Pais, Asiento, "
            "IRPFPorc, ImporteFactura, TipoOperacion349, DescripcionOperacion, NumeroVinculado FROM ZEVFacturasCab "
            "WHERE Asiento = 15 ORDER BY Libro, Numero");
        // Bases carry no entry number, so they are found by register numbers above the starting
        // counters, which leaves out the seeded ones.
        all << Rows("SELECT Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE, PorcDeducible, CuotaDeducible "
                    "FROM ZEVFacturasIVA WHERE Ejercicio = 2026 AND ((Libro = 0 AND Numero > 7) OR "
                    "(Libro = 1 AND Numero > 3)) ORDER BY Libro, Numero, Lin");
        // A single row, purchases then sales: "8|3" means that one received number was drawn and
        // no issued one.
        all << Rows("SELECT ContadorFrasCompra, ContadorFrasVenta FROM ZEVEjercicios WHERE Ejercicio = 2026");
        return all;
    }
    // Puts the books back as SetUp left them, so that the next case draws the same numbers. It
    // only undoes what was created above the starting counters; changes to seeded rows or accounts
    // must be reverted separately.
    void Deshacer()
    {
        Sql("DELETE FROM ZEVFacturasIVA WHERE Ejercicio = 2026 AND ((Libro = 0 AND Numero > 7) OR "
            "(Libro = 1 AND Numero > 3))");
        Sql("DELETE FROM ZEVFacturasCab WHERE Asiento = 15");
        // Without this the second received case would get number 9 instead of 8.
        Sql("UPDATE ZEVEjercicios SET ContadorFrasCompra = 7, ContadorFrasVenta = 3 WHERE Ejercicio = 2026");
    }
};

TEST_F(FacturaLinea, TheLineMakesOneBaseByTheKindOfInvoice)
{
    // One row of the table: the entry line's data and company settings going in, then the register
    // number, stored rows and returned figures coming out.
    struct Case {
        const char* what;
        bool emitida;
        int tipoIVA;
        const char* cuenta;
        const char* importe;
        // Decimals used by the company when rounding the base and the quota.
        int decimales;
        bool criterioCaja;
        int numero;
        // The full output of Creadas, counters included, so an unwanted extra row also fails the
        // case.
        QStringList rows;
        const char* bases; // the figures returned
        const char* cuotas;
    };
    // With VAT included, the base is the amount divided by one plus the rate: 1210 / 1.21 = 1000.
    // The quota is then worked from the rounded base and is not the remainder: for 100 at two
    // decimals, 82.64 x 0.21 gives 17.35, and the two add up to 99.99. With four decimals they are
    // 82.6446 and 17.3554. Non-deductible invoices and intra-community ones take the whole amount
    // as base.
    const Case cases[] = {
        {"received, rates of the account's last invoice", false, 2, "40000007", "1210", 2, false, 8,
         {"0|8|12-05-2026|12-05-2026|F-100|0|40000007|Suministros Norte SL|B95000001|1|ES|15|15|1210|<null>|"
          "Material de oficina|<null>",
          "0|8|10000|1000|21|210|0|0|100|210", "8|3"},
         "1000", "210"},
        {"received, two decimals", false, 2, "40000007", "100", 2, false, 8,
         {"0|8|12-05-2026|12-05-2026|F-100|0|40000007|Suministros Norte SL|B95000001|1|ES|15|15|100|<null>|"
          "Material de oficina|<null>",
          "0|8|10000|82.64|21|17.35|0|0|100|17.35", "8|3"},
         "82.64", "17.35"},
        {"received, four decimals", false, 2, "40000007", "100", 4, false, 8,
         {"0|8|12-05-2026|12-05-2026|F-100|0|40000007|Suministros Norte SL|B95000001|1|ES|15|15|100|<null>|"
          "Material de oficina|<null>",
          "0|8|10000|82.6446|21|17.3554|0|0|100|17.3554", "8|3"},
         "82.6446", "17.3554"},
        {"received, half deductible", false, 2, "40000005", "121", 2, false, 8,
         {"0|8|12-05-2026|12-05-2026|F-100|0|40000005|Taller Medio SL|B95000005|1|ES|15|0|121|<null>|<null>|<null>",
          "0|8|10000|100|21|21|0|0|50|10.5", "8|3"},
         "100", "10.5"},
        {"received, not deductible", false, 3, "40000007", "121", 2, false, 8,
         {"0|8|12-05-2026|12-05-2026|F-100|1|40000007|Suministros Norte SL|B95000001|1|ES|15|15|121|<null>|"
          "Material de oficina|<null>",
          "0|8|10000|121|0|0|0|0|100|0", "8|3"},
         "121", "0"},
        {"issued intra-community supply", true, 5, "43000002", "1000", 2, false, 4,
         {"1|4|12-05-2026|12-05-2026|F-100|4|43000002|Client Paris SARL|FR40303265045|2|FR|15|0|1000|2|<null>|<null>",
          "1|4|10000|1000|0|0|0|0|100|0", "7|4"},
         "1000", "0"},
        {"issued general under the cash-basis regime", true, 1, "43000002", "1210", 2, true, 4,
         {"1|4|12-05-2026|12-05-2026|F-100|7|43000002|Client Paris SARL|FR40303265045|2|FR|15|0|1210|<null>|<null>|"
          "<null>",
          "1|4|10000|1100|10|110|0|0|100|0", "7|4"},
         "1100", "110"},
        {"received intra-community acquisition, with its issued twin", false, 5, "40000009", "1000", 2, false, 8,
         {"0|8|12-05-2026|12-05-2026|F-100|2|40000009|Fournisseur Lyon SA|FR11222333444|2|FR|15|0|1000|1|<null>|4",
          "1|4|12-05-2026|12-05-2026|F-100|2|40000009|Fournisseur Lyon SA|FR11222333444|2|FR|15|0|1000|1|<null>|8",
          "0|8|10000|1000|10|100|0|0|100|100", "1|4|10000|1000|10|100|0|0|100|0", "8|4"},
         "1000", "100"},
        {"no VAT kind: the kind of the account's regime", false, 0, "40000009", "1000", 2, false, 8,
         {"0|8|12-05-2026|12-05-2026|F-100|2|40000009|Fournisseur Lyon SA|FR11222333444|2|FR|15|0|1000|1|<null>|4",
          "1|4|12-05-2026|12-05-2026|F-100|2|40000009|Fournisseur Lyon SA|FR11222333444|2|FR|15|0|1000|1|<null>|8",
          "0|8|10000|1000|10|100|0|0|100|100", "1|4|10000|1000|10|100|0|0|100|0", "8|4"},
         "1000", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The active company's settings are shared, so both are written in every case and nothing
        // carries over from the one before.
        masters::RegistroEmpresaActiva().Decimales = static_cast<uint8_t>(c.decimales);
        masters::RegistroEmpresaActiva().RegimenCriterioIVACaja = c.criterioCaja;
        accounting::TFacturaLineaAsiento f = Linea(c.emitida, c.tipoIVA, c.cuenta, c.importe);
        // A new object per case keeps CreadaAqui from reflecting an earlier call.
        tax::TqzFacturaLineaAsiento entrada(conn.get());
        // Stands in for the user's dialogs: it records the questions and replies with the scripted
        // answers. None is scripted here because no question may come up.
        TkxScriptedQuestions questions;
        EXPECT_TRUE(entrada.Preparar(f));
        EXPECT_TRUE(entrada.CreadaAqui());
        EXPECT_EQ(f.FacturaNumero, c.numero);
        // Preparar has finished its own transaction by the time it returns.
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_TRUE(questions.Asked.isEmpty());
        // Compared before Terminar, which shows that Preparar alone writes the header, the bases,
        // any twin and the counters.
        EXPECT_EQ(Creadas(), c.rows);
        // Reads the figures back into the line.
        entrada.Terminar(f);
        EXPECT_EQ(f.FacturaNumero, c.numero);
        EXPECT_EQ(f.Cifras.Bases, M(c.bases));
        // For a received invoice this is the deductible part, so the half-deductible case gives
        // 10.5 of the 21 charged. For an issued one it is the VAT itself: 110, although the stored
        // deductible quota is 0.
        EXPECT_EQ(f.Cifras.Cuotas, M(c.cuotas));
        // Runs at the end of each pass, because the expected numbers 8 and 4 assume untouched
        // counters.
        Deshacer();
    }
}

// One object serves three calls in a row, so what CreadaAqui and the figures report must belong to
// the latest call.
TEST_F(FacturaLinea, AnExistingInvoiceIsShownAndAMissingOneCreatedOnlyWhenWanted)
{
    tax::TqzFacturaLineaAsiento entrada(conn.get());
    accounting::TFacturaLineaAsiento f = Linea(false, 2, "40000007", "1210");
    // A leftover figure, there to show that Preparar clears the figures even when it only finds an
    // existing invoice.
    f.Cifras.Bases = M("5");
    f.FacturaNumero = 3;
    TkxScriptedQuestions questions;
    EXPECT_TRUE(entrada.Preparar(f));
    // Tells an invoice that was found from one made by this call; only the latter returns true.
    EXPECT_FALSE(entrada.CreadaAqui());
    EXPECT_EQ(f.FacturaNumero, 3);
    EXPECT_EQ(f.Cifras.Bases, Money());
    EXPECT_TRUE(questions.Asked.isEmpty());

    // 9 does not exist: No records nothing.
    f.FacturaNumero = 9;
    questions.Answers = {mrNo};
    EXPECT_FALSE(entrada.Preparar(f));
    // After a No the line refers to no invoice: the number 9 that was asked for is wiped.
    EXPECT_EQ(f.FacturaNumero, 0);
    // An ASSERT, since the next checks read element 0.
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message,
              QStringLiteral("La factura con el número: 9 no existe. ¿Desea Crear una de nueva?"));
    EXPECT_EQ(questions.Asked[0].Buttons, mbYesNo);
    // Only the counter row comes back, unchanged, so no header, base or number resulted from the
    // refusal.
    EXPECT_EQ(Creadas(), QStringList{"7|3"});
    // Terminar is harmless without an invoice: the number stays 0 and the figures stay empty.
    entrada.Terminar(f);
    EXPECT_EQ(f.FacturaNumero, 0);
    EXPECT_EQ(f.Cifras.Bases, Money());

    // Yes: a new invoice with the next number.
    f.FacturaNumero = 9;
    questions.Answers = {mrYes};
    EXPECT_TRUE(entrada.Preparar(f));
    EXPECT_TRUE(entrada.CreadaAqui());
    // The number typed, 9, is not honoured. The new invoice takes the next one of the register, 8,
    // which keeps the numbering free of gaps.
    EXPECT_EQ(f.FacturaNumero, 8);
    EXPECT_EQ(Rows("SELECT Numero, Asiento FROM ZEVFacturasCab WHERE Libro = 0 AND Asiento = 15"), QStringList{"8|15"});
}

TEST_F(FacturaLinea, ASaveThatFailsTakesNoNumber)
{
    // The VAT was declared up to the invoice's date: its save is refused
    // after the number was drawn, which goes back with it.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("31/05/2026"));
    // The same object goes through both failures and the success below, so an error must not leave
    // it unusable.
    tax::TqzFacturaLineaAsiento entrada(conn.get());
    accounting::TFacturaLineaAsiento f = Linea(false, 2, "40000007", "1210");
    // Only the start of the message is compared. The period check is active here without the test
    // switching it on.
    EXPECT_TRUE(Refused([&] { entrada.Preparar(f); }).startsWith(QStringLiteral("PERIODO CERRADO")));
    EXPECT_FALSE(conn->InTransaction());
    // The purchase counter is back at 7, so the draw and the save share one transaction.
    EXPECT_EQ(Creadas(), QStringList{"7|3"});

    // A missing account stops it too, before any row is written.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QString());
    // A new line is built each time, so nothing that a failed call may have written to the old one
    // is reused.
    f = Linea(false, 2, "40000099", "1210");
    // Any message will do; what matters is that the call is refused.
    EXPECT_FALSE(Refused([&] { entrada.Preparar(f); }).isEmpty());
    EXPECT_EQ(Creadas(), QStringList{"7|3"});

    // Once the period is open again the next invoice takes number 8.
    f = Linea(false, 2, "40000007", "1210");
    EXPECT_TRUE(entrada.Preparar(f));
    EXPECT_EQ(f.FacturaNumero, 8);
}

TEST_F(FacturaLinea, TheEightFiguresAreThoseOfTheInvoiceAsTheUserLeftIt)
{
    tax::TqzFacturaLineaAsiento entrada(conn.get());
    accounting::TFacturaLineaAsiento f = Linea(false, 2, "40000007", "1210");
    // Makes received invoice 8 with a base of 1000 and a quota of 210, to which the rows below are
    // added.
    ASSERT_TRUE(entrada.Preparar(f));
    ASSERT_EQ(f.FacturaNumero, 8);
    // What the user adds in the window: a second base, the other amounts,
    // two payable bills of the invoice (and a receivable one of the same
    // numbers, which is not its).
    Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE, "
        "PorcDeducible, CuotaDeducible) VALUES (1, 2026, 0, 8, 20000, 200, 10, 20, 1, 2, 50, 11)");
    // Year and company can be left out of the condition, because no other invoice in the received
    // book has number 8.
    Sql("UPDATE ZEVFacturasCab SET Suplidos = 5, IRPFImporte = 150, FinanciacionImporte = 3, PPagoImporte = 2, "
        "OtrosImpuestos = 1 WHERE Libro = 0 AND Numero = 8");
    Sql("INSERT INTO Efectos (Empresa, Numero, Cartera, FraContableEjercicio, FraContableLibro, FraContableNumero, "
        "ImportePdte) VALUES (1, 1, 1, 2026, 0, 8, 600), (1, 2, 1, 2026, 0, 8, 465.5), (1, 3, 0, 2026, 1, 8, 999), "
        "(1, 4, 1, 2025, 0, 8, 77)");
    // The changes were made directly in the tables, so correct figures below prove that Terminar
    // reads the database and not values kept by Preparar.
    entrada.Terminar(f);
    const accounting::TCifrasFactura& c = f.Cifras;
    // The two bases are added: 1000 + 200.
    EXPECT_EQ(c.Bases, M("1200"));
    EXPECT_EQ(c.Cuotas, M("221")); // deductible: 210 + 11
    EXPECT_EQ(c.Suplidos, M("5"));
    EXPECT_EQ(c.Retencion, M("150"));
    EXPECT_EQ(c.GastosFinancieros, M("3"));
    EXPECT_EQ(c.DtoProntoPago, M("2"));
    // 600 + 465.5. The bill of 999 belongs to the issued book and the one of 77 to 2025, so both
    // stay out although they share the invoice number 8.
    EXPECT_EQ(c.Efectos, M("1065.5"));
    EXPECT_EQ(c.OtrosImpuestos, M("1"));

    // In the issued book the quotas are those of VAT and surcharge.
    const accounting::TCifrasFactura emitida = tax::CifrasFactura(*conn, 2026, true, 1);
    // The function can be called on its own for a seeded invoice, without an entry line.
    EXPECT_EQ(emitida.Bases, M("10"));
    Sql("UPDATE ZEVFacturasIVA SET CuotaIVA = 0.4, CuotaRE = 0.05 WHERE Libro = 1 AND Numero = 1");
    // 0.4 of VAT plus 0.05 of surcharge. The deductible percentage of this base is 0 and has no
    // effect in the issued book.
    EXPECT_EQ(tax::CifrasFactura(*conn, 2026, true, 1).Cuotas, M("0.45"));
}

// The lines the window lists when it closes on an invoice that does not
// agree with its entry line: each case changes one thing of a fresh
// invoice made from the line (or of the line) and expects its one line.
TEST_F(FacturaLinea, TheInvoiceIsComparedWithItsEntryLine)
{
    // Ceuta's fiscal code is in lower case, and its case below still counts as Spain, so the
    // comparison must ignore case. France has none and is judged by its own code.
    Sql("INSERT INTO Paises (Codigo, Descripcion, CodigoFiscal) VALUES ('FR', 'Francia', NULL), "
        "('XC', 'Ceuta', 'es')");
    struct Case {
        const char* what;
        bool emitida;
        const char* sql; // run on the invoice made (its key in the WHERE), or nullptr
        // Alters the entry line after the invoice has been made from it, which creates the
        // disagreement from the line's side.
        std::function<void(accounting::TFacturaLineaAsiento&)> linea;
        bool siiActivo;
        // The complete expected text, each message ending in a line break; empty when invoice and
        // line agree.
        QString lines;
    };
    // Key of the received invoice made by each case; the issued one is always number 4.
    const QString recibida = QStringLiteral(" WHERE Libro = 0 AND Numero = 8");
    const auto nada = [](accounting::TFacturaLineaAsiento&) {};
    // The difference reported is the line's amount minus the invoice total: 1210 - 1200 gives
    // 10,00, and 1210 - 1210.125 gives -0,125 with its third decimal kept. A null total is not
    // compared at all. Where a case changes the same value on both sides, such as date or account,
    // it does so to avoid a second message about the mismatch.
    const Case cases[] = {
        {"received, as made", false, nullptr, nada, false, QString()},
        {"issued, as made", true, nullptr, nada, false, QString()},
        {"another year", false, nullptr, [](accounting::TFacturaLineaAsiento& l) { l.Ejercicio = 2025; }, false,
         QStringLiteral("- El Ejercicio no corresponde con el Ejercicio del Asiento\r\n")},
        {"another date", false, nullptr, [](accounting::TFacturaLineaAsiento& l) { l.Fecha = QDate(2026, 5, 13); },
         false, QStringLiteral("- La Fecha de Registro Fiscal no corresponde con la Fecha del Asiento\r\n")},
        // Registered on 20-05 (today) for an invoice of March: two months.
        {"outside the SII deadline", false, "UPDATE ZEVFacturasCab SET Fecha = '2026-03-31', FechaEmision = '2026-03-31'",
         [](accounting::TFacturaLineaAsiento& l) { l.Fecha = QDate(2026, 3, 31); }, true,
         QStringLiteral("- La Fecha del Registro Contable de la Factura esta fuera del Plazo de Presentación del "
                        "SII\r\n")},
        {"outside the SII deadline, but registered there", false,
         "UPDATE ZEVFacturasCab SET Fecha = '2026-03-31', FechaEmision = '2026-03-31', SII_Estado = 3",
         [](accounting::TFacturaLineaAsiento& l) { l.Fecha = QDate(2026, 3, 31); }, true, QString()},
        {"inside the SII deadline", false, nullptr, nada, true, QString()},
        {"a future date", false, "UPDATE ZEVFacturasCab SET Fecha = '2026-05-21'",
         [](accounting::TFacturaLineaAsiento& l) { l.Fecha = QDate(2026, 5, 21); }, false,
         QStringLiteral("- La Fecha de Registro es Futura (1 dias)\r\n")},
        {"issued another day", true, "UPDATE ZEVFacturasCab SET FechaEmision = '2026-05-13'", nada, false,
         QStringLiteral("- La Fecha de Emisión és diferente a la Fecha de Registro Fiscal\r\n")},
        {"an account too short", false, "UPDATE ZEVFacturasCab SET Cuenta = '4000007'",
         [](accounting::TFacturaLineaAsiento& l) { l.Cuenta = QStringLiteral("4000007"); }, false,
         QStringLiteral("- Cuenta Incorrecta\r\n")},
        {"another account", false, nullptr,
         [](accounting::TFacturaLineaAsiento& l) { l.Cuenta = QStringLiteral("40000005"); }, false,
         QStringLiteral("- La Cuenta no corresponde con la Cuenta del Asiento\r\n")},
        {"a customer in the received book", false, "UPDATE ZEVFacturasCab SET Cuenta = '43000002'",
         [](accounting::TFacturaLineaAsiento& l) { l.Cuenta = QStringLiteral("43000002"); }, false,
         QStringLiteral("- La Cuenta: 43000002 no pertenece al grupo previsto para facturas de Recibida\r\n")},
        {"a withholding account without withholding", false,
         "UPDATE ZEVCuentas SET LibreEntero1 = 2 WHERE Cuenta = '40000007'", nada, false,
         QStringLiteral("- La Cuenta: 40000007 es de Tipo IRPF Alquileres y el campo Importe IRPF esta en "
                        "blanco\r\n")},
        {"another document", false, nullptr,
         [](accounting::TFacturaLineaAsiento& l) { l.Documento = QStringLiteral("F-101"); }, false,
         QStringLiteral("- El Número de Documento no corresponde con el Documento del Asiento\r\n")},
        {"a range of documents", false, "UPDATE ZEVFacturasCab SET HastaDocumento = 'F-105'", nada, false,
         QStringLiteral("- Solo es posible rellenar el campo \"Hasta Documento\" para ventas al contado y sin "
                        "Identifación\r\n")},
        {"no name", false, "UPDATE ZEVFacturasCab SET Nombre = NULL", nada, false,
         QStringLiteral("- El Campo Nombre esta en blanco\r\n")},
        {"a short NIF", false, "UPDATE ZEVFacturasCab SET NIF = 'B-95.00'", nada, false,
         QStringLiteral("- NIF Incorrecto\r\n")},
        {"no NIF, received", false, "UPDATE ZEVFacturasCab SET NIF = NULL", nada, false,
         QStringLiteral("- Debe rellear el NIF\r\n")},
        {"no NIF, issued", true, "UPDATE ZEVFacturasCab SET NIF = NULL", nada, false,
         QStringLiteral("- Debe rellear el NIF. (Para Ventas al Contado debe dejar en blanco el \"Tipo de "
                        "Identificación\")\r\n")},
        {"a foreign identifier in Spain", false, "UPDATE ZEVFacturasCab SET TipoNIF = 2", nada, false,
         QStringLiteral("- El Campo Tipo Identificación es Incorrecto\r\n")},
        {"a foreign identifier abroad", false, "UPDATE ZEVFacturasCab SET TipoNIF = 2, Pais = 'FR'", nada, false,
         QString()},
        {"a foreign identifier in a country taxed as Spain", false,
         "UPDATE ZEVFacturasCab SET TipoNIF = 2, Pais = 'XC'", nada, false,
         QStringLiteral("- El Campo Tipo Identificación es Incorrecto\r\n")},
        {"an intra-community supply without country", true, "UPDATE ZEVFacturasCab SET Pais = NULL", nada, false,
         QStringLiteral("- El Campo País esta en blanco\r\n")},
        // The French identifier is no Spanish NIF either.
        {"an intra-community supply to a Spanish NIF", true, "UPDATE ZEVFacturasCab SET TipoNIF = 1", nada, false,
         QStringLiteral("- NIF Incorrecto\r\n- El Campo Tipo Identificación debe ser NIF-IVA (Intracomunitario)\r\n")},
        {"an export with a Spanish NIF", true, "UPDATE ZEVFacturasCab SET Tipo = 3, TipoNIF = 1", nada, false,
         QStringLiteral("- NIF Incorrecto\r\n- El Campo Tipo Identificación es Incorrecto\r\n")},
        {"the same document recorded twice", false,
         "UPDATE ZEVFacturasCab SET Documento = 'F-100', Cuenta = '40000007' WHERE Libro = 0 AND Numero = 2; "
         "UPDATE ZEVFacturasCab SET Asiento = 15",
         nada, false,
         QStringLiteral("- Ya esiste otro registro de factura con el mismo número de documento para este ejercicio. "
                        "(Registro: 2)\r\n")},
        {"a total other than the line's", false, "UPDATE ZEVFacturasCab SET ImporteFactura = 1200", nada, false,
         QStringLiteral("- El Total de la Factura no coincide con Importe del Asiento (Diferencia: 10,00)\r\n")},
        {"a total other than the line's, in four decimals", false,
         "UPDATE ZEVFacturasCab SET ImporteFactura = 1210.125", nada, false,
         QStringLiteral("- El Total de la Factura no coincide con Importe del Asiento (Diferencia: -0,125)\r\n")},
        {"no total", false, "UPDATE ZEVFacturasCab SET ImporteFactura = NULL", nada, false, QString()},
        {"an intra-community supply need not square", true, "UPDATE ZEVFacturasCab SET ImporteFactura = 900", nada,
         false, QString()},
        {"two at once, in order", false, "UPDATE ZEVFacturasCab SET Nombre = NULL",
         [](accounting::TFacturaLineaAsiento& l) { l.Ejercicio = 2025; }, false,
         QStringLiteral("- El Ejercicio no corresponde con el Ejercicio del Asiento\r\n- El Campo Nombre esta en "
                        "blanco\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        masters::RegistroEmpresaActiva().SII_Activo = c.siiActivo;
        // Only matters when the SII is active. An invoice of 12 May still passes on 20 May, so the
        // 4 is not a plain count of days from the invoice date.
        masters::RegistroEmpresaActiva().SII_DiasPlazoEnvioFacturas = 4;
        accounting::TFacturaLineaAsiento f =
            c.emitida ? Linea(true, 5, "43000002", "1000") : Linea(false, 2, "40000007", "1210");
        tax::TqzFacturaLineaAsiento entrada(conn.get());
        // An ASSERT, because the steps below need the invoice to exist.
        ASSERT_TRUE(entrada.Preparar(f));
        const QString clave = c.emitida ? QStringLiteral(" WHERE Libro = 1 AND Numero = 4") : recibida;
        if (c.sql) {
            // A case may hold several statements separated by a semicolon and a space, so that
            // pair must not appear inside a value.
            for (const QString& sql : QString::fromUtf8(c.sql).split(QStringLiteral("; "))) {
                // A statement with its own WHERE runs as written, which lets a case touch an
                // account or another invoice. An update of the headers without one gets the key of
                // the invoice just made; otherwise it would change every header in the table.
                if (sql.contains(QLatin1String(" WHERE "))) conn->ExecuteDirect(sql);
                else if (sql.startsWith(QLatin1String("UPDATE ZEVFacturasCab"))) conn->ExecuteDirect(sql + clave);
                else conn->ExecuteDirect(sql);
            }
        }
        // Comes after Preparar: done earlier, the invoice would be made from the altered line and
        // the two would agree.
        c.linea(f);
        std::unique_ptr<accounting::TdcZEVFacturasCab> cab(
            CreateDataComponent<accounting::TdcZEVFacturasCab>(nullptr, conn.get()));
        cab->SetEmitidas(c.emitida);
        // Loaded after the SQL has run, so that the component holds the altered values.
        ASSERT_TRUE(cab->SelectByPK(
            Variant(VariantList{Variant(2026), Variant(c.emitida ? 1 : 0), Variant(c.emitida ? 4 : 8)})));
        EXPECT_EQ(tax::ComprobarFacturaAsiento(*conn, *cab, f), c.lines);
        Deshacer();
        // Reverts the withholding case, which marks account 40000007; the cases after it would
        // otherwise report the missing withholding too.
        Sql("UPDATE ZEVCuentas SET LibreEntero1 = 0");
        // Reverts the duplicate-document case. Seeded invoice 2 is not touched by Deshacer, and
        // with F-100 still on it the later received cases would all report a duplicate. Its
        // account needs no reset, since the case sets the value it already had.
        Sql("UPDATE ZEVFacturasCab SET Documento = NULL WHERE Libro = 0 AND Numero = 2");
    }
}

} // namespace
