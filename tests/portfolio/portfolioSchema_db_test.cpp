// The payment methods and bill types a new company is given fit the
// declared tables on both backends, and every one of them can be edited and
// saved again through its data component.
#include "portfolio/dmFormasPago.h"
#include "portfolio/portfolioSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/pcNuevaEmpresa.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

namespace {

TEST(PortfolioSchema, ANewCompanysPaymentMethodsFitTheTables)
{
    const TkxSession saved = Session();
    TkxTestDatabase db;
    {
        auto conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, PortfolioTables());
        int written = 0;
        for (const masters::TSeedRow& row : masters::NewCompanySeedRows(3)) {
            if (row.Table != QStringLiteral("FormasPago") && row.Table != QStringLiteral("TiposEfecto")) continue;
            QStringList params;
            for (int i = 0; i < row.Columns.size(); ++i) params << QStringLiteral(":P%1").arg(i);
            TkxDBCommand command;
            command.SetConnection(conn.get());
            command.SetCommandText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(row.Table, row.Columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
            for (int i = 0; i < row.Values.size(); ++i) command.Parameters().Item(i).SetValue(row.Values[i]);
            command.Execute();
            ++written;
        }
        EXPECT_EQ(written, 14);

        Session().CurrentCompany = 3;
        Session().AuditDataChanges = false;
        std::unique_ptr<TdcFormasPago> pagos(CreateDataComponent<TdcFormasPago>(nullptr, conn.get()));
        ASSERT_TRUE(pagos->SelectAll(QStringLiteral("Codigo")));
        EXPECT_EQ(pagos->DataSet()->RecordCount(), 11);
        for (pagos->First(); !pagos->Eof(); pagos->Next()) {
            const QString code = pagos->FieldByName(QStringLiteral("Codigo"))->AsString();
            pagos->Edit();
            pagos->FieldByName(QStringLiteral("Descripcion"))->SetAsString(code + QStringLiteral(" *"));
            EXPECT_NO_THROW(pagos->Post()) << code.toStdString();
            if (pagos->GetState() != TDataSetState::Browse) pagos->Cancel();
        }
        std::unique_ptr<TdcTiposEfecto> tipos(CreateDataComponent<TdcTiposEfecto>(nullptr, conn.get()));
        ASSERT_TRUE(tipos->SelectAll(QStringLiteral("Codigo")));
        QStringList shown;
        for (tipos->First(); !tipos->Eof(); tipos->Next())
            shown << tipos->FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' +
                         tipos->FieldByName(QStringLiteral("TipoeFactura"))->DisplayText();
        EXPECT_EQ(shown, (QStringList{"Efecto|Recibo Domiciliado", "Talon|Cheque", "Transfer|Transferencia"}));
    }
    Session() = saved;
}

} // namespace
