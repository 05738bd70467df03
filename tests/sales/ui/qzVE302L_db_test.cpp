// "Importar Líneas Albaranes Venta" (VE302L) on both backends, offscreen:
// the list of the customer's notes (every note for customer 0), the chosen
// note's lines appended to the target with the result [imported, "Actualizar
// Tarifas"], a stock refusal that keeps the window open and adds nothing,
// and the delivery-note window's "Importar de otro Albarán..." repricing the
// note only when lines came in. The list is photographed (under the build
// folder).
#include "sales/ui/qzVE302L.h"
#include "documentosVentasWindows.h"
#include "sales/ui/qzVE302.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestDb.h"

#include <QTimer>

using namespace sales;

namespace {

class ImportarLineasVentana : public VentanaDocumentoVentas {
protected:
    ImportarLineasVentana() { MainWindowSize = QSize(1100, 600); }
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        masters::RegistroEmpresaActiva().FmtCantidad = QStringLiteral("#,##0.00");
        // No stock is kept here: only a blocked product refuses a line.
        masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 2, 'Bazar Luna', 2, 'CON', 0)"));
        Exec(QStringLiteral("UPDATE Productos SET TVTarifaVenta = 10 WHERE Empresa = 1 AND Codigo = 'P21'"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TVTarifaVenta) VALUES "
                            "(1, 'P22', 'Tuerca', 'G21', 4)"));
        // The target A1 with one line whose stored amount is wrong (so that
        // a recalculation shows), and notes to take lines from.
        Nota("A1", 1, 0);
        Linea("A1", 10000, "P21", "1", "10", "50");
        Nota("A2", 1, 1, "SuReferencia='Pedido 7'");
        Linea("A2", 10000, "P21", "2", "3", "6");
        Linea("A2", 20000, "P22", "5", "1", "5");
        Nota("A3", 1, 2);
        Nota("B1", 2, 1);
        Linea("B1", 10000, "P22", "1", "1", "1");
    }
    void Nota(const char* numero, int cliente, int estado, const char* mas = "")
    {
        QString columnas = QStringLiteral("Empresa, Numero, Serie, Fecha, Estado, VenCliente, FraCliente, VenNombre, Almacen, "
                                          "Cotizacion, Centro, FormaPago, GrupoContable, MonedaDecimales");
        QString valores = QStringLiteral("1, '%1', 1, %2, %3, %4, %4, '%5', 'ALM', 1, 'CEN', 'CON', 'NAC', 2")
                              .arg(QString::fromLatin1(numero), Fecha(2026, 3, 10 + estado))
                              .arg(estado)
                              .arg(cliente)
                              .arg(cliente == 1 ? QStringLiteral("Ferretería Sol") : QStringLiteral("Bazar Luna"));
        if (*mas) {
            columnas += QStringLiteral(", ") + QString::fromLatin1(mas).section(u'=', 0, 0);
            valores += QStringLiteral(", ") + QString::fromLatin1(mas).section(u'=', 1);
        }
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (%1) VALUES (%2)").arg(columnas, valores));
    }
    void Linea(const char* numero, int linea, const char* producto, const char* unidades, const char* precio, const char* importe)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, "
                            "Cantidad, CantAFacturar, Envases, CantPorEnvase, PrecioVenta, Importe, TipoIVA, IVA, GrupoContable) VALUES "
                            "(1, '%1', %2, '%3', '%3', 'ALM', %4, %4, %4, %4, 1, %5, %6, 'G21', 21, 'GC')")
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(QString::fromLatin1(producto), QString::fromLatin1(unidades), QString::fromLatin1(precio),
                      QString::fromLatin1(importe)));
    }
    // Linea|Producto|Unidades|PrecioVenta|Importe of a note, numbers as integers.
    QStringList Lineas(const char* numero)
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT Linea, Producto, CAST(Unidades AS INTEGER) AS U, CAST(PrecioVenta AS INTEGER) AS P, "
                                                 "CAST(Importe AS INTEGER) AS I FROM AlbaranesVentasLin WHERE Empresa = 1 AND "
                                                 "Numero = '%1' ORDER BY Linea")
                                      .arg(QString::fromLatin1(numero)));
    }
    // The window on [target, customer], shown and its list run.
    TqzVE302L* Abrir(const char* destino, int cliente)
    {
        auto* w = dynamic_cast<TqzVE302L*>(CreateModule(QStringLiteral("TqzVE302L")));
        if (!w) return nullptr;
        w->Link().InputValue = VarArrayOf({Variant(QString::fromLatin1(destino)), Variant(cliente)});
        w->ShowModule();
        QApplication::processEvents();
        w->ExecuteQuery();
        QApplication::processEvents();
        return w;
    }
    static QStringList Listadas(TqzVE302L* w)
    {
        QStringList l;
        TDataSet* filas = w->QueryMaker()->GetQuery();
        if (!filas || !filas->Active()) return l;
        for (filas->First(); !filas->Eof(); filas->Next()) l << filas->FieldByName(QStringLiteral("Numero"))->AsString();
        l.sort();
        return l;
    }
    static bool Elegir(TqzVE302L* w, const QString& numero)
    {
        TDataSet* filas = w->QueryMaker()->GetQuery();
        return filas && filas->Locate(QStringLiteral("Numero"), Variant(numero));
    }
    static QString Resultado(TqzVE302L* w)
    {
        QStringList r;
        for (const Variant& v : w->Link().ResultValue.Elements()) r << (v.ToBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return r.join(u'|');
    }
};

// The list holds the customer's notes only, whatever their state; customer
// 0 lists every note. Accepting a row appends its lines after the target's
// and answers [imported, "Actualizar Tarifas"] (on by default).
TEST_F(ImportarLineasVentana, ListsTheCustomersNotesAndAppendsTheChosenOnesLines)
{
    TqzVE302L* w = Abrir("A1", 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Importar Líneas Albaranes Venta"));
    EXPECT_EQ(Listadas(w), (QStringList{"A1", "A2", "A3"}));
    EXPECT_TRUE(w->ActualizarTarifas());
    ASSERT_TRUE(Elegir(w, QStringLiteral("A2")));
    w->parentWidget()->showMaximized();
    QApplication::processEvents();
    QApplication::processEvents();
    const QImage shot = w->window()->grab().toImage();
    EXPECT_TRUE(shot.save(KxTestFilePath(QStringLiteral("ve302l_importar.png")), "PNG"));

    w->OpenRecord();
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(Resultado(w), QStringLiteral("1|1"));
    // As stored in A2: the amounts are the caller's to recompute.
    EXPECT_EQ(Lineas("A1"), (QStringList{"10000|P21|1|10|50", "20000|P21|2|3|6", "30000|P22|5|1|5"}));
    w->close();
    FlushDeletes();

    TqzVE302L* todos = Abrir("A1", 0);
    ASSERT_NE(todos, nullptr);
    EXPECT_EQ(Listadas(todos), (QStringList{"A1", "A2", "A3", "B1"}));
    // A note without lines: nothing imported, the window still closes.
    ASSERT_TRUE(Elegir(todos, QStringLiteral("A3")));
    todos->OpenRecord();
    EXPECT_EQ(todos->ModalResult(), mrOk);
    EXPECT_EQ(Resultado(todos), QStringLiteral("0|1"));
    todos->close();
    FlushDeletes();
}

// A line the stock check refuses: the message names it, no line of the
// chosen note stays and the window does not close.
TEST_F(ImportarLineasVentana, AStockRefusalKeepsTheWindowOpenAndAddsNothing)
{
    Exec(QStringLiteral("UPDATE Productos SET Bloqueado = 1 WHERE Codigo = 'P22'"));
    TqzVE302L* w = Abrir("A1", 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Elegir(w, QStringLiteral("A2")));
    try {
        w->OpenRecord();
        ADD_FAILURE() << "the blocked product was imported";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Línea 20000 del Albarán A2:"))) << e.Message().toStdString();
    }
    EXPECT_NE(w->ModalResult(), mrOk);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Lineas("A1"), QStringList{"10000|P21|1|10|50"});
    // Back on the filters: the customer preset and the option.
    w->ShowFilterPage();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(w->window()->grab().toImage().save(KxTestFilePath(QStringLiteral("ve302l_filtros.png")), "PNG"));
    w->close();
    FlushDeletes();
}

// From the delivery-note window: the lines imported are recalculated, at
// the tariff's prices with "Actualizar Tarifas" on and at their own prices
// with it off; a note without lines recalculates nothing.
TEST_F(ImportarLineasVentana, TheNoteIsRepricedOnlyWhenLinesCameIn)
{
    struct Caso {
        const char* nombre;
        const char* origen;
        bool actualizar;
        QStringList lineas;
    };
    const Caso casos[] = {
        {"empty note", "A3", true, {"10000|P21|1|10|50"}},
        {"own prices", "A2", false, {"10000|P21|1|10|10", "20000|P21|2|3|6", "30000|P22|5|1|5"}},
        {"tariff prices", "A2", true, {"10000|P21|1|10|10", "20000|P21|2|10|20", "30000|P22|5|4|20"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Numero = 'A1' AND Linea > 10000"));
        Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET Importe = 50 WHERE Numero = 'A1'"));
        auto* nota = dynamic_cast<TqzVE302*>(CreateModule(QStringLiteral("TqzVE302")));
        ASSERT_NE(nota, nullptr);
        nota->Link().InputValue = Variant(QStringLiteral("A1"));
        nota->Link().SetInputKind(QStringLiteral("PK"));
        nota->ShowModule();
        QApplication::processEvents();
        bool visto = false;
        // The window is looked for until it shows (in the main window's
        // area or as a dialog of its own), for ten seconds at most.
        QTimer buscar;
        int vueltas = 0;
        buscar.setInterval(10);
        QObject::connect(&buscar, &QTimer::timeout, [&] {
            TqzVE302L* w = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* v = qobject_cast<TqzVE302L*>(top); v && v->isVisible()) w = v;
                for (TqzVE302L* v : top->findChildren<TqzVE302L*>())
                    if (v->isVisible()) w = v;
            }
            if (!w) {
                if (++vueltas > 1000) {
                    buscar.stop();
                    if (QWidget* m = QApplication::activeModalWidget()) m->close();
                }
                return;
            }
            buscar.stop();
            visto = true;
            w->ExecuteQuery();
            if (!Elegir(w, QString::fromLatin1(c.origen))) return;
            w->Options().FindByName(QStringLiteral("ActualizarTarifas"))->SetValue(Variant(c.actualizar));
            w->OpenRecord();
        });
        buscar.start();
        nota->actImportarDeOtroAlbaran->trigger();
        buscar.stop();
        EXPECT_TRUE(visto);
        nota->SaveData();
        EXPECT_EQ(Lineas("A1"), c.lineas);
        nota->close();
        FlushDeletes();
    }
}

} // namespace
