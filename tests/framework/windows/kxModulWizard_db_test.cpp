// The wizard window, once per backend: the values typed on the first page
// come back for the same user and not for another; "&Siguiente >" computes
// the rows into a memory data set shown with one column per field; a check
// of LoadData keeps the window on its page with its message; "&Finalizar"
// runs the process and shows its incidences; Refresh does nothing. A
// picture of the grid page is saved.
#include "framework/windows/kxModulWizard.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Splits a range of numbers into rows: "Desde" to "Hasta", one row per number.
class TqzTSTWIZ : public TkxModuleWizard {
public:
    using TkxModuleWizard::TkxModuleWizard;
    TkxMemoryDataSet* rows = nullptr;
    QList<int> processed;
    int activated = 0;

    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Generar Filas"));
        InputFields().Add(QStringLiteral("Desde"), QStringLiteral("Desde"), ifInteger)->SetValue(1);
        InputFields().Add(QStringLiteral("Hasta"), QStringLiteral("Hasta"), ifInteger)->SetValue(3);
        InputFields().Add(QStringLiteral("Serie"), QStringLiteral("Serie"), ifText);
    }
    int Value(const char* name) { return InputFields().FindByName(QString::fromLatin1(name))->GetValue().ToInt(); }
    void LoadData() override
    {
        TkxModuleWizard::LoadData();
        if (InputFields().FindByName(QStringLiteral("Serie"))->GetValue().ToString().isEmpty())
            throw EStop(QStringLiteral("Debe Indicar una Serie de Destino"));
        SetResultDataSet(nullptr);
        delete rows;
        rows = new TkxMemoryDataSet(this);
        for (auto [name, type] : {std::pair{"Numero", TFieldType::Integer}, std::pair{"Texto", TFieldType::String}}) {
            TField* f = CreateDefaultField(rows, type);
            f->SetFieldName(QString::fromLatin1(name));
            if (type == TFieldType::String) f->SetSize(20);
            f->SetDataSet(rows);
        }
        rows->Open();
        for (int i = Value("Desde"); i <= Value("Hasta"); ++i) {
            rows->Append();
            rows->FieldByName(QStringLiteral("Numero"))->SetValue(i);
            rows->FieldByName(QStringLiteral("Texto"))->SetValue(QStringLiteral("Fila %1").arg(i));
            rows->Post();
        }
        rows->First();
        SetResultDataSet(rows);
    }
    void ExecuteSelection() override
    {
        TkxModuleWizard::ExecuteSelection();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int n = rows->FieldByName(QStringLiteral("Numero"))->AsInteger();
            if (n % 2 == 0) Incidences().Add(QStringLiteral("Fila %1 par").arg(n), 2);
            processed << n;
        }
        if (Incidences().Count() > 0) ShowIncidences();
    }
    void GridActivate() override { ++activated; }
};

class WizardWindowDbTest : public TkxMainWindowTest {
protected:
    WizardWindowDbTest() { MainWindowSize = QSize(900, 560); }
    void RegisterWindows() override { RegisterModuleClass<TqzTSTWIZ>(QStringLiteral("TqzTSTWIZ")); }
    void SetUp() override
    {
        answer = mrOk;
        TkxMainWindowTest::SetUp();
        savedPresenter = IncidencesPresenter();
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString& caption) {
            shownCaption = caption;
            for (int i = 0; i < list.Count(); ++i) shown << list.GetItem(i).Text;
        };
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        IncidencesPresenter() = savedPresenter;
    }
    TqzTSTWIZ* Open()
    {
        auto* w = dynamic_cast<TqzTSTWIZ*>(OpenModule(QStringLiteral("TqzTSTWIZ")));
        QApplication::processEvents();
        return w;
    }
    static TkxDataSheetNode* Row(TqzTSTWIZ* w, const char* name)
    {
        return w->Sheet->NodeByName(QString::fromLatin1(name));
    }

    TkxIncidencesPresenter savedPresenter;
    QStringList shown;
    QString shownCaption;
};

TEST_F(WizardWindowDbTest, PagesButtonsAndTheProcessWithItsIncidences)
{
    TqzTSTWIZ* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Generar Filas"));
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_TRUE(w->btnNext->isEnabled());
    EXPECT_FALSE(w->btnPrior->isEnabled());
    EXPECT_FALSE(w->btnFinish->isEnabled());
    EXPECT_FALSE(w->Grid->isVisible());

    // A check of LoadData: its message, and the window stays on the first page.
    w->btnNext->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Debe Indicar una Serie de Destino")});
    EXPECT_EQ(w->Notebook->currentIndex(), 0);

    ASSERT_NE(Row(w, "Serie"), nullptr);
    Row(w, "Serie")->SetValue(QStringLiteral("A"));
    Row(w, "Hasta")->SetValue(4);
    // Enter in the input sheet acts as "&Siguiente >".
    w->Sheet->setFocus();
    QTest::keyClick(w->Sheet, Qt::Key_Return);
    ASSERT_EQ(w->Notebook->currentIndex(), 1);
    EXPECT_TRUE(w->btnPrior->isEnabled());
    EXPECT_FALSE(w->btnNext->isEnabled());
    EXPECT_TRUE(w->btnFinish->isEnabled());
    ASSERT_NE(w->ResultDataSet(), nullptr);
    EXPECT_EQ(w->ResultDataSet()->RecordCount(), 4);
    // One column per field of the memory data set.
    ASSERT_EQ(w->Grid->Columns().Count(), 2);
    EXPECT_EQ(w->Grid->Columns()[0]->FieldName(), QStringLiteral("Numero"));
    EXPECT_EQ(w->Grid->Columns()[1]->FieldName(), QStringLiteral("Texto"));
    QApplication::processEvents();
    const QImage shot = KxCheckedShot(main.get(), {"Fila 1", "Fila 4"});
    ASSERT_TRUE(shot.save(KxScreenshotPath(QStringLiteral("kxModulWizard_grid_") + Backend() + ".png"), "PNG"));
    // The grid page: the four rows with their number and text, the three
    // buttons whole under it ("&Siguiente >" greyed).
    EXPECT_EQ(KxCellsShownProblems(shot, main.get(), w->Grid, {0, 1, 2, 3}, {0, 1}).toStdString(), "");
    EXPECT_EQ(KxControlsShownProblems(shot, main.get(), {w->btnPrior, w->btnFinish}).toStdString(), "");
    EXPECT_EQ(KxControlsShownProblems(shot, main.get(), {w->btnNext}, false).toStdString(), "");
    EXPECT_GT(KxRectIn(w->btnFinish, main.get()).top(), KxRectIn(w->Grid, main.get()).bottom());

    w->Grid->setFocus();
    QTest::keyClick(w->Grid, Qt::Key_Return);
    EXPECT_EQ(w->activated, 1);

    // Refresh does nothing; 10 goes to the last row.
    w->ResultDataSet()->First();
    w->ExecuteCommand(4);
    EXPECT_EQ(w->ResultDataSet()->RecNo(), 1);
    EXPECT_EQ(w->ResultDataSet()->RecordCount(), 4);
    w->ExecuteCommand(10);
    EXPECT_EQ(w->ResultDataSet()->RecNo(), 4);

    w->btnFinish->click();
    EXPECT_EQ(w->processed, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(shown, (QStringList{"Fila 2 par", "Fila 4 par"}));
    EXPECT_EQ(shownCaption, QStringLiteral("Generar Filas"));
    // A second run starts from an empty list.
    shown.clear();
    w->btnFinish->click();
    EXPECT_EQ(shown, (QStringList{"Fila 2 par", "Fila 4 par"}));

    // Back to the filters with the values typed.
    w->btnPrior->click();
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(Row(w, "Hasta")->GetValue().ToInt(), 4);
    EXPECT_EQ(Row(w, "Serie")->GetValue().ToString(), QStringLiteral("A"));
}

TEST_F(WizardWindowDbTest, TheValuesTypedComeBackForTheSameUserOnly)
{
    TqzTSTWIZ* w = Open();
    ASSERT_NE(w, nullptr);
    Row(w, "Hasta")->SetValue(9);
    Row(w, "Serie")->SetValue(QStringLiteral("B"));
    w->Sheet->SetSelectedIndex(1);
    w->close();
    FlushDeletes();

    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Row(w, "Hasta")->GetValue().ToInt(), 9);
    EXPECT_EQ(Row(w, "Serie")->GetValue().ToString(), QStringLiteral("B"));
    EXPECT_EQ(w->Sheet->SelectedIndex(), 1);
    w->close();
    FlushDeletes();

    Session().CurrentUserNumber = 6;
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Row(w, "Hasta")->GetValue().ToInt(), 3);
    EXPECT_TRUE(Row(w, "Serie")->GetValue().ToString().isEmpty());
}

} // namespace
