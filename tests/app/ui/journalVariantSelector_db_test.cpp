// The variant selector of a stock journal's line in the program as it
// starts, on both backends: the journal window, opened from "Almacén >
// Entradas/Salidas > Entrar", answers its rules' hook with the products'
// selector (the program's window library puts it there), which opens on
// the line's product preset with the line's variant and quantity and gives
// back the variants given a quantity; closed without accepting, it gives
// back nothing.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "products/dmVariantes.h"
#include "products/ui/qzPR002VU.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/ui/qzPR310.h"

#include <QAction>

using namespace app;
using namespace kxpaseo;

namespace {

class JournalVariantSelector : public KxDatedMenuWalk {
protected:
    JournalVariantSelector() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
};

TEST_F(JournalVariantSelector, TheJournalsHookGivesBackTheProductsVariants)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    e = Session().CurrentCompany;
    // A polo shirt in three sizes.
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, DimVariantes, Atributo1) VALUES (%1, 'PV', 'Polo', 1, 'Talla')")
             .arg(e));
    Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES "
                        "(%1, 'PV', 1, 'S'), (%1, 'PV', 1, 'M'), (%1, 'PV', 1, 'L')")
             .arg(e));
    auto* w = dynamic_cast<stock::TqzPR310*>(
        Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Entradas/Salidas"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << messages.join(u'|').toStdString();
    ASSERT_TRUE(w->Edicion->ElegirVariantes);

    // The line is of size M, 3 units; 2 of S and 1 of L are typed, then
    // " Conforme ".
    QString producto;
    KxWhenShown<products::TqzPR002VU>(form.get(), [&](products::TqzPR002VU* v) {
        QTest::qWait(50);
        producto = v->Link().InputValue.ToString();
        TDataSet* ds = v->Variantes()->DataSet();
        for (const auto& [talla, unidades] : {std::pair{"S", 2.0}, std::pair{"L", 1.0}}) {
            if (!ds->Locate(QStringLiteral("V1"), QString::fromLatin1(talla))) {
                ADD_FAILURE() << "no row " << talla;
                continue;
            }
            ds->Edit();
            ds->FieldByName(QStringLiteral("Unidades"))->SetAsFloat(unidades);
            ds->Post();
        }
        v->findChild<QAction*>(QStringLiteral("actConforme"))->trigger();
    });
    QList<stock::TVarianteDiario> variantes;
    EXPECT_TRUE(w->Edicion->ElegirVariantes(QStringLiteral("PV"), QStringLiteral("M"), QString(), QString(), Money::FromInt(3),
                                            variantes));
    EXPECT_EQ(producto, QStringLiteral("PV"));
    QStringList elegidas;
    for (const stock::TVarianteDiario& v : variantes)
        elegidas << QStringList{v.Atributo1, v.Atributo2, v.Atributo3, v.Cantidad.ToSqlText()}.join(u'|');
    elegidas.sort();
    EXPECT_EQ(elegidas, (QStringList{QStringLiteral("L|||1"), QStringLiteral("M|||3"), QStringLiteral("S|||2")}));

    // Closed without accepting: nothing.
    KxWhenShown<products::TqzPR002VU>(form.get(), [](products::TqzPR002VU* v) {
        QTest::qWait(50);
        v->close();
    });
    EXPECT_FALSE(w->Edicion->ElegirVariantes(QStringLiteral("PV"), QString(), QString(), QString(), Money(), variantes));
    EXPECT_TRUE(variantes.isEmpty());
}

} // namespace
