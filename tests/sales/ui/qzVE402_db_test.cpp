// "Factura Ventas" (VE402) and its dialogs "Serie Factura" (VE402S) and
// "Modificar Datos Fiscales" (VE402DF) on both backends, offscreen, over a
// month of three invoices (F0000001 .. F0000003, one delivery note of five
// lines each, customers 1 and 2) and the invoice counter at the last one:
// what the window opens on, its menus and lines, the read-only invoice
// (typing and deleting change nothing and say nothing), the remarks saved
// only when they change other than in letter case, who may reverse, the
// journal entry's refusals, the refusal to print a reversed invoice, the
// reversal read back, the move past the last invoice, the series asked for
// a rectifying or duplicate note and the fiscal data of a cash-customer
// invoice. Pictures of the three windows are saved under the build folder.
#include "sales/ui/qzVE402.h"
#include "sales/ui/qzVE402C.h"
#include "sales/ui/qzVE402DF.h"
#include "sales/ui/qzVE402S.h"
#include "salesWindowsStage.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgGoto.h"
#include "framework/windows/kxModulEditText.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxTestDb.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestMessage.h"
#include "support/ui/kxTestShots.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>

using namespace sales;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// The visible window of class T, if any.
template <class T>
T* Visible()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// The open module window of a class (nullptr when none).
TkxModuleForm* Abierta(const QString& clase)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TkxModuleForm*>(w); f && f->isVisible() && f->ClassName() == clase) return f;
    return nullptr;
}

// A menu's entries as they read, separators empty.
QStringList Entradas(const QMenu* menu)
{
    QStringList l;
    for (const QAction* a : menu->actions()) l << (a->isSeparator() ? QString() : a->text());
    return l;
}

class FacturaVentas : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db);
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        savedOpciones = SalesOptions();
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B12345674"));
        TSalesInvoicesOptions o;
        o.Facturas = 3;
        o.Clientes = 2;
        o.NumeroOrden = &OrdenNumeroFactura;
        KxBuildSalesInvoices(*conn, o);
        // What a note made from an invoice copies and must have: the centre, the
        // warehouse and the customer it is invoiced to.
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Almacén')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'ALM', 1)"));
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Centro = 'CEN', Almacen = 'ALM', FraCliente = VenCliente"));
        // The invoice counter stands at the last invoice, as the invoicing leaves it.
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado, FechaUltUsado) "
                            "VALUES (1, 10, 1, %1, 'F0000003', %2)")
                 .arg(Fecha(QDate(2026, 1, 1)), Fecha(QDate(2026, 3, 21))));
        Session().UserRestrictedAreaAccess = true;
    }
    void TearDown() override
    {
        ModulesCollection().Clear();
        SalesOptions() = savedOpciones;
        MastersWindows::TearDown();
    }
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    // The window opened by class name on `numero` (none: no link value).
    TqzVE402* Factura(const QString& numero = QString())
    {
        auto* w = dynamic_cast<TqzVE402*>(CreateModule(QStringLiteral("TqzVE402")));
        if (!w) return nullptr;
        if (!numero.isEmpty()) {
            w->Link().InputValue = Variant(numero);
            w->Link().SetInputKind(QStringLiteral("PK"));
        }
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    void Cerrar(TkxModuleForm* w)
    {
        w->close();
        FlushDeletes();
    }
    // Runs `f` while `responder` acts on the modal window it opens.
    template <class T>
    void ConModal(const std::function<void(T*)>& responder, const std::function<void()>& f)
    {
        // Looked for until it shows, for ten seconds at most (a busy
        // machine may run the first turn of the loop before it shows).
        bool visto = false;
        int vueltas = 0;
        QTimer buscar;
        buscar.setInterval(10);
        QObject::connect(&buscar, &QTimer::timeout, [&] {
            T* m = Visible<T>();
            if (!m && ++vueltas <= 1000) return;
            buscar.stop();
            visto = m != nullptr;
            if (m) responder(m);
        });
        buscar.start();
        f();
        buscar.stop();
        QApplication::processEvents();
        EXPECT_TRUE(visto) << "no " << T::staticMetaObject.className();
    }
    // The different values of a field, in order of first appearance.
    static QStringList Distintos(TDataSet* ds, const QString& field)
    {
        QStringList l = Column(ds, field);
        l.removeDuplicates();
        return l;
    }
    QString Campo(const char* numero, const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM FacturasVentas WHERE Numero = '%2'").arg(QLatin1String(campos), QLatin1String(numero)))
            .value(0);
    }
    TSalesOptions savedOpciones;
};

// The window on the invoice it is given: the title with its number and
// customer, the lines of its delivery note in the design's grid, the two
// menus as written, a read-only window whose find and go-to stay on;
// "Albaran" opens the current line's note.
TEST_F(FacturaVentas, OpensOnTheInvoiceWithItsLinesAndMenus)
{
    TqzVE402* w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Factura Ventas - F0000002 - Cliente 0002"));
    TDataSet* lineas = w->qcLineas->GetQuery();
    EXPECT_EQ(Column(lineas, QStringLiteral("Linea")), (QStringList{"10000", "20000", "30000", "40000", "50000"}));
    EXPECT_EQ(Distintos(lineas, QStringLiteral("NumAlbaran")), QStringList{"A0000002"});
    ASSERT_NE(w->GridPanel(), nullptr);
    ASSERT_NE(w->GridPanel()->Grid(), nullptr);
    EXPECT_EQ(w->GridPanel()->Grid()->DataSet(), lineas);

    EXPECT_EQ(w->maFactura->title().trimmed(), QStringLiteral("&Factura"));
    EXPECT_EQ(Entradas(w->maFactura), (QStringList{"Asiento", "", "Albaran", "", "Efectos", "IVA", "Comisiones"}));
    EXPECT_EQ(w->maAcciones->title().trimmed(), QStringLiteral("&Acciones"));
    EXPECT_EQ(Entradas(w->maAcciones),
              (QStringList{"Imprimir Factura...", "", "Crear Factura Rectificativa o Abono... ", "Duplicar Factura... ",
                           "Modificar Datos Fiscales... ", "", "Retroceder... "}));
    EXPECT_EQ(w->actImprimirFactura->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(w->ReadOnlyMode(), 1);
    for (QAction* a : {w->actNew, w->actSave, w->actEdit, w->actDelete, w->actSaveAndClose}) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(w->actFind->isEnabled());
    EXPECT_TRUE(w->actGoTo->isEnabled());

    EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow(),
        KxScreenshotPath(QStringLiteral("factura_ventas_") + Backend() + QStringLiteral(".png"))));

    lineas->Last();
    w->actAlbaran->trigger();
    QApplication::processEvents();
    TkxModuleForm* albaran = Abierta(QStringLiteral("TqzVE302"));
    ASSERT_NE(albaran, nullptr);
    EXPECT_EQ(albaran->Link().InputValue.ToString(), QStringLiteral("A0000002"));
}

// The lines' prices and amounts read in the grid as the lines' fields show
// them (the company's formats: two decimals at least, the Spanish
// separators), on the current row and on the others.
TEST_F(FacturaVentas, TheLinesAmountsShowTheirFieldsFormat)
{
    masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00##;; ");
    masters::RegistroEmpresaActiva().FmtPrecioVenta = QStringLiteral("#,##0.00##;; ");
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET PrecioVenta = 12.5, Importe = 50 WHERE Numero = 'A0000002' AND Linea = 10000"));
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET PrecioVenta = 1234.5, Importe = 10.8 WHERE Numero = 'A0000002' AND Linea = 20000"));
    TqzVE402* w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    TkxDBGrid* grid = w->GridPanel()->Grid();
    const QStringList columnas = GridColumns(grid);
    const int precio = static_cast<int>(columnas.indexOf(QStringLiteral("PrecioVenta")));
    const int importe = static_cast<int>(columnas.indexOf(QStringLiteral("Importe")));
    ASSERT_GE(precio, 0);
    ASSERT_GE(importe, 0);
    const auto celda = [grid](int fila, int columna) { return grid->model()->index(fila, columna).data().toString().trimmed(); };
    for (int actual : {0, 1}) {
        grid->DataSet()->SetRecNo(actual + 1);
        QApplication::processEvents();
        SCOPED_TRACE(actual);
        EXPECT_EQ(celda(0, precio), QStringLiteral("12,50"));
        EXPECT_EQ(celda(0, importe), QStringLiteral("50,00"));
        EXPECT_EQ(celda(1, precio), QStringLiteral("1.234,50"));
        EXPECT_EQ(celda(1, importe), QStringLiteral("10,80"));
    }
}

// Without a link value the window shows the invoice this user saw last; a
// number that does not exist leaves it empty without a word.
TEST_F(FacturaVentas, OpensOnTheLastSeenInvoiceOrEmptyOnAMissingNumber)
{
    TqzVE402* w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    Cerrar(w);
    w = Factura();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Numero(), QStringLiteral("F0000002"));
    Cerrar(w);

    asked.clear();
    w = Factura(QStringLiteral("F0000099"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->HayFactura());
    EXPECT_TRUE(w->qcLineas->GetQuery()->IsEmpty());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
}

// Keys typed into the invoice's fields, the delete key and the window's
// delete change nothing and show nothing; the record itself refuses edit,
// delete and insert silently.
TEST_F(FacturaVentas, TypingAndDeletingChangeNothingAndSayNothing)
{
    const QStringList antes = Rows(QStringLiteral("SELECT * FROM FacturasVentas ORDER BY Numero"));
    TqzVE402* w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    TDataSet* factura = w->dcFacturas->DataSet();
    auto* nombre = w->findChild<QWidget*>(QStringLiteral("Nombre"));
    ASSERT_NE(nombre, nullptr);
    asked.clear();
    nombre->setFocus();
    QTest::keyClicks(nombre, QStringLiteral("xyz"));
    QTest::keyClick(nombre, Qt::Key_Delete);
    QTest::keyClick(nombre, Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(factura->State(), TDataSetState::Browse);
    w->DeleteRecord();
    EXPECT_THROW(factura->Edit(), EAbort);
    EXPECT_THROW(factura->Delete(), EAbort);
    EXPECT_THROW(factura->Append(), EAbort);
    EXPECT_EQ(factura->State(), TDataSetState::Browse);
    EXPECT_FALSE(w->HasPendingChanges());
    Cerrar(w);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM FacturasVentas ORDER BY Numero")), antes);
}

// The remarks are saved (with the operator's stamp) only when the text
// changed other than in letter case; the window's flag is down afterwards.
TEST_F(FacturaVentas, RemarksChangedOnlyInLetterCaseAreNotSaved)
{
    Exec(QStringLiteral("UPDATE FacturasVentas SET Observaciones = 'Entregar en mano', Operador = 9 WHERE Numero = 'F0000002'"));
    TqzVE402* w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    const struct {
        const char* escrito;
        const char* guardado;
    } casos[] = {
        {"ENTREGAR EN MANO", "Entregar en mano|9"},
        {"Entregar por la tarde", "Entregar por la tarde|5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escrito);
        QString titulo;
        ConModal<TkxModuleFormEditText>(
            [&](TkxModuleFormEditText* m) {
                titulo = m->Title();
                m->Memo()->setPlainText(QString::fromUtf8(c.escrito));
                m->Accept();
            },
            [&] { w->EditarObservaciones(); });
        EXPECT_EQ(titulo, QStringLiteral("Observaciones"));
        EXPECT_EQ(Campo("F0000002", "Observaciones, Operador"), QString::fromUtf8(c.guardado));
        EXPECT_FALSE(w->EdicionInterna());
        EXPECT_EQ(w->dcFacturas->GetState(), TDataSetState::Browse);
    }
}

// "Retroceder... " is on only for a user with the restricted-area
// permission to whom the reversal wizard is allowed, as it stood when the
// window opened.
TEST_F(FacturaVentas, ReversalNeedsThePermissionAndTheWizardsRight)
{
    const struct {
        bool restringida;
        int acceso; // of VE412 in the catalogue; -1: not in it
        bool activa;
    } casos[] = {
        {true, -1, true}, {true, 1, true}, {true, 0, false}, {false, 1, false}, {false, -1, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.restringida * 10 + c.acceso);
        ModulesCollection().Clear();
        if (c.acceso >= 0)
            ModulesCollection().Add(2, QStringLiteral("VE412"), QStringLiteral("Retroceso Facturación"), 0, uint8_t(c.acceso), 1);
        Session().UserRestrictedAreaAccess = c.restringida;
        TqzVE402* w = Factura(QStringLiteral("F0000001"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->actRetroceder->isEnabled(), c.activa);
        Session().UserRestrictedAreaAccess = !c.restringida;
        w->Navigate(2);
        EXPECT_EQ(w->actRetroceder->isEnabled(), c.activa);
        Cerrar(w);
    }
}

// "Asiento": an invoice without entry, and one of the series whose entries
// another company holds, are refused; otherwise the entry window opens on
// the entry's year and number.
TEST_F(FacturaVentas, TheJournalEntryIsShownOnlyInTheCompanyThatHoldsIt)
{
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("SerieIVAExento"), QStringLiteral("2"));
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("EmpresaIVAExento"), QStringLiteral("2"));
    Exec(QStringLiteral("UPDATE FacturasVentas SET AsientoEjercicio = 2026, AsientoNumero = 5 WHERE Numero = 'F0000001'"));
    Exec(QStringLiteral("UPDATE FacturasVentas SET Serie = 2, AsientoEjercicio = 2026, AsientoNumero = 7 WHERE Numero = 'F0000002'"));
    Exec(QStringLiteral("UPDATE FacturasVentas SET AsientoEjercicio = 0, AsientoNumero = 0 WHERE Numero = 'F0000003'"));
    const struct {
        const char* factura;
        const char* mensaje;
    } casos[] = {
        {"F0000003", "Esta factura no esta vinculada con ningún asiento"},
        {"F0000002", "Este Asiento pertenece a otra Empresa. Para Visualizarlo debe cambiar de Empresa"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.factura);
        TqzVE402* w = Factura(QString::fromLatin1(c.factura));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(KxMessageOf([&] { w->VerAsiento(); }), QString::fromUtf8(c.mensaje));
        EXPECT_EQ(Abierta(QStringLiteral("TqzZEV521")), nullptr);
        EXPECT_EQ(w->Numero(), QString::fromLatin1(c.factura));
        Cerrar(w);
    }
    TqzVE402* w = Factura(QStringLiteral("F0000001"));
    ASSERT_NE(w, nullptr);
    w->actAsiento->trigger();
    QApplication::processEvents();
    TkxModuleForm* asiento = Abierta(QStringLiteral("TqzZEV521"));
    ASSERT_NE(asiento, nullptr);
    const VariantList clave = asiento->Link().InputValue.Elements();
    ASSERT_EQ(clave.size(), 2);
    EXPECT_EQ(clave[0].ToInt(), 2026);
    EXPECT_EQ(clave[1].ToInt(), 5);
}

// A reversed invoice is not printed (an information box, no options
// window); any other opens "Imprimir Factura" on it.
TEST_F(FacturaVentas, AReversedInvoiceIsNotPrinted)
{
    Exec(QStringLiteral("UPDATE FacturasVentas SET Estado = 0 WHERE Numero = 'F0000002'"));
    TqzVE402* w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    asked.clear();
    bool opciones = false;
    QTimer::singleShot(0, [&] {
        if (auto* c = Visible<TqzVE402C>()) {
            opciones = true;
            c->SetModalResult(mrCancel);
        }
    });
    w->actImprimirFactura->trigger();
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{QStringLiteral("No es posible imprimir una factura retrocedida, primero se debe volver a facturar el "
                                                "albaran origen de la factura.")});
    EXPECT_FALSE(opciones);

    w->Navigate(1);
    ASSERT_EQ(w->Numero(), QStringLiteral("F0000001"));
    QString titulo, numero;
    ConModal<TqzVE402C>(
        [&](TqzVE402C* c) {
            titulo = c->Title();
            numero = c->NumFactura();
            c->SetModalResult(mrCancel);
        },
        [&] { w->actImprimirFactura->trigger(); });
    EXPECT_EQ(titulo, QStringLiteral("Imprimir Factura"));
    EXPECT_EQ(numero, QStringLiteral("F0000001"));
}

// "Retroceder... " asks first; the reversal of the last invoice of the
// series deletes it and the window is left empty; an earlier one stays
// "Retrocedida" and the window shows it so; a reversed invoice is not
// reversed again.
TEST_F(FacturaVentas, TheReversalIsReadBackIntoTheWindow)
{
    TqzVE402* w = Factura(QStringLiteral("F0000003"));
    ASSERT_NE(w, nullptr);
    asked.clear();
    answers = {mrNo};
    w->actRetroceder->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Seguro que desea retroceder la factura?")});
    EXPECT_EQ(Campo("F0000003", "Estado"), QStringLiteral("1"));

    answers = {mrYes};
    w->actRetroceder->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Numero FROM FacturasVentas WHERE Numero = 'F0000003'")).isEmpty())
        << asked.join(u'|').toStdString();
    EXPECT_FALSE(w->HayFactura());
    EXPECT_TRUE(w->qcLineas->GetQuery()->IsEmpty());
    Cerrar(w);

    w = Factura(QStringLiteral("F0000001"));
    ASSERT_NE(w, nullptr);
    answers = {mrYes};
    w->actRetroceder->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Campo("F0000001", "Estado"), QStringLiteral("0")) << asked.join(u'|').toStdString();
    EXPECT_EQ(w->Numero(), QStringLiteral("F0000001"));
    EXPECT_EQ(w->Estado(), 0);

    asked.clear();
    w->actRetroceder->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Esta factura ya esta retrocedida")});
}

// Next from the last invoice warns and keeps it; the lines follow every
// move; "Ir a... " a number that does not exist says so.
TEST_F(FacturaVentas, NextFromTheLastInvoiceWarnsAndKeepsIt)
{
    TqzVE402* w = Factura(QStringLiteral("F0000003"));
    ASSERT_NE(w, nullptr);
    int avisos = 0;
    w->Aviso = [&] { ++avisos; };
    w->Navigate(2);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(w->Numero(), QStringLiteral("F0000003"));
    w->Navigate(1);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(w->Numero(), QStringLiteral("F0000002"));
    EXPECT_EQ(Distintos(w->qcLineas->GetQuery(), QStringLiteral("NumAlbaran")), QStringList{"A0000002"});

    QString mensaje;
    ConModal<TkxFormGotoRecord>(
        [&](TkxFormGotoRecord* g) {
            g->SetRecordID(QStringLiteral("F0000099"));
            g->SetModalResult(mrOk);
        },
        [&] { mensaje = KxMessageOf([&] { w->GoTo(); }); });
    EXPECT_EQ(mensaje, QStringLiteral("La clave \"F0000099\" no existe en la tabla \"Facturas Ventas Cabeceras\"."));
}

// "Serie Factura": one pick list, an empty item then "A" .. "Z"; the
// rectifying note's dialog is preset to the credit series and an empty
// choice stops the command; the duplicate's is preset to the invoice's own
// series; a series chosen makes the note, which opens in the delivery-note
// window, or in the point-of-sale screen when that screen opened the
// invoice window.
TEST_F(FacturaVentas, TheSeriesOfANoteMadeFromTheInvoice)
{
    Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 9, 2, %1, 'B000000')")
             .arg(Fecha(QDate(2000, 1, 1))));
    TqzVE402* w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    const auto dialogo = [&](const std::function<void()>& comando, int elegir, QString& titulo, int& preset, QString& mensaje) {
        ConModal<TqzVE402S>(
            [&](TqzVE402S* s) {
                titulo = s->windowTitle();
                preset = s->Serie();
                TkxDataSheetNode* serie = s->OptionSheet->NodeByName(QStringLiteral("Serie"));
                EXPECT_EQ(serie->Caption(), QStringLiteral("Serie"));
                EXPECT_EQ(serie->Items().size(), 27);
                EXPECT_EQ(serie->Items().value(0), QString());
                EXPECT_EQ(serie->Items().value(1), QStringLiteral("A"));
                EXPECT_EQ(serie->Items().value(26), QStringLiteral("Z"));
                if (elegir < 0) {
                    s->SetModalResult(mrCancel);
                    return;
                }
                s->SetSerie(elegir);
                s->RunButton(s->btnOk);
            },
            [&] { mensaje = KxMessageOf(comando); });
    };
    QString titulo, mensaje;
    int preset = -1;
    SalesOptions().SerieAbonos = 0;
    dialogo([&] { w->CrearRectificativa(); }, 0, titulo, preset, mensaje);
    EXPECT_EQ(titulo, QStringLiteral("Seleccione la Serie de la Factura Rectificativa"));
    EXPECT_EQ(preset, 0);
    EXPECT_EQ(mensaje, QStringLiteral("Debe Seleccionar una Serie "));

    dialogo([&] { w->DuplicarFactura(); }, -1, titulo, preset, mensaje);
    EXPECT_EQ(titulo, QStringLiteral("Seleccione la Serie de la Nueva Factura"));
    EXPECT_EQ(preset, 1);
    EXPECT_TRUE(mensaje.isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab")), QStringList{"3"});

    SalesOptions().SerieAbonos = 2;
    dialogo([&] { w->CrearRectificativa(); }, 2, titulo, preset, mensaje);
    EXPECT_EQ(preset, 2);
    EXPECT_TRUE(mensaje.isEmpty()) << mensaje.toStdString();
    const QStringList nueva = Rows(QStringLiteral("SELECT Numero, Serie, Estado, AbonoDeFactura FROM AlbaranesVentasCab WHERE Serie = 2"));
    ASSERT_EQ(nueva.size(), 1);
    EXPECT_EQ(nueva.value(0).section(u'|', 1), QStringLiteral("2|0|F0000002"));
    TkxModuleForm* albaran = Abierta(QStringLiteral("TqzVE302"));
    ASSERT_NE(albaran, nullptr);
    EXPECT_EQ(albaran->Link().InputValue.ToString(), nueva.value(0).section(u'|', 0, 0));

    // Opened from the point-of-sale screen, the note goes to that screen
    // (not there yet: the factory says so, after the note is made).
    Cerrar(w);
    auto* tpv = new TkxModuleForm();
    tpv->SetClassName(QStringLiteral("TqzTP303"));
    tpv->AfterConstruction();
    tpv->ShowModule();
    QApplication::processEvents();
    w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CallingWindow(), tpv);
    dialogo([&] { w->DuplicarFactura(); }, 2, titulo, preset, mensaje);
    EXPECT_EQ(mensaje, QStringLiteral("No se encontró la Clase TqzTP303"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab WHERE Serie = 2")), QStringList{"2"});

    auto* s = dynamic_cast<TqzVE402S*>(CreateModule(QStringLiteral("TqzVE402S")));
    ASSERT_NE(s, nullptr);
    s->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(s->Title(), QStringLiteral("Serie Factura"));
    EXPECT_TRUE(KxSaveCheckedShot(s->SubWindow(),
        KxScreenshotPath(QStringLiteral("serie_factura_") + Backend() + QStringLiteral(".png"))));
}

// "Modificar Datos Fiscales... ": refused for a customer other than the
// cash customer before any dialog; for the cash customer's invoice the
// dialog opens on its data, its OK refuses a blank required row and keeps
// a tax number not recognised only when ignored, and the data go into the
// invoice (the name typed, no fiscal name, the number in upper case with
// only its letters and digits).
TEST_F(FacturaVentas, TheFiscalDataOfACashCustomersInvoice)
{
    masters::RegistroEmpresaActiva().TPVClienteContado = 1;
    TqzVE402* w = Factura(QStringLiteral("F0000002"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(KxMessageOf([&] { w->ModificarDatosFiscales(); }),
              QStringLiteral("Solo es posible intoducir los datos fiscales para los clientes de Contado (con el código: 1)"));
    EXPECT_EQ(w->BlockingWindow(), nullptr);

    w->Navigate(1);
    ASSERT_EQ(w->Numero(), QStringLiteral("F0000001"));
    QStringList filas, tipos, preguntas;
    TDatosFiscalesFactura leidos;
    bool abierta = false;
    ConModal<TqzVE402DF>(
        [&](TqzVE402DF* d) {
            for (int i = 0; i < d->OptionSheet->RowCount(); ++i) filas << d->OptionSheet->VisibleNode(i)->Caption();
            tipos = d->OptionSheet->NodeByName(QStringLiteral("TipoNIF"))->Items();
            leidos = d->Datos();
            EXPECT_TRUE(KxSaveCheckedShot(d->SubWindow(),
                KxScreenshotPath(QStringLiteral("modificar_datos_fiscales_") + Backend() + QStringLiteral(".png"))));
            TDatosFiscalesFactura nuevos = leidos;
            nuevos.NombreFiscal = QStringLiteral("  ");
            d->SetDatos(nuevos);
            preguntas << KxMessageOf([&] { d->RunButton(d->btnOk); });
            nuevos.NombreFiscal = QStringLiteral("Comprador S.A.");
            nuevos.Pais = QStringLiteral("ES");
            nuevos.TipoNIF = 1;
            nuevos.NIF = QStringLiteral("12345678A");
            d->SetDatos(nuevos);
            asked.clear();
            answers = {mrCancel};
            EXPECT_THROW(d->RunButton(d->btnOk), EAbort);
            preguntas << asked;
            abierta = d->isVisible() && d->ModalResult() == mrNone;
            nuevos.NIF = QStringLiteral("b-1234567.4");
            d->SetDatos(nuevos);
            d->RunButton(d->btnOk);
        },
        [&] { w->ModificarDatosFiscales(); });
    EXPECT_EQ(filas, (QStringList{"Nombre Fiscal", "Dirección", "Dirección (Cont.)", "Cód. Postal", "Población", "Provincía", "País",
                                  "Tipo Id", "NIF"}));
    EXPECT_EQ(tipos, (QStringList{"", "NIF", "NIF-IVA (Intracomunitario)", "Pasaporte", "Doc. Oficial Identif. País Residencia",
                                  "Cert. Residencia Fiscal", "Otro", "No Censado"}));
    EXPECT_EQ(leidos.NombreFiscal, QStringLiteral("Cliente 0001 S.L."));
    EXPECT_EQ(leidos.Direccion, QStringLiteral("Calle Mayor, 1"));
    EXPECT_EQ(leidos.TipoNIF, 1);
    EXPECT_EQ(preguntas, (QStringList{"Nombre Fiscal: No puede quedarse sin rellenar.", "NIF: no reconocido"}));
    EXPECT_TRUE(abierta);
    EXPECT_EQ(Campo("F0000001", "Nombre, NombreFiscal, Pais, TipoNIF, NIF"), QStringLiteral("Comprador S.A.||ES|1|B12345674"));
    EXPECT_EQ(w->dcFacturas->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Comprador S.A."));
    EXPECT_FALSE(w->EdicionInterna());
}

} // namespace
