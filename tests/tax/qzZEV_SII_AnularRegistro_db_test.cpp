// The annulment in the SII of the invoice of an entry line, once per
// backend: each refusal, the user's cancel, the confirmed annulment of a
// received and of an issued invoice with the rows it leaves (written out by
// hand), and a failure half way that leaves nothing changed; the entry
// editing reaches it through the hook the library fills.
#include "tax/qzZEV_SII_AnularRegistro.h"
#include "tax/taxLibrary.h"
#include "taxDatabase.h"

#include "accounting/accountingContributions.h"
#include "framework/data/kxLibrary.h"

namespace {

class AnularSII : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        Filas();
    }

    void Filas()
    {
        // Entry 15 of 2026 in the draft: its line 10000 carries the received
        // invoice 5 (registered in the SII), line 20000 no invoice, line
        // 30000 the received invoice 6 (not registered), line 40000 the
        // issued invoice 5 (registered: a time of presentation only). Entry
        // 16 is in the journal; entry 4 of 2025 (a closed year) is a draft.
        Sql("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha) VALUES "
            "(1, 2026, 15, 0, '2026-05-12'), (1, 2026, 16, 1, '2026-05-13'), (1, 2025, 4, 0, '2025-11-03')");
        Sql("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, FacturaLibro, "
            "FacturaNumero) VALUES "
            "(1, 2026, 15, 10000, '40000007', 'H', 1210, 1, 5), (1, 2026, 15, 20000, '60000000', 'D', 1000, 0, NULL), "
            "(1, 2026, 15, 30000, '40000007', 'H', 121, 1, 6), (1, 2026, 15, 40000, '43000002', 'D', 605, 2, 5), "
            "(1, 2026, 16, 10000, '40000007', 'H', 242, 1, 7), (1, 2025, 4, 10000, '40000007', 'H', 363, 1, 2)");
        Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, "
            "Documento, Comentario, Asiento, SII_Estado, SII_CSV, SII_TS_Presentacion, IRPFPorc, IRPFBase, "
            "IRPFImporte, Suplidos, ImporteMetalico, PPagoImporte, FinanciacionImporte, OtrosImpuestos, "
            "ImporteFactura) VALUES "
            "(1, 2026, 0, 5, '2026-05-12', '2026-05-10', 0, '40000007', 'N-77', 'Compra material', 15, 3, "
            "'CSV5', NULL, 15, 100, 15, 7, 0, 2, 3, 4, 1210), "
            "(1, 2026, 0, 6, '2026-05-12', '2026-05-10', 0, '40000007', 'N-78', NULL, 15, NULL, NULL, NULL, "
            "0, 0, 0, 0, 0, 0, 0, 0, 121), "
            "(1, 2026, 0, 7, '2026-05-13', '2026-05-13', 0, '40000007', 'N-79', NULL, 16, 3, 'CSV7', NULL, "
            "0, 0, 0, 0, 0, 0, 0, 0, 242), "
            "(1, 2025, 0, 2, '2025-11-03', '2025-11-03', 0, '40000007', 'N-12', NULL, 4, 3, 'CSV2', NULL, "
            "0, 0, 0, 0, 0, 0, 0, 0, 363), "
            "(1, 2026, 1, 5, '2026-05-12', '2026-05-12', 0, '43000002', 'V-5', NULL, 15, 0, NULL, "
            "'2026-05-12 10:00:00', 0, 0, 0, 0, 605, 0, 0, 0, 605)");
        Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, "
            "CuotaDeducible) VALUES (1, 2026, 0, 5, 10000, 900, 21, 189, 189), (1, 2026, 0, 5, 20000, 100, 21, 21, 21), "
            "(1, 2026, 0, 6, 10000, 100, 21, 21, 21), (1, 2026, 1, 5, 10000, 500, 21, 105, 0)");
    }

    QStringList Estado()
    {
        QStringList all;
        for (const char* sql :
             {"SELECT Ejercicio, Libro, Numero, SII_Estado, SII_Anulado, Asiento, IRPFPorc, IRPFBase, IRPFImporte, "
              "Suplidos, ImporteMetalico, PPagoImporte, FinanciacionImporte, OtrosImpuestos, ImporteFactura, "
              "Comentario FROM ZEVFacturasCab ORDER BY Ejercicio, Libro, Numero",
              "SELECT Libro, Numero, Lin, Base FROM ZEVFacturasIVA ORDER BY Libro, Numero, Lin",
              "SELECT Ejercicio, Numero, Linea, FacturaLibro, FacturaNumero FROM ZEVAsientosLin "
              "ORDER BY Ejercicio, Numero, Linea"})
            all << Rows(sql);
        return all;
    }
};

TEST_F(AnularSII, RefusesWhatCannotBeAnnulled)
{
    struct Case {
        const char* what;
        int ejercicio, numero, linea;
        const char* liquidacion; // the VAT settled up to this date, or none
        QString message;
    };
    const Case cases[] = {
        {"an entry in the journal", 2026, 16, 10000, nullptr, QStringLiteral("El Asiento no esta en el borrador")},
        // A key that does not exist: the data component's not-found error.
        {"a missing entry", 2026, 99, 10000, nullptr, QStringLiteral("La clave \"2026; 99\" no existe en la tabla \"Cabecera Asientos\".")},
        {"a missing line", 2026, 15, 50000, nullptr, QStringLiteral("La clave \"2026; 15; 50000\" no existe en la tabla \"Lineas Asiento\".")},
        {"a line without invoice", 2026, 15, 20000, nullptr,
         QStringLiteral("La línea no esta vinculada a ningúna factura")},
        {"an invoice not in the SII", 2026, 15, 30000, nullptr,
         QStringLiteral("La Factura no esta registrada en el sistema SII")},
        {"a closed year", 2025, 4, 10000, nullptr, QStringLiteral("El Ejercicio 2025 esta cerrado. ")},
        {"a declared period", 2026, 15, 10000, "31/05/2026",
         QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS \r\n\r\nNo es posible introducir, modificar "
                        "o borrar facturas con fecha anterior al 31/05/2026 porque este periodo ya ha sido "
                        "declarado.")},
    };
    const QStringList antes = Estado();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"),
                                     c.liquidacion ? QString::fromLatin1(c.liquidacion) : QString());
        TkxScriptedQuestions questions;
        questions.Answers = {0};
        EXPECT_EQ(Refused([&] { tax::TqzZEV_SII_AnularRegistro(conn.get()).Anular(c.ejercicio, c.numero, c.linea); }),
                  c.message);
        EXPECT_TRUE(questions.Asked.isEmpty());
        EXPECT_EQ(Estado(), antes);
    }
}

TEST_F(AnularSII, CancellingLeavesEverythingAsItWas)
{
    const QStringList antes = Estado();
    TkxScriptedQuestions questions;
    questions.Answers = {1};
    EXPECT_FALSE(tax::TqzZEV_SII_AnularRegistro(conn.get()).Anular(2026, 15, 10000));
    ASSERT_EQ(questions.Asked.size(), 1);
    const TkxScriptedQuestions::TAsked& q = questions.Asked[0];
    EXPECT_TRUE(q.Options);
    EXPECT_EQ(q.Kind, TMsgDlgType::mtWarning);
    EXPECT_EQ(q.Caption, QStringLiteral("FACTURA REGISTRADA EN EL SISTEMA SII"));
    EXPECT_EQ(q.Message, QStringLiteral("FACTURA REGISTRADA EN EL SISTEMA SII\r\n"
                                        "¿Confirma que desea \"Anular\" esta factura en el registro del Sistema SII?"));
    EXPECT_EQ(q.OptionTexts, (QStringList{"Marcar como ANULADA en el Sistema SII", "Cancelar"}));
    EXPECT_EQ(q.Descriptions,
              (QStringList{"ATENCIÓN: Una vez anulada, el sistema SII no permitira volver a presentar otra factura    "
                           "\r\ncon el Nº: \"N-77\" y con fecha: \"12-05-2026\""}));
    EXPECT_EQ(q.OptionIndex, 1);
    EXPECT_EQ(Estado(), antes);

    // Closing the dialog cancels too.
    questions.Answers = {-1};
    EXPECT_FALSE(tax::TqzZEV_SII_AnularRegistro(conn.get()).Anular(2026, 15, 10000));
    EXPECT_EQ(Estado(), antes);
}

// The received invoice of the line (FacturaLibro 1, book 0) or the issued
// one (FacturaLibro 2, book 1) of the same number: only that one is
// annulled (no withholding, amounts nor entry, its comment prefixed without
// separator, its bases gone); the line loses its link, the rest stays.
TEST_F(AnularSII, TheConfirmedAnnulmentEmptiesTheInvoiceAndUnlinksTheLine)
{
    // Reached as the entry editing reaches it: through the hook, on the
    // program's connection.
    RegisterLibraries({&tax::Library()});
    SetMainConnection(conn.get());
    const accounting::TAnularRegistroSII& anular = accounting::AnularRegistroSII();
    ASSERT_TRUE(static_cast<bool>(anular));
    const QString otras[] = {
        "2025|0|2|3|<null>|4|0|0|0|0|0|0|0|0|363|<null>",
        "2026|0|6|<null>|<null>|15|0|0|0|0|0|0|0|0|121|<null>",
        "2026|0|7|3|<null>|16|0|0|0|0|0|0|0|0|242|<null>",
    };
    struct Case {
        const char* what;
        int linea;
        QStringList estado;
    } const cases[] = {
        {"received", 10000,
         {otras[0], "2026|0|5|2|1|<null>|0|0|0|0|0|0|0|0|0|ANULADA EN EL SISTEMA SIICompra material", otras[1], otras[2],
          "2026|1|5|0|<null>|15|0|0|0|0|605|0|0|0|605|<null>",
          "0|6|10000|100", "1|5|10000|500",
          "2025|4|10000|1|2", "2026|15|10000|<null>|<null>", "2026|15|20000|0|<null>", "2026|15|30000|1|6",
          "2026|15|40000|2|5", "2026|16|10000|1|7"}},
        {"issued", 40000,
         {otras[0], "2026|0|5|3|<null>|15|15|100|15|7|0|2|3|4|1210|Compra material", otras[1], otras[2],
          "2026|1|5|2|1|<null>|0|0|0|0|0|0|0|0|0|ANULADA EN EL SISTEMA SII",
          "0|5|10000|900", "0|5|20000|100", "0|6|10000|100",
          "2025|4|10000|1|2", "2026|15|10000|1|5", "2026|15|20000|0|<null>", "2026|15|30000|1|6",
          "2026|15|40000|<null>|<null>", "2026|16|10000|1|7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* tabla : {"ZEVFacturasIVA", "ZEVFacturasCab", "ZEVAsientosLin", "ZEVAsientosCab"})
            conn->ExecuteDirect(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
        Filas();
        TkxScriptedQuestions questions;
        questions.Answers = {0};
        EXPECT_TRUE(anular(2026, 15, c.linea));
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_EQ(Estado(), c.estado);
    }
}

// A write refused half way (the user may not delete the bases): the
// invoice already posted as annulled is taken back with the rest.
TEST_F(AnularSII, AFailureHalfWayLeavesNothingChanged)
{
    const QStringList antes = Estado();
    Session().UserLoggedIn = true;
    Session().UserCanDelete = false;
    TkxScriptedQuestions questions;
    questions.Answers = {0};
    EXPECT_EQ(Refused([&] { tax::TqzZEV_SII_AnularRegistro(conn.get()).Anular(2026, 15, 10000); }),
              QStringLiteral("No tiene permiso para realizar esta acción"));
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Estado(), antes);
}

} // namespace
