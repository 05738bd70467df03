// "Documentos Vivos" on both backends, offscreen, over statement lines
// written by hand for account 43000001: the open items shown (a ticked
// pair that cancels out left out, a ticked single line and a document
// that does not cancel out shown, the marker row never), every line with
// "Todos", the orders, the captions the journal gives the fields, the entry
// a double click opens, and the window opened without lines. The expected
// rows were written by hand from the lines below. A picture of the window
// with its rows is saved.
#include "accounting/dmZEVCuentas.h"
#include "accounting/extractoLineasPrueba.h"
#include "accounting/pcExtractoInforme.h"
#include "accounting/ui/qzZEV521.h"
#include "accounting/ui/qzZEV533.h"
#include "framework/data/kxDBComponent.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxVentanasContables.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QTimer>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace {

using accounting::TqzZEV533;

class DocumentosVivos : public TkxVentanasContablesTest {
protected:
    void SetUp() override
    {
        MainWindowSize = QSize(1000, 640);
        TkxVentanasContablesTest::SetUp();
        // The window reads the accounts on a connection of its own.
        KxPointSettingsAtTestDatabase(db);
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '43000001', 'Ferreteria Lopez')"));
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '43000002', 'Almacenes Gil')"));
        const QByteArray marcador = KxMarcadorConcepto().toUtf8();
        const QByteArray documento = KxMarcadorDocumento().toUtf8();
        // Numero runs 1 (the marker) to 7; every line is line 10000.
        lineas = KxLineasExtracto(&owner, {
                                              {QDate(), documento.constData(), "", "", "", 0, marcador.constData()},
                                              {QDate(2026, 1, 5), "FRA-1", "121", "", "121", 1, "Factura 1"},
                                              {QDate(2026, 1, 9), "FRA-1", "", "121", "0", 1, "Cobro factura 1"},
                                              {QDate(2026, 1, 12), "FRA-2", "50", "", "50", 1, "Factura 2"},
                                              {QDate(2026, 2, 1), "fra-3", "80", "", "130", 0, "factura 3"},
                                              {QDate(2026, 2, 20), "fra-3", "", "30", "100", 0, "Entrega a cuenta"},
                                              {QDate(2026, 3, 2), "ANT", "", "15", "85", 0, "Anticipo"},
                                          });
        cuentas = CreateDataComponent<accounting::TdcZEVCuentas>(&owner, conn.get());
        cuentas->SelectByPK(Variant(QStringLiteral("43000001")));
    }

    // The window open now, or null.
    static TqzZEV533* Ventana()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = dynamic_cast<TqzZEV533*>(w)) return v;
        return nullptr;
    }
    // The grid's rows as the user reads them, cells joined by "|".
    static QStringList Filas(TqzZEV533* w)
    {
        QStringList out;
        QAbstractItemModel* m = w->Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString().trimmed();
            out << cells.join(u'|');
        }
        return out;
    }
    static QStringList Titulos(TqzZEV533* w)
    {
        QStringList out;
        QAbstractItemModel* m = w->Grid()->model();
        for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    static QList<bool> Marcas(const QList<QAction*>& acciones)
    {
        QList<bool> out;
        for (QAction* a : acciones) out << a->isChecked();
        return out;
    }
    static QList<QAction*> Ordenes(TqzZEV533* w) { return {w->actOrden, w->actOrden + 5}; }

    QObject owner;
    TDataSet* lineas = nullptr;
    accounting::TdcZEVCuentas* cuentas = nullptr;
};

// The statement's entry point: the open items of its lines, then every line,
// then the orders; the caption carries the account and its title.
TEST_F(DocumentosVivos, TheOpenItemsOfTheStatementsLinesThenEveryLineAndTheOrders)
{
    bool visto = false;
    QTimer::singleShot(0, [&] {
        TqzZEV533* w = Ventana();
        if (!w) return;
        visto = true;
        EXPECT_EQ(w->Title(), QStringLiteral("Documentos Vivos"));
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("43000001"))) << w->windowTitle().toStdString();
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Ferreteria Lopez"))) << w->windowTitle().toStdString();
        EXPECT_EQ(w->dcZEVCuentas, cuentas); // the statement's own account component
        EXPECT_EQ(Titulos(w), (QStringList{"Fecha", "Concepto", "Documento", "Debe", "Haber"}));
        // The pair of FRA-1 cancels out; FRA-2, fra-3 and ANT do not.
        EXPECT_EQ(Filas(w), (QStringList{"02-03-2026|Anticipo|ANT||15,00", "12-01-2026|Factura 2|FRA-2|50,00|",
                                         "01-02-2026|factura 3|fra-3|80,00|", "20-02-2026|Entrega a cuenta|fra-3||30,00"}));
        EXPECT_EQ(Marcas({w->actSoloVivos, w->actTodos}), (QList<bool>{true, false}));
        EXPECT_EQ(Marcas(Ordenes(w)), (QList<bool>{true, false, false, false, false}));
        w->SubWindow()->resize(640, 300);
        QApplication::processEvents();
        const QString file = KxTestFilePath(QStringLiteral("zev533_documentos_vivos.png"));
        EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow(), file)) << file.toStdString();

        w->SetOrden(accounting::TpcDocumentosVivos::Importe);
        w->actTodos->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Marcas({w->actSoloVivos, w->actTodos}), (QList<bool>{false, true}));
        EXPECT_EQ(Marcas(Ordenes(w)), (QList<bool>{true, false, false, false, false}));
        const QStringList todas = Filas(w);
        ASSERT_EQ(todas.size(), 7);
        EXPECT_TRUE(todas.first().startsWith(QStringLiteral("|[F9] Más Lineas ="))) << todas.first().toStdString();
        EXPECT_EQ(todas.mid(1), (QStringList{"02-03-2026|Anticipo|ANT||15,00", "05-01-2026|Factura 1|FRA-1|121,00|",
                                             "09-01-2026|Cobro factura 1|FRA-1||121,00",
                                             "12-01-2026|Factura 2|FRA-2|50,00|", "01-02-2026|factura 3|fra-3|80,00|",
                                             "20-02-2026|Entrega a cuenta|fra-3||30,00"}));

        const struct {
            int orden;
            QStringList conceptos; // the journal lines' concepts, the marker left aside
        } casos[] = {
            {1, {"Anticipo", "Entrega a cuenta", "Factura 2", "factura 3", "Factura 1", "Cobro factura 1"}},
            {2, {"Factura 1", "Cobro factura 1", "Factura 2", "factura 3", "Entrega a cuenta", "Anticipo"}},
            {3, {"Anticipo", "Cobro factura 1", "Entrega a cuenta", "Factura 1", "Factura 2", "factura 3"}},
            {4, {"Factura 1", "Factura 2", "factura 3", "Cobro factura 1", "Entrega a cuenta", "Anticipo"}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.orden);
            w->actOrden[c.orden]->trigger();
            QApplication::processEvents();
            QList<bool> marcas(5, false);
            marcas[c.orden] = true;
            EXPECT_EQ(Marcas(Ordenes(w)), marcas);
            QStringList conceptos;
            for (const QString& f : Filas(w))
                if (!f.startsWith(u'|')) conceptos << f.section(u'|', 1, 1);
            EXPECT_EQ(conceptos, c.conceptos);
        }
        w->actSoloVivos->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Filas(w).size(), 4);
        EXPECT_EQ(Marcas(Ordenes(w)), (QList<bool>{true, false, false, false, false}));
        w->SetModalResult(mrCancel);
    });
    TqzZEV533::Mostrar(main.get(), cuentas, lineas);
    EXPECT_TRUE(visto);
    FlushDeletes();
    EXPECT_EQ(Ventana(), nullptr);
    EXPECT_EQ(lineas->RecordCount(), 7); // the statement's lines untouched
    EXPECT_EQ(asked, QStringList());
}

// The shown fields take the captions and formats of the journal's lines,
// else of its headers.
TEST_F(DocumentosVivos, TheFieldsTakeTheCaptionsOfTheJournal)
{
    auto* w = dynamic_cast<TqzZEV533*>(CreateModule(QStringLiteral("TqzZEV533"), cuentas));
    ASSERT_NE(w, nullptr);
    w->SetLineas(lineas);
    TDataSet* t = w->documentos->Tabla();
    const struct {
        const char* campo;
        const char* titulo;
        int ancho; // -1: not checked
    } casos[] = {
        {"FacturaNumero", "Nº Registro Factura", -1}, {"FechaValor", "Fecha Punteado", -1},
        {"Concepto", "Concepto", 25},                  {"Documento", "Documento", 8},
        {"Tipo", "Tipo Asiento", -1},                  {"CreadoPor", "Creado Por", -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        TField* f = t->FieldByName(QLatin1String(c.campo));
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(c.titulo));
        if (c.ancho >= 0) {
            EXPECT_EQ(f->DisplayWidth(), c.ancho);
        }
    }
    EXPECT_EQ(t->FieldByName(QStringLiteral("Debe"))->DisplayFormat(), QStringLiteral("#,##0.00##;; "));
    FreeModule(w);
}

// A double click on a journal line opens its entry on [Ejercicio, Numero,
// Linea]; on the marker row nothing opens.
TEST_F(DocumentosVivos, ADoubleClickOnALineOpensItsEntry)
{
    Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, 2026, 0)"));
    auto* w = dynamic_cast<TqzZEV533*>(CreateModule(QStringLiteral("TqzZEV533"), cuentas));
    ASSERT_NE(w, nullptr);
    w->SetLineas(lineas);
    w->SetSoloVivos(false);
    w->ShowModule();
    QApplication::processEvents();
    const auto entradas = [] {
        QList<accounting::TqzZEV521*> out;
        for (QWidget* x : QApplication::allWidgets())
            if (auto* e = dynamic_cast<accounting::TqzZEV521*>(x)) out << e;
        return out;
    };
    TDataSet* t = w->documentos->Tabla();
    ASSERT_TRUE(t->Locate(QStringLiteral("Documento"), Variant(KxMarcadorDocumento())));
    w->GridDblClick();
    QApplication::processEvents();
    EXPECT_TRUE(entradas().isEmpty());
    ASSERT_TRUE(t->Locate(QStringLiteral("Documento"), Variant(QStringLiteral("FRA-2"))));
    w->GridDblClick();
    QApplication::processEvents();
    const QList<accounting::TqzZEV521*> abiertas = entradas();
    ASSERT_EQ(abiertas.size(), 1);
    const VariantList clave = abiertas.first()->Link().InputValue.ToArray();
    ASSERT_EQ(clave.size(), 3);
    EXPECT_EQ((QList<int>{clave[0].ToInt(), clave[1].ToInt(), clave[2].ToInt()}), (QList<int>{2026, 4, 10000}));
    EXPECT_TRUE(abiertas.first()->isVisible());
}

// Opened without a statement, from the menu: its own account component and
// no lines.
TEST_F(DocumentosVivos, OpenedWithoutAStatementTheGridStaysEmpty)
{
    auto* w = Open<TqzZEV533>(QStringLiteral("TqzZEV533"));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->dcZEVCuentas, nullptr);
    EXPECT_NE(w->dcZEVCuentas, cuentas);
    EXPECT_EQ(w->Grid()->model()->rowCount(), 0);
    w->ExecuteCommand(9); // next: only a beep
    EXPECT_EQ(w->Grid()->model()->rowCount(), 0);
}

} // namespace
