// The kit window (PR101) and the where-used window (PR002X) over a kit of
// kits, once per backend: the totals under the lines, the line moves
// through the menu with their shortcuts, the menus' entries; the where-used
// levels and quantities with "Solo Activos" / "Solo Bajas", ending on a
// cycle written by hand. Screenshots of both windows.
#include "products/pcEdicionConjuntos.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "products/ui/qzPR002X.h"
#include "products/ui/qzPR101.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "productsWindowsFixture.h"

#include <QAction>
#include <QApplication>

using namespace products;

namespace {

class KitWindows : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        // Mesa (MESA) holds 1 tablero and 4 patas; the kit "SALON" holds 2
        // MESA and 6 patas more.
        Producto(QStringLiteral("TAB"), QStringLiteral("Tablero"));
        Producto(QStringLiteral("PATA"), QStringLiteral("Pata"));
        Producto(QStringLiteral("MESA"), QStringLiteral("Mesa"), QString(), QStringLiteral("100"));
        Producto(QStringLiteral("SALON"), QStringLiteral("Salón"));
        Exec(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 20, UltimoCoste = 22 WHERE Codigo = 'TAB'"));
        Exec(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 2.5 WHERE Codigo = 'PATA'"));
        Exec(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 31, UltimoCoste = 32 WHERE Codigo = 'MESA'"));
        Exec(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 80 WHERE Codigo = 'SALON'"));
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES "
                            "(1, 'MESA', 10000, 'TAB', 1), (1, 'MESA', 20000, 'PATA', 4), "
                            "(1, 'SALON', 10000, 'MESA', 2), (1, 'SALON', 20000, 'PATA', 6)"));
    }
    template <class W>
    W* Open(const char* cls, const QString& code)
    {
        auto* w = dynamic_cast<W*>(CreateModule(QString::fromLatin1(cls)));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(code);
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    QStringList Stored(const char* kit)
    {
        return Rows(QStringLiteral("SELECT Linea, Elemento FROM ProductosConjuntos WHERE Conjunto = '%1' ORDER BY Linea").arg(QLatin1String(kit)));
    }
};

TEST_F(KitWindows, KitWindowShowsTheTotalsAndMovesLines)
{
    auto* w = Open<TqzPR101>("TqzPR101", QStringLiteral("MESA"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Conjunto"));
    // Net: 20 + 4 x 2.5 = 30 against 31: 1. Last cost: 22 + 10 = 32: none.
    const QString totals = w->TextoTotales();
    EXPECT_TRUE(totals.contains(QStringLiteral("Suma Coste Escandallo: 30,00"))) << totals.toStdString();
    EXPECT_TRUE(totals.contains(QStringLiteral("Diferencia Coste: 1,00"))) << totals.toStdString();
    EXPECT_TRUE(totals.contains(QStringLiteral("Total a Último Coste: 32,00"))) << totals.toStdString();
    EXPECT_TRUE(totals.contains(QStringLiteral("Tarifa Venta con IVA (Lote): 121,00"))) << totals.toStdString();
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
    } actions[] = {{"actInsertarLinea", "Insertar Linea...", "Ctrl+Ins"},
                   {"actSubirLinea", "Subir Línea", "Ctrl+1"},
                   {"actBajarLinea", "Bajar Línea", "Ctrl+9"},
                   {"actActualizarCoste", "Actualizar Coste Actual Conjunto", "Ctrl+T"},
                   {"actDuplicarConjunto", "Duplicar Conjunto", ""},
                   {"actImprimirConjunto", "Conjunto...", ""},
                   {"actAlergenosElementos", "Alérgenos Elementos...", ""}};
    for (const auto& a : actions) {
        auto* action = w->findChild<QAction*>(QString::fromLatin1(a.name));
        ASSERT_NE(action, nullptr) << a.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(a.caption));
        EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(a.shortcut));
    }
    Screenshot(QStringLiteral("qzPR101_conjunto"));
    // The second line moved up swaps 10000 and 20000.
    w->pcConjuntos->dcLineas->Last();
    w->findChild<QAction*>(QStringLiteral("actSubirLinea"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Stored("MESA"), (QStringList{"10000|PATA", "20000|TAB"}));
    EXPECT_EQ(w->pcConjuntos->dcLineas->FieldByName(QStringLiteral("Linea"))->AsInteger(), 10000);
    // Navigation reaches the other kit.
    w->Navigate(2);
    EXPECT_EQ(w->pcConjuntos->dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("SALON"));
    // 2 x 31 + 6 x 2.5 = 77 against 80.
    EXPECT_TRUE(w->TextoTotales().contains(QStringLiteral("Diferencia Coste: 3,00"))) << w->TextoTotales().toStdString();
}

TEST_F(KitWindows, WhereUsedListsEveryLevelAndEndsOnACycle)
{
    auto* w = Open<TqzPR002X>("TqzPR002X", QStringLiteral("PATA"));
    ASSERT_NE(w, nullptr);
    auto rows = [w] {
        QStringList r;
        TDataSet* q = w->qryArbol;
        if (!q->Active()) return r;
        for (q->First(); !q->Eof(); q->Next())
            r << QStringLiteral("%1|%2|%3|%4").arg(q->FieldByName("Nivel")->AsInteger()).arg(q->FieldByName("Conjunto")->AsString(),
                                                                                           q->FieldByName("Nombre")->AsString()).arg(q->FieldByName("Cant")->AsFloat());
        return r;
    };
    // PATA: 4 in MESA, 6 in SALON directly and 2 x 4 = 8 through MESA.
    EXPECT_EQ(rows(), (QStringList{"1|MESA|Mesa|4", "1|SALON|Salón|6", "2|SALON|Salón|8"}));
    Screenshot(QStringLiteral("qzPR002X_usado_en"));
    w->findChild<QAction*>(QStringLiteral("actSoloBajas"))->trigger();
    EXPECT_EQ(rows(), QStringList());
    Exec(QStringLiteral("UPDATE Productos SET Estatus = 1 WHERE Codigo = 'SALON'"));
    w->SetEstatus(1);
    EXPECT_EQ(rows(), (QStringList{"1|SALON|Salón|6", "2|SALON|Salón|8"}));
    // A cycle by hand: MESA inside SALON inside MESA.
    Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (1, 'MESA', 30000, 'SALON', 1)"));
    w->findChild<QAction*>(QStringLiteral("actSoloActivos"))->trigger();
    EXPECT_EQ(rows(), (QStringList{"1|MESA|Mesa|4", "2|MESA|Mesa|6"}));
}

} // namespace
