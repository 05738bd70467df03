// The kit window (PR101) and the where-used window (PR002X) over a kit of
// kits, once per backend: the totals under the lines, the line moves
// through the menu with their shortcuts, the menus' entries; the where-used
// levels and quantities with "Solo Activos" / "Solo Bajas", ending on a
// cycle written by hand. The kit's own fields above the lines, the search
// through the product finder, the information bar, the last kit shown, the
// totals bar tall enough for its two rows; the duplication window's checks.
// Screenshots of both windows.
#include "products/pcEdicionConjuntos.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "products/ui/qzPR002X.h"
#include "products/ui/qzPR101.h"

#include "products/ui/qzPR101D.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxModulsFactory.h"
#include "productsWindowsFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>

using namespace products;

namespace {

class KitWindows : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        // Room for every column of the lines.
        MainWindowSize = QSize(1400, 800);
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
    QString Kit(TqzPR101* w) { return w->pcConjuntos->dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString(); }
    static QString Shown(TqzPR101* w, const char* field)
    {
        auto* edit = w->findChild<TkxDBEdit*>(QStringLiteral("ed") + QLatin1String(field));
        return edit ? edit->Text().trimmed() : QStringLiteral("<none>");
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
    // The captions as the window names them, on either backend.
    for (const char* name : {"Nivel", "Conjunto", "Nombre", "Cant"})
        EXPECT_EQ(w->qryArbol->FieldByName(QString::fromLatin1(name))->DisplayLabel(), QString::fromLatin1(name));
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

TEST_F(KitWindows, KitFieldsAboveTheLinesFollowTheKit)
{
    auto* w = Open<TqzPR101>("TqzPR101", QStringLiteral("MESA"));
    ASSERT_NE(w, nullptr);
    // MESA: cost 31, last cost 32, tariff 100 with 21 % VAT.
    EXPECT_EQ(Shown(w, "Codigo"), QStringLiteral("MESA"));
    EXPECT_EQ(Shown(w, "Nombre"), QStringLiteral("Mesa"));
    EXPECT_EQ(Shown(w, "TCCosteEstandard"), QStringLiteral("31,00"));
    EXPECT_EQ(Shown(w, "UltimoCoste"), QStringLiteral("32,00"));
    EXPECT_EQ(Shown(w, "TVTarifaVenta"), QStringLiteral("100,00"));
    EXPECT_EQ(Shown(w, "CALPrecioConIVA"), QStringLiteral("121,00"));
    for (const char* f : {"TCDto1", "TCDto2", "TCRecargo1", "TCRecargo2", "CALCosteNeto", "TVBaseCalculo", "TVMargen",
                          "TVRedondeo", "TipoIVA"})
        EXPECT_NE(Shown(w, f), QStringLiteral("<none>")) << f;
    w->Navigate(2);
    EXPECT_EQ(Shown(w, "Codigo"), QStringLiteral("SALON"));
    EXPECT_EQ(Shown(w, "TCCosteEstandard"), QStringLiteral("80,00"));

    // The totals bar holds its caption and value rows whole.
    auto* value = w->findChild<QLabel*>(QStringLiteral("lblDiferenciaCoste"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("3,00"));
    QWidget* bar = w->panTotales;
    const QRect inBar(value->mapTo(bar, QPoint(0, 0)), value->size());
    EXPECT_GE(inBar.top(), 0);
    EXPECT_LE(inBar.bottom(), bar->height() - 1);
    EXPECT_GE(value->height(), value->sizeHint().height());
}

TEST_F(KitWindows, FindOpensTheProductFinderAndLoadsThePick)
{
    auto* w = Open<TqzPR101>("TqzPR101", QStringLiteral("MESA"));
    ASSERT_NE(w, nullptr);
    QString preset, mode;
    int seen = 0;
    // The finder answers SALON; each run of it is seen once.
    const auto answer = [&] {
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::allWidgets()) {
                auto* finder = qobject_cast<TkxModuleForm*>(top);
                if (!finder || finder->ClassName() != QStringLiteral("TqzPR010") || finder->ModalResult() != mrNone) continue;
                ++seen;
                preset = finder->Link().InputValue.ToString();
                mode = finder->Link().Mode();
                finder->Link().ResultValue = Variant(QStringLiteral("SALON"));
                finder->SetModalResult(mrOk);
                return;
            }
        });
    };
    answer();
    w->Find();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(preset, QStringLiteral("MESA"));
    EXPECT_EQ(mode, QStringLiteral("LOOKUP"));
    EXPECT_EQ(Kit(w), QStringLiteral("SALON"));
    EXPECT_TRUE(w->TextoTotales().contains(QStringLiteral("Diferencia Coste: 3,00"))) << w->TextoTotales().toStdString();
    // The button of the kit's code is the same search.
    w->Navigate(0);
    ASSERT_EQ(Kit(w), QStringLiteral("MESA"));
    TkxFieldAnnex* annex = GetFieldAnnex(w->pcConjuntos->dcProductos->FieldByName(QStringLiteral("Codigo")));
    ASSERT_NE(annex, nullptr);
    EXPECT_TRUE(annex->LookupModule.isEmpty());
    answer();
    annex->DoEditButton();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(Kit(w), QStringLiteral("SALON"));
}

TEST_F(KitWindows, InformationBarAndTheLastKitShown)
{
    Exec(QStringLiteral("UPDATE Productos SET Estatus = 1, Bloqueado = 1, MensajeAviso = 'Revisar patas' WHERE Codigo = 'SALON'"));
    Exec(QStringLiteral("UPDATE Productos SET AccesoRestringido = 1 WHERE Codigo = 'MESA'"));
    Session().UserRestrictedAreaAccess = false;
    auto* w = Open<TqzPR101>("TqzPR101", QStringLiteral("MESA"));
    ASSERT_NE(w, nullptr);
    // A restricted kit: no lines, and the bar says why.
    EXPECT_TRUE(w->pcConjuntos->dcLineas->IsEmpty());
    EXPECT_FALSE(w->InfoBar()->isHidden());
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("Acceso Restringido a este Conjunto"));
    w->Navigate(2);
    ASSERT_EQ(Kit(w), QStringLiteral("SALON"));
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("BAJA BLOQUEADO Revisar patas"));
    Exec(QStringLiteral("UPDATE Productos SET Estatus = 0, Bloqueado = 0, MensajeAviso = NULL WHERE Codigo = 'SALON'"));
    w->RefreshData();
    EXPECT_TRUE(w->InfoBar()->isHidden());

    // Closed on SALON, the window opens on it again without a kit given.
    w->close();
    FlushDeletes();
    auto* again = dynamic_cast<TqzPR101*>(CreateModule(QStringLiteral("TqzPR101")));
    ASSERT_NE(again, nullptr);
    again->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(Kit(again), QStringLiteral("SALON"));
}

class KitDuplicationWindow : public KitWindows {
protected:
    void SetUp() override
    {
        KitWindows::SetUp();
        // Company 2 has MESA and TAB, not PATA.
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF, Decimales) VALUES (2, 'Dos', 'B87654321', 2)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable) VALUES "
                            "(2, 'MESA', 'Mesa', 'General', 'Mercaderias'), (2, 'TAB', 'Tablero', 'General', 'Mercaderias')"));
        Producto(QStringLiteral("MESA2"), QStringLiteral("Mesa 2"));
        previous = IncidencesPresenter();
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i) incidences << list.GetItem(i).Text;
        };
    }
    void TearDown() override
    {
        IncidencesPresenter() = previous;
        KitWindows::TearDown();
    }
    // The window on MESA with the two options; the kit window it would open
    // on a copy within the company stays shut.
    QString Run(const QString& destino, int empresa)
    {
        auto* w = dynamic_cast<TqzPR101D*>(CreateModule(QStringLiteral("TqzPR101D")));
        if (!w) return QStringLiteral("<no window>");
        w->SetConjuntoOrigen(QStringLiteral("MESA"));
        w->SetConjuntoDestino(destino);
        w->SetEmpresaDestino(empresa);
        w->AbrirResultado = empresa != 0;
        QString error;
        try {
            w->Execute();
        } catch (const EkxBase& e) {
            error = e.Message();
        }
        FreeModule(w);
        return error;
    }
    QStringList Lines(int empresa, const char* kit)
    {
        return Rows(QStringLiteral("SELECT Linea, Elemento, Cantidad FROM ProductosConjuntos WHERE Empresa = %1 AND Conjunto = '%2' ORDER BY Linea")
                        .arg(empresa)
                        .arg(QLatin1String(kit)));
    }
    TkxIncidencesPresenter previous;
    QStringList incidences;
};

TEST_F(KitDuplicationWindow, DestinationChecksOtherCompanyAndMissingComponents)
{
    const QString igual = QStringLiteral(
        "El Código del Conjunto Destino no puede ser igual al Conjunto Origen si la empresa de destino es la misma que la origen");
    // Within the company: a destination is required and must differ (any case).
    EXPECT_FALSE(Run(QString(), 0).isEmpty());
    EXPECT_EQ(Run(QStringLiteral("mesa"), 0), igual);
    EXPECT_EQ(Run(QStringLiteral("MESA"), 1), igual);
    EXPECT_EQ(Lines(1, "MESA2"), QStringList());
    EXPECT_EQ(Run(QStringLiteral("MESA2"), 0), QString());
    EXPECT_EQ(Lines(1, "MESA2"), (QStringList{"10000|TAB|1", "20000|PATA|4"}));

    // Into company 2, whose PATA is missing: listed, nothing written.
    EXPECT_EQ(Run(QString(), 2), QString());
    ASSERT_EQ(incidences.size(), 1);
    EXPECT_TRUE(incidences.at(0).contains(QStringLiteral("PATA"))) << incidences.at(0).toStdString();
    EXPECT_EQ(Lines(2, "MESA"), QStringList());
    EXPECT_EQ(Lines(1, "MESA"), (QStringList{"10000|TAB|1", "20000|PATA|4"}));

    // With PATA there, an empty destination takes the source's code.
    incidences.clear();
    asked.clear();
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable) VALUES (2, 'PATA', 'Pata', 'General', 'Mercaderias')"));
    EXPECT_EQ(Run(QString(), 2), QString());
    EXPECT_EQ(incidences, QStringList());
    EXPECT_EQ(Lines(2, "MESA"), (QStringList{"10000|TAB|1", "20000|PATA|4"}));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QStringLiteral("Se ha creado el Conjunto : MESA en la Empresa: 2"));
}

} // namespace
