// The provinces window of the staff data: the province drop-down's
// "Editar..." opens it (not the warehouse picker), it lists the company's
// provinces by code and adds one through the standard actions.
#include "masters/ui/qzRHEstados.h"
#include "masters/dmPersonal.h"
#include "mastersWindowsFixture.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "support/ui/kxTestShots.h"

#include <QAction>

using namespace masters;

namespace {

using StaffWindows = MastersWindows;

// The test follows the path a user takes: the drop-down's edit command opens a sub-window in the
// main window, the main window's standard actions then work on that active window, and the stored
// result is read back by SQL rather than from the grid.
TEST_F(StaffWindows, TheProvinceListEditsTheProvincesWindow)
{
    // VALENCIA goes in before ALICANTE, and LUGO belongs to company 2, so the expected list of
    // ALICANTE, VALENCIA fails if either the sort by code or the company filter is lost.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Estados (Empresa, Codigo, Descripcion) VALUES "
                                       "(1, 'VALENCIA', 'Valencia'), (1, 'ALICANTE', 'Alicante'), (2, 'LUGO', 'Lugo')"));
    TluEstados list;
    list.EditClick();
    QApplication::processEvents();
    ASSERT_NE(main->MdiArea()->activeSubWindow(), nullptr);
    // The cast gives null for a window of another class, which is how a wrong target of the edit
    // command shows up.
    auto* w = dynamic_cast<TqzRHEstados*>(main->MdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr) << "not the provinces window";
    EXPECT_EQ(w->Title(), QStringLiteral("Estados"));
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{QStringLiteral("Codigo"), QStringLiteral("Descripcion")}));
    QStringList codes;
    TDataSet* ds = w->GetGridDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("ALICANTE"), QStringLiteral("VALENCIA")}));

    main->Action(QStringLiteral("actDataSetInsert"))->trigger();
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    // The code is entered in lower case and expected as 'Murcia' in the table. Empresa is not set
    // here, yet the stored row must carry company 1.
    ds->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("murcia"));
    ds->FieldByName(QStringLiteral("Descripcion"))->SetText(QStringLiteral("Región de Murcia"));
    main->Action(QStringLiteral("actDataSetPost"))->trigger();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, Descripcion FROM Estados WHERE Codigo = 'Murcia'")),
              QStringList{QStringLiteral("1|Murcia|Región de Murcia")});
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(main.get(), KxTestFilePath(QStringLiteral("staff_estados.png"))));
}

} // namespace
