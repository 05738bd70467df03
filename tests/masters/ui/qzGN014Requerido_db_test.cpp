// A new warehouse saved without its code, in the warehouse record window:
// the program's own box says in Spanish which field is missing, pictured
// over the main window, and nothing is written.
#include "masters/ui/qzGN014.h"
#include "mastersWindowsFixture.h"

#include "framework/data/kxDBErr.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmAlmacenes.h"

#include "support/ui/kxTestBoxShot.h"

using namespace masters;

namespace {

TEST_F(MastersWindows, RequiredFieldMessageInTheRecordWindow)
{
    // The program's size: the record window shows every field.
    main->resize(kProgramWindowSize);
    auto* w = dynamic_cast<TqzGN014*>(CreateModule(QStringLiteral("TqzGN014")));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    TDataSet* ds = w->dcAlmacenes->DataSet();
    w->actNuevo->trigger();
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Nave sin código"));

    // The refusal goes to the program's own box, pictured and closed.
    const TkxMessagePresenter answered = SetMessagePresenter(nullptr);
    InstallWidgetMessagePresenter();
    const TkxMessagePresenter boxes = SetMessagePresenter(nullptr);
    SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked << r.message;
        return boxes(r);
    });
    const QString file = KxScreenshotPath(QStringLiteral("GN014_CampoRequerido_") + Backend() + QStringLiteral(".png"));
    bool pictured = false;
    {
        TkxBoxShot shot(main.get(), file);
        try {
            w->SaveData();
        } catch (const std::exception& e) {
            HandleApplicationException(w, e);
        }
        pictured = shot.Pictured();
    }
    SetMessagePresenter(answered);

    const QString caption = ds->FieldByName(QStringLiteral("Codigo"))->DisplayName();
    EXPECT_EQ(asked, QStringList{QStringLiteral("El campo %1 debe tener un valor.").arg(caption)});
    EXPECT_TRUE(pictured) << file.toStdString();
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Almacenes")), QStringList{"0"});
    ds->Cancel();
}

} // namespace
