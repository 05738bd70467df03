// "Presupuesto Compra" (PV102) and "Pedido Compra" (PV202) on both backends,
// offscreen: the menus in their order with their shortcuts, the actions
// enabled by the document's state, the find window's row opening the
// document's window, and the shipped designs (data/designs/PV102.xml and
// PV202.xml, written with KX_WRITE_DESIGNS=1).
#include "purchases/ui/qzPV102.h"
#include "purchases/ui/qzPV202.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSchema.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcEdicionDocumentosCompras.h"
#include "purchases/pcVistasCompras.h"
#include "purchases/ui/qzPV200Base.h"

#include "purchasesWindowsFixture.h"
#include "support/ui/kxVentanasTest.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>

using namespace purchases;

namespace {

// Gives each test one quote, Q1, and three orders, P0 to P2, one in each state from 0 to 2, all of
// supplier 101, with helpers to open a document's window and to compare menus and designs.
class VentanasCompras : public PurchasesWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        // The base creates its tables first, because the views select from them.
        PurchasesWindows::MoreTables(c);
        // The documents' kept totals, which the finders read.
        CreateViews(c, purchases::PurchasesViews());
    }
    // The name gets its own suffix because the views make this schema differ from the base's.
    QString MoreTablesName() const override { return PurchasesWindows::MoreTablesName() + QStringLiteral(" VentanasCompras"); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles del Norte')"));
        // The digit in an order's number is its state, so P2 is in state 2;
        // TheActionsFollowTheOrdersState computes the expected state from that digit, and a new
        // order here must keep to it.
        for (const auto& [tipo, numero, estado] : {std::tuple{1, "Q1", 0}, std::tuple{2, "P0", 0}, std::tuple{2, "P1", 1},
                                                   std::tuple{2, "P2", 2}})
            Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Serie, Fecha, ComProveedor, FrarProveedor, "
                                "ComNombre, Estado) VALUES (1, %1, '%2', 1, '2026-03-10 00:00:00.000', 101, 101, 'Papeles del Norte', %3)")
                     .arg(tipo)
                     .arg(QLatin1String(numero))
                     .arg(estado));
    }
    // Opens a window on an existing document, or returns null when the class can't be created or
    // isn't a W. The window stays open: a caller that loops has to close it itself.
    template <typename W>
    W* Documento(const QString& clase, int tipo, const char* numero)
    {
        auto* w = dynamic_cast<W*>(CreateModule(clase));
        if (!w) return nullptr;
        // The key is the document's kind and then its number, and it must be set before ShowModule
        // for the window to open on that document.
        w->Link().InputValue = VarArrayOf({Variant(tipo), Variant(QString::fromLatin1(numero))});
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Puts the entries into the form KxTextosMenu returns, where an entry without text is a
    // separator, written "-".
    static QStringList Items(const QList<TItemMenuDocumento>& items)
    {
        QStringList out;
        for (const TItemMenuDocumento& i : items) out << (i.Texto.isEmpty() ? QStringLiteral("-") : i.Texto);
        return out;
    }
    void ComprobarDisenoEnviado(TqzPV200Docs* w, const QString& fichero, const QString& titulo)
    {
        // The expected design is generated from the window's own header and line queries and its
        // variables, so a change in those fields shows up here before the shipped file is
        // compared.
        EXPECT_EQ(w->DesignText(),
                  DisenoDocumentosCompras(w->ClassName(), w->Edicion->Cab()->Query(), w->Edicion->Lin()->Query(), w->Edicion->Variables()));
        KxDisenoEnviado(conn.get(), w->ClassName(), titulo, fichero);
    }
};

TEST_F(VentanasCompras, TheMenusCarryTheirEntriesAndShortcuts)
{
    // Both windows begin the lines menu with this entry; the Lineas column holds only what follows
    // it.
    const char* comunLineas = "Insertar Ctrl+Ins\n";
    struct TCaso {
        const char* Clase;
        int Tipo;
        const char* Numero;
        const char* Titulo;
        const char* Lineas;
        const char* Documento;
    } casos[] = {
        {"TqzPV102", 1, "Q1", "Presupuesto Compra", "Copiar de Otro Presupuesto...",
         "-\nNuevo F6\n-\nImprimir... Ctrl+I\n-\nCrear Pedido... Ctrl+F\n-\nPasar a Histórico...\nRetroceder... Alt+F9"},
        {"TqzPV202", 2, "P0", "Pedido Compra",
         "Copiar de otro Pedido...\n-\nPedidos Ventas  Pendientes\nOrdenes Trabajo Pendientes",
         "-\nNuevo F6\n-\nImprimir... Ctrl+I\n-\nCrear Albarán... Ctrl+F\n-\nPasar a Histórico...\nRetroceder... Alt+F9\n-\n"
         "Crear como Pedido de Venta en Empresa..."},
    };
    for (const TCaso& caso : casos) {
        // Both classes are handled through their common base TqzPV200Docs, which lets one loop
        // check the quote and the order.
        auto* w = Documento<TqzPV200Docs>(QString::fromLatin1(caso.Clase), caso.Tipo, caso.Numero);
        ASSERT_NE(w, nullptr) << caso.Clase;
        EXPECT_EQ(w->Title(), QString::fromUtf8(caso.Titulo));
        EXPECT_EQ(w->Numero(), QString::fromLatin1(caso.Numero));
        // The supplier and product menus are compared with the lists that Edicion supplies, not
        // with literals, so entries added there need no change here.
        EXPECT_EQ(KxTextosMenu(w, "maProveedor"), Items(w->Edicion->MenuProveedor()));
        EXPECT_EQ(KxTextosMenu(w, "maProducto"), Items(w->Edicion->MenuProducto()));
        // The entries are joined one per line, so the comparison covers their order, separators
        // and shortcuts as well as their texts.
        EXPECT_EQ(KxTextosMenu(w, "maLineas").join(u'\n').toStdString(), std::string(comunLineas) + caso.Lineas);
        EXPECT_EQ(KxTextosMenu(w, "maDocumento").join(u'\n').toStdString(), caso.Documento);
        EXPECT_EQ(w->maDocumento->title().trimmed(), caso.Tipo == 1 ? QStringLiteral("&Presupuesto") : QStringLiteral("Pedido"));
        w->close();
        // The closed window is disposed of before the next case opens its own; w must not be used
        // after this.
        FlushDeletes();
    }
}

TEST_F(VentanasCompras, TheActionsFollowTheOrdersState)
{
    // State 0 has nothing to go back to, state 1 allows all five actions, and state 2 allows only
    // going back.
    struct TCaso {
        const char* Numero;
        bool Retroceder, PasarAHistorico, Insertar, Copiar, PedidoVenta;
    } casos[] = {
        {"P0", false, true, true, true, true},
        {"P1", true, true, true, true, true},
        {"P2", true, false, false, false, false},
    };
    for (const TCaso& caso : casos) {
        auto* w = Documento<TqzPV202>(QStringLiteral("TqzPV202"), 2, caso.Numero);
        ASSERT_NE(w, nullptr);
        // The character after the P gives the state: for "P1", '1' - '0' is 1.
        EXPECT_EQ(w->EstadoActual(), caso.Numero[1] - '0');
        EXPECT_EQ(w->actRetroceder->isEnabled(), caso.Retroceder) << caso.Numero;
        EXPECT_EQ(w->actPasarAHistorico->isEnabled(), caso.PasarAHistorico) << caso.Numero;
        EXPECT_EQ(w->actInsertar->isEnabled(), caso.Insertar) << caso.Numero;
        EXPECT_EQ(w->actCopiarLineas->isEnabled(), caso.Copiar) << caso.Numero;
        EXPECT_EQ(w->actCrearPedidoVenta->isEnabled(), caso.PedidoVenta) << caso.Numero;
        w->close();
        FlushDeletes();
    }
}

TEST_F(VentanasCompras, TheQuoteFinderOpensTheQuoteWindowOnItsRow)
{
    auto* buscar = Open<TqzPV101>(QStringLiteral("TqzPV101"));
    ASSERT_NE(buscar, nullptr);
    // The simple search reads edtTexto, so the mode and the text are both set before Search.
    buscar->SetSearchMode(true);
    buscar->edtTexto->setText(QStringLiteral("Q1"));
    buscar->Search();
    // Pending events are processed so that the found row is in place when SelectRecord takes it.
    QApplication::processEvents();
    buscar->SelectRecord();
    QApplication::processEvents();
    QMdiSubWindow* activa = main->MdiArea()->activeSubWindow();
    // With no active subwindow the result is null, and so it is with a window of another class;
    // the assertion then fails instead of the test crashing.
    auto* presupuesto = activa ? dynamic_cast<TqzPV102*>(activa->widget()) : nullptr;
    ASSERT_NE(presupuesto, nullptr);
    EXPECT_EQ(presupuesto->Numero(), QStringLiteral("Q1"));
    // Quotes use the same line field, CantRecibida, under a label of their own.
    EXPECT_EQ(presupuesto->Edicion->Lin()->FieldByName(QStringLiteral("CantRecibida"))->DisplayLabel(), QStringLiteral("Cant. a Pedir"));
}

TEST_F(VentanasCompras, TheShippedDesignFilesAreTheWindowsDesigns)
{
    // The document's kind has to match the class: 1 for the quote window, 2 for the order window.
    auto* presupuesto = Documento<TqzPV200Docs>(QStringLiteral("TqzPV102"), 1, "Q1");
    ASSERT_NE(presupuesto, nullptr);
    ComprobarDisenoEnviado(presupuesto, QStringLiteral("PV102.xml"), QStringLiteral("Presupuesto Compra"));
    auto* pedido = Documento<TqzPV200Docs>(QStringLiteral("TqzPV202"), 2, "P0");
    ASSERT_NE(pedido, nullptr);
    ComprobarDisenoEnviado(pedido, QStringLiteral("PV202.xml"), QStringLiteral("Pedido Compra"));
}

} // namespace
