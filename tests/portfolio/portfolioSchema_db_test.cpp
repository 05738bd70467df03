// The payment methods and bill types a new company is given, as the
// library hands them to masters' seeding: they fit the declared tables on
// both backends, they are the expected ones, and every one of them can be
// edited and saved again through its data component.
#include "portfolio/dmFormasPago.h"
#include "portfolio/portfolioSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/pcNuevaEmpresa.h"
#include "portfolio/portfolioLibrary.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

namespace {

// The seed rows go in as plain SQL, so the tables judge them before any component does; the data
// components then read and save those same rows on the same connection.
TEST(PortfolioSchema, ANewCompanysPaymentMethodsFitTheTables)
{
    // The session is state shared by the whole process. The test changes its company and its
    // auditing further down, so a copy is kept here to put back.
    const TkxSession saved = Session();
    TkxTestDatabase db;
    {
        // The connection belongs to the inner block: the components created after it are destroyed
        // first, then the connection, and both are gone before the session is put back and the
        // database object ends.
        auto conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, PortfolioTables());
        });
        int written = 0;
        // Must come before the seed rows are asked for, since the portfolio's share of them
        // reaches masters through its registered library.
        RegisterLibraries({&portfolio::Library()});
        for (const masters::TSeedRow& row : masters::NewCompanySeedRows(3)) {
            // Rows for other tables are passed over, as just the framework's and the portfolio's
            // tables were created here.
            if (row.Table != QStringLiteral("FormasPago") && row.Table != QStringLiteral("TiposEfecto")) continue;
            QStringList params;
            // Placeholders are numbered by column position: three columns give :P0, :P1, :P2.
            for (int i = 0; i < row.Columns.size(); ++i) params << QStringLiteral(":P%1").arg(i);
            TkxDBCommand command;
            command.SetConnection(conn.get());
            command.SetCommandText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(row.Table, row.Columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
            // Values are bound by position, so a row's Values must run parallel to its Columns.
            for (int i = 0; i < row.Values.size(); ++i) command.Parameters().Item(i).SetValue(row.Values[i]);
            command.Execute();
            ++written;
        }
        // 3 bill types and 11 payment methods.
        EXPECT_EQ(written, 14);
        const auto rows = [&](const char* sql) { return KxQueryRows(*conn, QString::fromLatin1(sql), true); };
        EXPECT_EQ(rows("SELECT Empresa, Codigo, Descripcion, TipoeFactura FROM TiposEfecto ORDER BY Codigo"),
                  (QStringList{"3|Efecto||2", "3|Talon||5", "3|Transfer||4"}));
        // Giro3x0x30 shows how the terms read: 3 instalments, the first after 0 days and the
        // others 30 apart, hence 0/30/60. Contado alone has no bill type and generates no bill.
        EXPECT_EQ(rows("SELECT Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto, Financiacion, "
                       "ImporteMinimo, SiMinimoCambiarPor, Contrapartida, GeneraEfecto, DescuentaAbonos, PorcIRPF, CalculoIRPF "
                       "FROM FormasPago ORDER BY Codigo"),
                  (QStringList{
                      "3|Contado|Contado|1|0|0|<null>|0|0|<null>|<null>|0|0|0|0",
                      "3|Giro1x15|Giro a 15 Dias|1|15|0|Efecto|0|0|<null>|<null>|1|0|0|0",
                      "3|Giro1x30|Giro a 30 Dias|1|30|0|Efecto|0|0|<null>|<null>|1|0|0|0",
                      "3|Giro2x0x30|Giro a la Vista / 30 Dias|2|0|30|Efecto|0|0|<null>|<null>|1|0|0|0",
                      "3|Giro2x30|Giro a 30/60 Dias|2|30|30|Efecto|0|0|<null>|<null>|1|0|0|0",
                      "3|Giro3x0x30|Giro a la Vista/30/60 Dias|3|0|30|Efecto|0|0|<null>|<null>|1|0|0|0",
                      "3|Giro3x30|Giro a 30/60/90 Dias|3|30|30|Efecto|0|0|<null>|<null>|1|0|0|0",
                      "3|Giro4x30|Giro a 30/60/90/120 Dias|4|30|30|Efecto|0|0|<null>|<null>|1|0|0|0",
                      "3|GiroVista|Giro Vista|1|0|0|Efecto|0|0|<null>|<null>|1|0|0|0",
                      "3|Talon1x30|Talon a 30 Dias|1|30|0|Talon|0|0|<null>|<null>|1|0|0|0",
                      "3|Trans1x30|Transferencia a 30 Dias|1|30|0|Transfer|0|0|<null>|<null>|1|0|0|0",
                  }));

        // The same company the rows were seeded for; it is set before the components are created
        // and select their records.
        Session().CurrentCompany = 3;
        Session().AuditDataChanges = false;
        std::unique_ptr<TdcFormasPago> pagos(CreateDataComponent<TdcFormasPago>(nullptr, conn.get()));
        ASSERT_TRUE(pagos->SelectAll(QStringLiteral("Codigo")));
        // Without this count, a short selection would let the loop below pass having saved too
        // little.
        EXPECT_EQ(pagos->DataSet()->RecordCount(), 11);
        for (pagos->First(); !pagos->Eof(); pagos->Next()) {
            const QString code = pagos->FieldByName(QStringLiteral("Codigo"))->AsString();
            pagos->Edit();
            // A real change for Post to save: Contado's description becomes "Contado *". Codigo,
            // which orders the selection, is left alone.
            pagos->FieldByName(QStringLiteral("Descripcion"))->SetAsString(code + QStringLiteral(" *"));
            EXPECT_NO_THROW(pagos->Post()) << code.toStdString();
            // After a refused Post the record is still being edited; cancelling lets the loop go
            // on and test the remaining methods.
            if (pagos->GetState() != TDataSetState::Browse) pagos->Cancel();
        }
        std::unique_ptr<TdcTiposEfecto> tipos(CreateDataComponent<TdcTiposEfecto>(nullptr, conn.get()));
        ASSERT_TRUE(tipos->SelectAll(QStringLiteral("Codigo")));
        QStringList shown;
        for (tipos->First(); !tipos->Eof(); tipos->Next())
            shown << tipos->FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' +
                         tipos->FieldByName(QStringLiteral("TipoeFactura"))->DisplayText();
        // The display text turns the stored codes 2, 5 and 4 into these names.
        EXPECT_EQ(shown, (QStringList{"Efecto|Recibo Domiciliado", "Talon|Cheque", "Transfer|Transferencia"}));
    }
    Session() = saved;
}

} // namespace
