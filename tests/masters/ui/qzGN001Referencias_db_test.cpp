// Deleting a country that postcodes use, in the countries' grid window over
// a real database, once per backend: after "¿Borrar?" the program's own
// message box says that the country is used in the postcodes' table and
// the country stays. The box is pictured over the window.
#include "masters/ui/qzGN001.h"
#include "mastersWindowsFixture.h"

#include "framework/data/kxDBErr.h"
#include "framework/windows/kxDlgs.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestBoxShot.h"

namespace {

TEST_F(MastersWindows, DeletingACountryOfPostcodesInItsWindowSaysWhereItIsUsed)
{
    Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España'), ('FR', 'Francia')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('ES', '28001', 'Madrid', 'Madrid')"));
    auto* w = Open<masters::TqzGN001>(QStringLiteral("TqzGN001"));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    ASSERT_NE(ds, nullptr);
    ds->First();
    ASSERT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("ES"));

    // The question is answered here; the refusal goes to the program's own
    // box, pictured over the main window and closed.
    const TkxMessagePresenter answered = SetMessagePresenter(nullptr);
    InstallWidgetMessagePresenter();
    const TkxMessagePresenter boxes = SetMessagePresenter(nullptr);
    SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked << r.message;
        return r.message == QStringLiteral("¿Borrar?") ? int(mrYes) : boxes(r);
    });
    const QString file = KxScreenshotPath(QStringLiteral("GN001_PaisEnUso_") + Backend() + QStringLiteral(".png"));
    TkxBoxShot shot(main.get(), file);
    w->Grid()->setFocus();
    try {
        w->DeleteRecord();
    } catch (const std::exception& e) {
        HandleApplicationException(w, e);
    }
    SetMessagePresenter(answered);

    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("¿Borrar?"));
    EXPECT_TRUE(asked[1].startsWith(
        QStringLiteral("No es posible borrar este registro porque está siendo utilizado en la tabla Codigos Postales.")))
        << asked[1].toStdString();
    EXPECT_TRUE(shot.Pictured()) << file.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Paises ORDER BY Codigo")), (QStringList{"ES", "FR"}));
    EXPECT_EQ(Column(ds, QStringLiteral("Codigo")), (QStringList{"ES", "FR"}));
}

} // namespace
