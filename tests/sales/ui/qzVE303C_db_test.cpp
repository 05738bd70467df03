// "Contenido Embalajes" (VE303C) and "Lineas Albarán" (VE303L) on both
// backends, offscreen: the rows of a package by line with the line's
// product data, the totals bar per unit of measure, navigation through the
// note's packages, the containers typed refused outside 0 < n <= the line's
// containers, the lines still to pack (no text line, no line packed
// exactly, an over-packed one at -2), and "Agregar Líneas..." adding the
// ticked lines with their pending containers, or nothing at all when one
// of them is refused. Both windows are photographed (under the build
// folder).
#include "sales/ui/qzVE303C.h"
#include "sales/ui/qzVE303L.h"
#include "salesWindowsStage.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/salesLibrary.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <memory>

using namespace sales;

namespace {

// Note A1:
//   10000 P1 Tornillo UD,  5 per container, 4 containers: 3 in package 10000
//   20000 P2 Tuerca   ud, 10 per container, 5 containers: 2 in package 10000
//   30000 a text line with 2 containers, never packed
//   40000 P3 Arandela KG,  2 per container, 2 containers: 1 + 1 (packed exactly)
//   50000 P4 Clavo  CAJA,  1 per container, 2 containers: 2 + 2 (over-packed)
// Packages 10000, 20000 and 30000 hold them; package 40000 is empty.
class ContenidoEmbalajesVentana : public MastersWindows {
protected:
    ContenidoEmbalajesVentana() { MainWindowSize = QSize(1100, 600); }
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        masters::RegistroEmpresaActiva().FmtCantidad = QStringLiteral("#,##0.00");
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, Estado, VenCliente, VenNombre) "
                            "VALUES (1, 'A1', '2026-03-02', 0, 1, 'Ferretería Sol')"));
        Linea(10000, "'P1'", "Tornillo", "UD", 5, 4);
        Linea(20000, "'P2'", "Tuerca", "ud", 10, 5);
        Linea(30000, "NULL", "Portes incluidos", "", 0, 2);
        Linea(40000, "'P3'", "Arandela", "KG", 2, 2);
        Linea(50000, "'P4'", "Clavo", "CAJA", 1, 2);
        Embalaje(10000, "112345670000000425");
        Embalaje(20000, "112345670000000432");
        Embalaje(30000, "");
        Embalaje(40000, "");
        Contenido(10000, 10000, 3);
        Contenido(10000, 20000, 2);
        Contenido(20000, 40000, 1);
        Contenido(20000, 50000, 2);
        Contenido(30000, 40000, 1);
        Contenido(30000, 50000, 2);
    }
    void TearDown() override
    {
        embalajes.reset();
        MastersWindows::TearDown();
    }
    void Linea(int linea, const char* producto, const char* descripcion, const char* unidad, int porEnvase, int envases)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, "
                            "UnidadMedida, CantPorEnvase, Envases) VALUES (1, 'A1', %1, %2, '%3', '%4', %5, %6)")
                 .arg(linea)
                 .arg(QString::fromLatin1(producto), QString::fromUtf8(descripcion), QString::fromLatin1(unidad))
                 .arg(porEnvase)
                 .arg(envases));
    }
    void Embalaje(int pos, const char* ean)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos, Nivel, TipoEmbalaje, TipoCodigoEAN, EAN) "
                            "VALUES (1, 'A1', %1, 0, 0, 0, '%2')")
                 .arg(pos)
                 .arg(QString::fromLatin1(ean)));
    }
    void Contenido(int pos, int linea, int cantidad)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) "
                            "VALUES (1, 'A1', %1, %2, %3)")
                 .arg(pos)
                 .arg(linea)
                 .arg(cantidad));
    }
    // Linea|Cantidad of a package as stored.
    QStringList Guardado(int pos)
    {
        return Rows(QStringLiteral("SELECT Linea, CAST(Cantidad AS INTEGER) FROM AlbaranesVentasEmbalajesContenido "
                                   "WHERE Empresa = 1 AND Numero = 'A1' AND Pos = %1 ORDER BY Linea")
                        .arg(pos));
    }
    // The window as the packages window opens it: its packages component
    // (the note's packages, standing on `pos`) shared; without `compartido`
    // the window reads the package of the link value itself.
    TqzVE303C* Abrir(int pos, bool compartido = true)
    {
        QObject* caller = nullptr;
        if (compartido) {
            embalajes.reset(CreateDataComponent<TdcAlbaranesVentasEmbalajes>(nullptr, conn.get()));
            embalajes->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Pos"), Variant(QStringLiteral("A1")),
                                   Variant(QStringLiteral("=")));
            if (!embalajes->Query()->Locate(QStringLiteral("Pos"), Variant(pos))) return nullptr;
            caller = embalajes.get();
        }
        auto* w = dynamic_cast<TqzVE303C*>(CreateModule(QStringLiteral("TqzVE303C"), caller));
        if (!w) return nullptr;
        w->Link().InputValue = VarArrayOf({Variant(QStringLiteral("A1")), Variant(pos)});
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The grid's rows: Linea|product|description|unit|per container|containers|in the package.
    static QStringList Filas(TqzVE303C* w)
    {
        QStringList l;
        TDataSet* ds = w->GetGridDataSet();
        const auto numero = [ds](const char* campo) {
            return QString::number(ds->FieldByName(QString::fromLatin1(campo))->AsCurrency().ToDouble());
        };
        for (ds->First(); !ds->Eof(); ds->Next())
            l << QStringList{ds->FieldByName(QStringLiteral("Linea"))->AsString(),
                             ds->FieldByName(QStringLiteral("CALProducto"))->AsString(),
                             ds->FieldByName(QStringLiteral("CALDescripcion"))->AsString(),
                             ds->FieldByName(QStringLiteral("CALUnidadMedida"))->AsString(),
                             numero("CALCantPorEnvase"), numero("CALCantidad"), numero("Cantidad")}
                     .join(u'|');
        return l;
    }
    // The texts of the totals bar's panels, trailing blanks kept.
    static QStringList Paneles(QStatusBar* bar)
    {
        QStringList l;
        for (QLabel* panel : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) l << panel->text();
        return l;
    }
    // The lines window shown modally by "Agregar Líneas...": `responder`
    // runs on it once it is open.
    void AlAbrirLineas(std::function<void(TqzVE303L*)> responder)
    {
        QTimer::singleShot(0, [this, responder] {
            TqzVE303L* l = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                for (TqzVE303L* v : top->findChildren<TqzVE303L*>())
                    if (v->isVisible()) l = v;
            if (!l) return;
            lineasVistas = true;
            responder(l);
        });
    }
    // Linea|pending containers of the lines window's rows.
    static QStringList Pendientes(TqzVE303L* l)
    {
        QStringList out;
        TDataSet* ds = l->GetGridDataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("Linea"))->AsString() + u'|' +
                       QString::number(ds->FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsCurrency().ToDouble());
        return out;
    }
    static void Marcar(TqzVE303L* l, int linea)
    {
        if (l->GetGridDataSet()->Locate(QStringLiteral("Linea"), Variant(linea))) l->ToggleCurrentRow();
        else ADD_FAILURE() << "line " << linea << " not listed";
    }

    std::unique_ptr<TdcAlbaranesVentasEmbalajes> embalajes;
    bool lineasVistas = false;
};

// The package's rows by line with the line's data; "UD" and "ud" share the
// panel labelled with the text met first. Navigation moves through the
// note's packages and the rows and totals follow.
TEST_F(ContenidoEmbalajesVentana, ShowsThePackageByLineWithTotalsPerUnitAndFollowsThePackages)
{
    TqzVE303C* w = Abrir(10000);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Contenido Embalajes"));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("112345670000000425"))) << w->windowTitle().toStdString();
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"CALDescripcion", "CALUnidadMedida", "CALCantPorEnvase", "CALCantidad", "Cantidad"}));
    EXPECT_EQ(Filas(w), (QStringList{"10000|P1|Tornillo|UD|5|4|3", "20000|P2|Tuerca|ud|10|5|2"}));
    EXPECT_EQ(Paneles(w->TotalsBar), (QStringList{"UD: 5", "TOTAL:   5          "}));
    w->GetGridDataSet()->First();
    w->parentWidget()->showMaximized();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(w->window(), KxTestFilePath(QStringLiteral("ve303c_contenido.png"))));

    w->Navigate(2);
    QApplication::processEvents();
    EXPECT_EQ(Filas(w), (QStringList{"40000|P3|Arandela|KG|2|2|1", "50000|P4|Clavo|CAJA|1|2|2"}));
    EXPECT_EQ(Paneles(w->TotalsBar), (QStringList{"KG: 1", "CAJA: 2", "TOTAL:   3          "}));
    w->Navigate(3);
    QApplication::processEvents();
    EXPECT_TRUE(Filas(w).isEmpty());
    EXPECT_EQ(Paneles(w->TotalsBar), (QStringList{"TOTAL:   0          "}));
    w->Navigate(0);
    QApplication::processEvents();
    EXPECT_EQ(Filas(w).size(), 2);
    w->close();
    FlushDeletes();

    // Without a packages component: the package of the link value.
    TqzVE303C* propio = Abrir(20000, false);
    ASSERT_NE(propio, nullptr);
    EXPECT_EQ(Filas(propio), (QStringList{"40000|P3|Arandela|KG|2|2|1", "50000|P4|Clavo|CAJA|1|2|2"}));
    propio->Navigate(1);
    QApplication::processEvents();
    EXPECT_EQ(Filas(propio).size(), 2);
    EXPECT_EQ(Paneles(propio->TotalsBar), (QStringList{"UD: 5", "TOTAL:   5          "}));
    propio->close();
    FlushDeletes();
}

// Line 10000 has 4 containers: 0 and 5 are refused with the field's
// message and nothing is saved; 4 is saved, with the package saved first,
// and the totals follow a save and a delete.
TEST_F(ContenidoEmbalajesVentana, ContainersOutsideTheLinesAreRefused)
{
    TqzVE303C* w = Abrir(10000);
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    const struct {
        const char* tecleado;
        const char* mensaje;
    } casos[] = {
        {"0", "El valor no puede ser inferior o igual a 0"},
        {"-1", "El valor no puede ser inferior o igual a 0"},
        {"5", "El valor no puede ser superior al campo \"Cantidad Total\" "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        ASSERT_TRUE(ds->Locate(QStringLiteral("Linea"), Variant(10000)));
        ds->Edit();
        ds->FieldByName(QStringLiteral("Cantidad"))->SetText(QString::fromLatin1(c.tecleado));
        try {
            ds->Post();
            ADD_FAILURE() << "saved";
        } catch (const EkxDCError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mensaje))) << e.Message().toStdString();
        }
        ds->Cancel();
        EXPECT_EQ(Guardado(10000), (QStringList{"10000|3", "20000|2"}));
    }

    // The package's own change goes first.
    embalajes->Edit();
    embalajes->FieldByName(QStringLiteral("EAN"))->SetAsString(QStringLiteral("112345670000000449"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("Linea"), Variant(10000)));
    ds->Edit();
    ds->FieldByName(QStringLiteral("Cantidad"))->SetText(QStringLiteral("4"));
    ds->Post();
    EXPECT_EQ(Guardado(10000), (QStringList{"10000|4", "20000|2"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT EAN FROM AlbaranesVentasEmbalajes WHERE Numero = 'A1' AND Pos = 10000")),
              QStringList{"112345670000000449"});
    EXPECT_EQ(Paneles(w->TotalsBar), (QStringList{"UD: 6", "TOTAL:   6          "}));
    // A row deleted leaves the totals.
    ASSERT_TRUE(ds->Locate(QStringLiteral("Linea"), Variant(10000)));
    ds->Delete();
    EXPECT_EQ(Guardado(10000), QStringList{"20000|2"});
    EXPECT_EQ(Paneles(w->TotalsBar), (QStringList{"ud: 2", "TOTAL:   2          "}));
    w->close();
    FlushDeletes();
}

// The lines window lists the lines with containers left (neither the text
// line nor the line packed exactly; the over-packed one at -2) and adds
// the pending containers of the ticked rows; the two ticked go into the
// empty package with their pending containers.
TEST_F(ContenidoEmbalajesVentana, AddsTheTickedLinesWithTheirPendingContainers)
{
    TqzVE303C* w = Abrir(40000);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Filas(w).isEmpty());
    QStringList listadas, totales;
    AlAbrirLineas([&](TqzVE303L* l) {
        EXPECT_EQ(l->Title(), QStringLiteral("Lineas Albarán"));
        EXPECT_EQ(l->GetGridDataSet()->FieldByName(QStringLiteral("Numero"))->AsString(), QStringLiteral("A1"));
        listadas = Pendientes(l);
        Marcar(l, 10000);
        Marcar(l, 20000);
        totales = Paneles(l->TotalsBar);
        l->GetGridDataSet()->First();
        l->parentWidget()->showMaximized();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(KxSaveCheckedShot(l->window(), KxTestFilePath(QStringLiteral("ve303l_lineas.png"))));
        Marcar(l, 20000);
        EXPECT_EQ(Paneles(l->TotalsBar), (QStringList{"UD: 1", "TOTAL:   1          "}));
        Marcar(l, 20000);
        l->OpenRecord();
    });
    w->actAgregarLineas->trigger();
    EXPECT_TRUE(lineasVistas);
    // By CantPorEnvase, then Envases, both descending.
    EXPECT_EQ(listadas, (QStringList{"20000|3", "10000|1", "50000|-2"}));
    // Ticked rows in list order: Tuerca's "ud" is met first.
    EXPECT_EQ(totales, (QStringList{"ud: 4", "TOTAL:   4          "}));
    EXPECT_EQ(Guardado(40000), (QStringList{"10000|1", "20000|3"}));
    EXPECT_EQ(Filas(w), (QStringList{"10000|P1|Tornillo|UD|5|4|1", "20000|P2|Tuerca|ud|10|5|3"}));
    EXPECT_EQ(Paneles(w->TotalsBar), (QStringList{"UD: 4", "TOTAL:   4          "}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    w->close();
    FlushDeletes();
}

// The over-packed line (pending -2) ticked with another: the refusal names
// it and neither line is added; closing the lines window, opened from the
// Linea cell's button, adds nothing.
TEST_F(ContenidoEmbalajesVentana, ARefusedLineAddsNothing)
{
    TqzVE303C* w = Abrir(40000);
    ASSERT_NE(w, nullptr);
    AlAbrirLineas([](TqzVE303L* l) {
        Marcar(l, 10000);
        Marcar(l, 50000);
        l->OpenRecord();
    });
    w->AgregarLineas();
    EXPECT_TRUE(lineasVistas);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).contains(QStringLiteral("El valor no puede ser inferior o igual a 0"))) << asked.at(0).toStdString();
    EXPECT_TRUE(asked.at(0).contains(QStringLiteral("50000"))) << asked.at(0).toStdString();
    EXPECT_TRUE(Guardado(40000).isEmpty());
    EXPECT_TRUE(Filas(w).isEmpty());

    lineasVistas = false;
    AlAbrirLineas([](TqzVE303L* l) {
        Marcar(l, 10000);
        l->close();
    });
    // The button of the Linea cell opens the same window.
    GetFieldAnnex(w->dcContenido->FieldByName(QStringLiteral("Linea")))->DoEditButton();
    EXPECT_TRUE(lineasVistas);
    EXPECT_TRUE(Guardado(40000).isEmpty());
    w->close();
    FlushDeletes();
}

} // namespace
