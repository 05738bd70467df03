// The VAT types window: the company's types by name in the default columns,
// a new type with its defaults through the main window's command, and a
// picture of the window.
#include "masters/ui/qzGN009.h"
#include "masters/dmAuxiliares.h"
#include "mastersWindowsFixture.h"

#include "framework/windows/kxGrids.h"

#include <QAction>

using namespace masters;

namespace {

TEST_F(MastersWindows, VatTypesGridListsTheCompanyTypesByName)
{
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE, CtaSoportado, CtaRepercutido, CtaSoportadoRE, CtaRepercutidoRE, "
        "RetencionIRPF) VALUES "
        "(1, 'Reducido', 10, 1.4, '47200010', '47700010', '47200110', '47700110', 0), "
        "(1, 'General', 21, 5.2, '47200021', '47700021', '47200121', '47700121', 1), "
        "(1, 'Superreducido', 4, 0.5, '47200004', '47700004', NULL, NULL, 0), "
        "(2, 'Ajeno', 7, 0, NULL, NULL, NULL, NULL, 0)"));
    auto* w = Open<TqzGN009>(QStringLiteral("TqzGN009"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tipos IVA"));
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Nombre", "IVA", "RE", "CtaSoportado", "CtaRepercutido", "CtaSoportadoRE",
                                                   "CtaRepercutidoRE", "RetencionIRPF"}));
    QStringList names;
    TDataSet* ds = w->dcTiposIVA->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) names << ds->FieldByName(QStringLiteral("Nombre"))->AsString();
    EXPECT_EQ(names, (QStringList{"General", "Reducido", "Superreducido"}));
    ds->First();
    Screenshot(QStringLiteral("qzGN009"));

    // A new type through the main window's command starts with its defaults.
    main->Action(QStringLiteral("actDataSetInsert"))->trigger();
    ASSERT_EQ(w->dcTiposIVA->GetState(), TDataSetState::Insert);
    w->dcTiposIVA->FieldByName(QStringLiteral("Nombre"))->SetText(QStringLiteral("exento"));
    main->Action(QStringLiteral("actDataSetPost"))->trigger();
    EXPECT_EQ(Rows(QStringLiteral("SELECT CtaSoportado, CtaRepercutido, RetencionIRPF FROM TiposIVA WHERE Nombre = 'Exento'")),
              QStringList{"47200001|47700001|1"});
}

} // namespace
