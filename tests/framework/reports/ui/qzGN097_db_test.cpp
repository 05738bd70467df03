// The format finder and the model dialog on a real database, once per
// backend: the formats by code, read only, and Enter picks the current
// format's code; the model chosen in "Copiar Modelo" is kept per user.
#include "framework/reports/ui/qzGN097C.h"
#include "framework/reports/ui/qzGN097M.h"
#include "framework/windows/kxDSheet.h"
#include <QPushButton>

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds its own database, session values and module registrations. The tests then create the
// modules by name and run them modally, with a queued call playing the user.
class FormatFinderDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole program, so it is copied before the first change and
        // put back in TearDown.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 3;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, FrameworkReportsTables());
        });
        // Inserted out of alphabetical order, so the sorted list expected from the finder cannot
        // be mere insertion order.
        for (const char* row : {"('Propio', 'Formato propio')", "('Estandard', 'Formato estándar')", "('Ticket', 'Tiques')"})
            conn->ExecuteDirect(QStringLiteral("INSERT INTO FormatosDocumentosCab (Codigo, Descripcion) VALUES ") +
                                QString::fromUtf8(row));
        SetMainConnection(conn.get());
        RegisterModuleClass<TqzGN097C>(QStringLiteral("TqzGN097C"));
        RegisterModuleClass<TqzGN097M>(QStringLiteral("TqzGN097M"));
    }
    void TearDown() override
    {
        // Deferred deletions run while the connection still exists, since a window waiting to be
        // deleted may have datasets on it. The main connection is then cleared before conn is
        // destroyed, so no pointer to a dead connection remains.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(FormatFinderDbTest, ListsFormatsByCodeAndPicksTheCurrentOne)
{
    auto* w = dynamic_cast<TqzGN097C*>(CreateModule(QStringLiteral("TqzGN097C")));
    ASSERT_NE(w, nullptr);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    QStringList codes;
    // ShowModuleModal blocks until the window closes, so the user's part is queued beforehand and
    // runs once the modal loop handles events.
    QTimer::singleShot(0, w, [w, &codes] {
        TDataSet* ds = w->GetGridDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        // Sorted by code, "Propio" is the second row. Picking it and not the first shows that
        // Enter takes the current row.
        ds->First();
        ds->Next(); // "Propio"
        w->Grid()->setFocus();
        QTest::keyClick(w->Grid(), Qt::Key_Return);
    });
    EXPECT_EQ(w->ShowModuleModal(), mrOk);
    EXPECT_EQ(codes, QStringList({"Estandard", "Propio", "Ticket"}));
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("Propio"));
    EXPECT_EQ(w->Title(), QStringLiteral("Fomatos"));
    EXPECT_EQ(w->ReadOnlyMode(), 1);
    FreeModule(w);
}

TEST_F(FormatFinderDbTest, ModelDialogKeepsTheChosenModelPerUser)
{
    // Shows the dialog; the row holds what the user chose last time, and
    // "Aceptar" is pressed after the row is given the new model.
    auto run = [](const QString& newModel, QString& shown) {
        auto* w = dynamic_cast<TqzGN097M*>(CreateModule(QStringLiteral("TqzGN097M")));
        EXPECT_NE(w, nullptr);
        if (!w) return QString();
        QTimer::singleShot(0, w, [w, newModel, &shown] {
            TkxDataSheetNode* row = w->OptionSheet->NodeByName(QStringLiteral("FormatosDocumentoModelo"));
            // Read before the new value is set, so it is the model remembered from an earlier run.
            shown = w->GetModelo();
            EXPECT_TRUE(row->LookupListClass != nullptr);
            row->SetValue(Variant(newModel));
            w->btnOk->click();
        });
        EXPECT_EQ(w->ShowModuleModal(), mrOk);
        EXPECT_EQ(w->Title(), QStringLiteral("Copiar Modelo"));
        // Taken while the window still exists, as FreeModule ends its life.
        const QString chosen = w->GetModelo();
        FreeModule(w);
        return chosen;
    };
    QString shown;
    // User 3 runs the dialog twice: the first time it opens blank and takes "Propio", the second
    // time it opens with "Propio" and takes "Ticket". User 4 then opens it blank although "Ticket"
    // was kept for user 3.
    EXPECT_EQ(run(QStringLiteral("Propio"), shown), QStringLiteral("Propio"));
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(run(QStringLiteral("Ticket"), shown), QStringLiteral("Ticket"));
    EXPECT_EQ(shown, QStringLiteral("Propio"));
    Session().CurrentUserNumber = 4; // another user starts blank
    run(QStringLiteral("Estandard"), shown);
    EXPECT_EQ(shown, QString());
}

} // namespace
