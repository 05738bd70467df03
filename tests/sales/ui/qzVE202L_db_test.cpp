// "Importar Líneas" (VE202L) on both backends, offscreen: the list holds
// documents of the target's kind only, starting with the customer's; the
// chosen document's lines go onto the end of the target in one copy, with
// or without the tariffs of the day; a refused copy leaves the target as it
// was and still closes; "Actualizar Tarifas" is on at every opening; and
// the order window's "Importar de otro Pedido..." shows the new lines.
#include "sales/ui/qzVE202L.h"
#include "documentosVentasWindows.h"

#include "framework/data/kxIncidences.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDSheet.h"
#include "sales/ui/qzVE202.h"
#include "support/kxTestDb.h"

#include <QTimer>

using namespace sales;

namespace {

class ImportarLineasDocumento : public VentanaDocumentoVentas {
protected:
    void SetUp() override
    {
        VentanaDocumentoVentas::SetUp();
        masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 2, 'Bazar Luna', 2, 'CON', 0)"));
        Exec(QStringLiteral("UPDATE Productos SET TVTarifaVenta = 10 WHERE Codigo = 'P21'"));
        // The target P1 and P4 of customer 1, P7 of customer 2, P8 of a
        // customer that is gone; quotes Q1 (customer 1) and Q2 (customer 2).
        for (const char* n : {"P1", "P4", "P7", "P8"}) Documento(2, n, 0, "Conforme=1");
        for (const char* n : {"Q1", "Q2"}) Documento(1, n, 0, "Conforme=1");
        Exec(QStringLiteral("UPDATE DocumentosVentasCab SET VenCliente = 2, VenNombre = 'Bazar Luna' WHERE Numero IN ('P7', 'Q2')"));
        Exec(QStringLiteral("UPDATE DocumentosVentasCab SET VenCliente = 99 WHERE Numero = 'P8'"));
        Linea(2, "P1", 10000, QStringLiteral("Uno"), 1);
        Linea(2, "P4", 10000, QStringLiteral("Dos"), 2);
        Linea(2, "P4", 20000, QStringLiteral("Tres"), 3);
        for (const char* n : {"P7", "P8"}) Linea(2, n, 10000, QStringLiteral("Otro"), 1);
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i)
                if (!list.GetItem(i).Text.isEmpty()) incidencias << QStringLiteral("%1|%2").arg(list.GetItem(i).Kind).arg(list.GetItem(i).Text);
        };
    }
    void TearDown() override
    {
        IncidencesPresenter() = nullptr;
        VentanaDocumentoVentas::TearDown();
    }
    // The window on [target, kind, customer] as the document windows open
    // it, shown and its list run.
    TqzVE202L* Abrir(const char* destino, int tipo, int cliente)
    {
        auto* w = dynamic_cast<TqzVE202L*>(CreateModule(QStringLiteral("TqzVE202L")));
        if (!w) return nullptr;
        w->Link().InputValue = VarArrayOf({Variant(QString::fromLatin1(destino)), Variant(tipo), Variant(cliente)});
        w->ShowModule();
        QApplication::processEvents();
        w->ExecuteQuery();
        QApplication::processEvents();
        return w;
    }
    static QStringList Listados(TqzVE202L* w)
    {
        QStringList l;
        TDataSet* filas = w->QueryMaker()->GetQuery();
        if (!filas || !filas->Active()) return l;
        for (filas->First(); !filas->Eof(); filas->Next()) l << filas->FieldByName(QStringLiteral("Numero"))->AsString();
        l.sort();
        return l;
    }
    static bool Elegir(TqzVE202L* w, const char* numero)
    {
        TDataSet* filas = w->QueryMaker()->GetQuery();
        return filas && filas->Locate(QStringLiteral("Numero"), Variant(QString::fromLatin1(numero)));
    }
    // Linea|Descripcion|Cantidad|PrecioVenta of P1's lines, numbers as integers.
    QStringList LineasP1()
    {
        return Rows(QStringLiteral("SELECT Linea, Descripcion, CAST(Cantidad AS INTEGER), CAST(PrecioVenta AS INTEGER) FROM "
                                   "DocumentosVentasLin WHERE TipoDoc = 2 AND Numero = 'P1' ORDER BY Linea"));
    }
    QStringList incidencias;
};

TEST_F(ImportarLineasDocumento, ListsTheDocumentsOfTheKindStartingWithTheCustomers)
{
    struct Caso {
        int tipo;
        int cliente;
        QStringList listados;
    };
    const Caso casos[] = {
        {2, 1, {"P1", "P4"}},
        {1, 1, {"Q1"}},
        {2, 0, {"P1", "P4", "P7", "P8"}},
        {1, 0, {"Q1", "Q2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("kind %1, customer %2").arg(c.tipo).arg(c.cliente).toStdString());
        TqzVE202L* w = Abrir("P1", c.tipo, c.cliente);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Importar Líneas"));
        EXPECT_EQ(Listados(w), c.listados);
        EXPECT_TRUE(w->ActualizarTarifas());
        w->close();
        FlushDeletes();
    }
}

// The chosen order's lines go after the target's last one, at their own
// prices or at the tariff's; the window closes with OK.
TEST_F(ImportarLineasDocumento, AcceptingARowAppendsItsLinesAndCloses)
{
    struct Caso {
        const char* nombre;
        bool tarifas;
        QStringList lineas;
    };
    const Caso casos[] = {
        {"own prices", false, {"10000|Uno|1|2", "20000|Dos|2|2", "30000|Tres|3|2"}},
        {"tariff prices", true, {"10000|Uno|1|2", "20000|Dos|2|10", "30000|Tres|3|10"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Numero = 'P1' AND Linea > 10000"));
        incidencias.clear();
        TqzVE202L* w = Abrir("P1", 2, 1);
        ASSERT_NE(w, nullptr);
        w->Sheet->NodeByName(QStringLiteral("ActualizarTarifas"))->SetValue(Variant(c.tarifas));
        ASSERT_TRUE(Elegir(w, "P4"));
        w->OpenRecord();
        EXPECT_EQ(w->ModalResult(), mrOk);
        EXPECT_TRUE(incidencias.isEmpty()) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(LineasP1(), c.lineas);
        w->close();
        FlushDeletes();
    }
    // The target's header is left as it was.
    EXPECT_EQ(Rows(QStringLiteral("SELECT VenCliente, Estado FROM DocumentosVentasCab WHERE Numero = 'P1'")), QStringList{QStringLiteral("1|0")});
}

// A copy the process refuses shows why, adds nothing and still closes.
TEST_F(ImportarLineasDocumento, ARefusedCopyLeavesTheTargetAndCloses)
{
    TqzVE202L* w = Abrir("P1", 2, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Elegir(w, "P8"));
    w->OpenRecord();
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_TRUE(incidencias.contains(QStringLiteral("1|99: Cliente Inexistente."))) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(LineasP1(), QStringList{QStringLiteral("10000|Uno|1|2")});
}

// Turned off and closed, "Actualizar Tarifas" is on again at the next
// opening.
TEST_F(ImportarLineasDocumento, ActualizarTarifasIsOnAtEveryOpening)
{
    TqzVE202L* w = Abrir("P1", 2, 0);
    ASSERT_NE(w, nullptr);
    w->Sheet->NodeByName(QStringLiteral("ActualizarTarifas"))->SetValue(Variant(false));
    w->ReadSheet();
    EXPECT_FALSE(w->ActualizarTarifas());
    w->close();
    FlushDeletes();
    TqzVE202L* otra = Abrir("P1", 2, 0);
    ASSERT_NE(otra, nullptr);
    EXPECT_TRUE(otra->ActualizarTarifas());
    otra->close();
    FlushDeletes();
}

// "Importar de otro Pedido..." in the order window: the lines chosen show
// in the window once the import closes.
TEST_F(ImportarLineasDocumento, TheOrderWindowShowsTheImportedLines)
{
    auto* pedido = Ventana<TqzVE202>(QStringLiteral("TqzVE202"), 2, QStringLiteral("P1"));
    ASSERT_NE(pedido, nullptr);
    bool visto = false;
    QTimer::singleShot(0, [&] {
        TqzVE202L* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (TqzVE202L* v : top->findChildren<TqzVE202L*>())
                if (v->isVisible()) w = v;
        if (!w) return;
        visto = true;
        EXPECT_EQ(w->NumeroDestino, QStringLiteral("P1"));
        EXPECT_EQ(w->TipoDoc, 2);
        EXPECT_EQ(w->Cliente, 1);
        w->ExecuteQuery();
        if (!Elegir(w, "P4")) return;
        w->OpenRecord();
    });
    pedido->actImportarDeOtro->trigger();
    EXPECT_TRUE(visto);
    QStringList descripciones;
    TDataSet* lin = pedido->Edicion->Lin()->Query();
    for (lin->First(); !lin->Eof(); lin->Next()) descripciones << lin->FieldByName(QStringLiteral("Descripcion"))->AsString();
    EXPECT_EQ(descripciones, (QStringList{"Uno", "Dos", "Tres"}));
}

} // namespace
