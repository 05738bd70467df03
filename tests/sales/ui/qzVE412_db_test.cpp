// "Retroceso de Facturas" (VE412) and "Facturas Retrocedidas" (VE412A) on
// both backends, offscreen, over the program's own reversal. Series A holds
// A000005 "Histórico" (4), A000006 "Retrocedida" (0), A000007
// "Contabilizada" (3), A000008 "Impresa" (2) and A000009 .. A000012
// "Facturada" (1), each with its delivery note and one receivable, the
// invoice counter at A000012. Only states 1 to 3 are offered, also under a
// filter of the user's; the ticked invoices are reversed from the highest
// number down in one run, so the three last ones give their numbers back;
// a refused invoice leaves all as they were and the incidences name it;
// the list is not shown when the only invoice reversed was deleted; the
// rows open the invoice window. Pictures: the grid page with its ticks,
// "Facturas Retrocedidas".
#include "sales/ui/qzVE412.h"
#include "sales/ui/qzVE412A.h"
#include "salesWindowsStage.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestDb.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxTestShots.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <functional>
#include <ostream>

using namespace sales;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class RetrocesoFacturas : public MastersWindows {
protected:
    RetrocesoFacturas() { MainWindowSize = QSize(1200, 700); }
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        savedProtegido = ProtectedPeriodDate();
        SetProtectedPeriodDate(QDate());
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i) incidencias << list.GetItem(i).Text;
        };
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B12345678"));
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable) VALUES (1, 1, 'Bar Pepe', '43000001')"));
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado, FechaUltUsado) "
                                              "VALUES (1, 10, 1, '2026-01-01 00:00:00', 'A000012', '2026-03-12 00:00:00')"));
        const int estados[] = {4, 0, 3, 2, 1, 1, 1, 1};
        for (int n = 5; n <= 12; ++n) Factura(n, estados[n - 5]);
    }
    void TearDown() override
    {
        IncidencesPresenter() = nullptr;
        SetProtectedPeriodDate(savedProtegido);
        MastersWindows::TearDown();
    }
    static QString Numero(int n) { return QStringLiteral("A%1").arg(n, 6, 10, QLatin1Char('0')); }
    // Invoice A0000nn of 2026-03-nn, its note Nnn (invoiced) and its
    // receivable nn, pending.
    void Factura(int n, int estado)
    {
        const QString numero = Numero(n);
        const QString fecha = QStringLiteral("'2026-03-%1 00:00:00'").arg(n, 2, 10, QLatin1Char('0'));
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, NumeroOrden, Serie, Fecha, Estado, Cliente, "
                                              "Nombre, FormaPago, ImporteNeto, ImporteIVA, TotalFactura) VALUES (1, '%1', '%2', 1, %3, "
                                              "%4, 1, 'Bar Pepe', 'R30', 100, 21, 121)")
                                   .arg(numero, OrdenNumeroFactura(numero), fecha)
                                   .arg(estado));
        Exec(QStringLiteral("INSERT INTO FacturasVentasAlba (Empresa, Numero, NumAlbaran) VALUES (1, '%1', 'N%2')").arg(numero).arg(n));
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, NumFactura, "
                                              "VenCliente, FraCliente) VALUES (1, 'N%1', 1, %2, %3, '%4', 1, 1)")
                                   .arg(n)
                                   .arg(fecha)
                                   .arg(estado == 0 ? 1 : 2)
                                   .arg(numero));
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Factura, Situacion, Estado, Cancelado, "
                            "ClienteProveedor, Cuenta, ImportePdte) VALUES (1, %1, 0, '%2', '%2', 0, 0, 0, 1, '43000001', 121)")
                 .arg(n)
                 .arg(numero));
    }
    // The wizard on its grid page, with its filter rows set first
    // (Numero, Fecha, Cliente, Serie).
    TqzVE412* Asistente(const QStringList& filtros = {})
    {
        auto* w = Open<TqzVE412>(QStringLiteral("TqzVE412"));
        if (!w) return nullptr;
        TkxDataSheetNode* grupo = w->Sheet->FindNode(QStringLiteral("Filtros"));
        for (int i = 0; grupo && i < filtros.size(); ++i) grupo->Child(i)->SetValue(filtros.at(i));
        w->btnNext->click();
        QApplication::processEvents();
        return w;
    }
    static QStringList Listados(TqzVE412* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        return l;
    }
    // Ticks the rows of the invoices, in the order given.
    static void Marcar(TqzVE412* w, const QList<int>& numeros)
    {
        TDataSet* ds = w->ResultDataSet();
        for (int n : numeros)
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(QStringLiteral("Numero"))->AsString() == Numero(n)) {
                    w->ToggleCurrentRow();
                    break;
                }
    }
    // Finishes; the list window's rows ("number|name") when it is shown,
    // after `conLista` ran on it.
    QStringList Finalizar(TqzVE412* w, const std::function<void(TqzVE412A*)>& conLista = {})
    {
        lista = false;
        QStringList filas;
        QTimer vigia;
        vigia.setInterval(20);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* l = dynamic_cast<TqzVE412A*>(w->BlockingWindow());
            if (!l) return;
            vigia.stop();
            lista = true;
            EXPECT_EQ(l->Title(), QStringLiteral("Facturas Retrocedidas"));
            TDataSet* ds = l->Lista();
            for (ds->First(); !ds->Eof(); ds->Next())
                filas << ds->FieldByName(QStringLiteral("NumFactura"))->AsString() + u'|' +
                             ds->FieldByName(QStringLiteral("NombreCliente"))->AsString();
            ds->First();
            if (conLista) conLista(l);
            l->SetModalResult(mrOk);
        });
        vigia.start();
        w->RunSelection();
        vigia.stop();
        QApplication::processEvents();
        return filas;
    }
    // The window's picture with its frame, maximized, under the build
    // folder's screenshots.
    void Foto(TkxModuleForm* w, const QString& nombre)
    {
        QWidget* marco = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
        if (w->SubWindow()) w->SubWindow()->showMaximized();
        QApplication::processEvents();
        EXPECT_TRUE(KxSaveCheckedShot(marco,
            KxScreenshotPath(nombre + u'_' + Backend() + QStringLiteral(".png")))) << nombre.toStdString();
    }
    // What the reversal may touch, to compare before and after.
    QStringList Todo()
    {
        QStringList todo;
        for (const char* sql : {"SELECT Numero, Estado, TotalFactura FROM FacturasVentas ORDER BY Numero",
                                "SELECT Numero, Estado, NumFactura FROM AlbaranesVentasCab ORDER BY Numero",
                                "SELECT Numero, Factura FROM Efectos ORDER BY Numero", "SELECT UltimoUsado, FechaUltUsado FROM Contadores"})
            todo << Rows(QString::fromLatin1(sql));
        return todo;
    }
    QString Contador() { return Rows(QStringLiteral("SELECT UltimoUsado, FechaUltUsado FROM Contadores")).value(0); }

    QDate savedProtegido;
    QStringList incidencias;
    bool lista = false;
};

TEST_F(RetrocesoFacturas, OffersOnlyInvoicesInvoicedPrintedOrPostedUnderTheUsersFilters)
{
    const struct {
        QStringList filtros;
        QStringList listadas;
    } casos[] = {
        {{}, {"A000007", "A000008", "A000009", "A000010", "A000011", "A000012"}},
        // The user's own filter narrows the offer, never widens it.
        {{QStringLiteral("A000005|A000006|A000008")}, {"A000008"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtros.join(u',').toStdString());
        TqzVE412* w = Asistente(c.filtros);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Retroceso de Facturas"));
        ASSERT_NE(w->ResultDataSet(), nullptr);
        EXPECT_EQ(Listados(w), c.listadas);
        w->close();
        FlushDeletes();
    }
}

// The case: A000012, A000010 and A000011 ticked in that order are
// reversed from the highest down, so each is the last of the series when
// its turn comes: all three are deleted and their numbers go back to the
// counter, whose last date becomes that of A000009.
TEST_F(RetrocesoFacturas, ReversesFromTheHighestNumberDownAndGivesEveryNumberBack)
{
    TqzVE412* w = Asistente();
    ASSERT_NE(w, nullptr);
    Marcar(w, {12, 10, 11});
    EXPECT_EQ(w->Selection().GetCount(), 3);
    w->ResultDataSet()->First();
    Foto(w, QStringLiteral("qzVE412_seleccion"));

    const QStringList filas = Finalizar(w, [this](TqzVE412A* l) { Foto(l, QStringLiteral("qzVE412A_retrocedidas")); });
    EXPECT_TRUE(lista);
    EXPECT_EQ(filas, (QStringList{"A000012|Bar Pepe", "A000011|Bar Pepe", "A000010|Bar Pepe"}))
        << incidencias.join(u'|').toStdString();
    EXPECT_EQ(Contador(), QStringLiteral("A000009|09-03-2026"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM FacturasVentas WHERE Numero >= 'A000010'")), QStringList());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, NumFactura FROM AlbaranesVentasCab WHERE Numero IN ('N10', 'N11', 'N12') ORDER BY Numero")),
              (QStringList{"N10|1|", "N11|1|", "N12|1|"}));
    EXPECT_EQ(w->Notebook->currentIndex(), 0); // back on the filters

    // A second run in the same window reverses what it is given too.
    w->btnNext->click();
    QApplication::processEvents();
    ASSERT_NE(w->ResultDataSet(), nullptr);
    Marcar(w, {9});
    EXPECT_EQ(w->Selection().GetCount(), 1);
    Finalizar(w);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM FacturasVentas WHERE Numero >= 'A000009'")), QStringList()) << incidencias.join(u'|').toStdString();
}

TEST_F(RetrocesoFacturas, OneRefusedInvoiceAmongFiveLeavesAllAsTheyWere)
{
    Exec(QStringLiteral("UPDATE Efectos SET Remesa = 7 WHERE Factura = 'A000010'"));
    const QStringList antes = Todo();
    TqzVE412* w = Asistente();
    ASSERT_NE(w, nullptr);
    Marcar(w, {8, 9, 10, 11, 12});
    const QStringList filas = Finalizar(w);
    EXPECT_FALSE(lista);
    EXPECT_TRUE(filas.isEmpty());
    EXPECT_EQ(Todo(), antes);
    EXPECT_TRUE(incidencias.contains(QStringLiteral("A000010 Factura con Efectos Remesados."))) << incidencias.join(u'|').toStdString();
    EXPECT_TRUE(incidencias.contains(QStringLiteral("Proceso Abortado!"))) << incidencias.join(u'|').toStdString();
}

// One invoice alone: the last of the series is deleted and nothing is
// listed; an earlier one stays "Retrocedida" and is listed.
TEST_F(RetrocesoFacturas, OneInvoiceIsListedUnlessItWasDeleted)
{
    const struct {
        int factura;
        bool lista;
        const char* queda; // Estado of the invoice afterwards, empty: deleted
    } casos[] = {{12, false, ""}, {9, true, "0"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.factura);
        TqzVE412* w = Asistente();
        ASSERT_NE(w, nullptr);
        Marcar(w, {c.factura});
        const QStringList filas = Finalizar(w);
        EXPECT_EQ(lista, c.lista) << incidencias.join(u'|').toStdString();
        EXPECT_EQ(filas, c.lista ? QStringList{Numero(c.factura) + QStringLiteral("|Bar Pepe")} : QStringList());
        EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM FacturasVentas WHERE Numero = '%1'").arg(Numero(c.factura))).value(0),
                  QString::fromLatin1(c.queda));
        w->close();
        FlushDeletes();
    }
}

// "Detalle..." on a row of the wizard and Enter on a row of the list open
// the invoice window on that invoice.
TEST_F(RetrocesoFacturas, TheRowsOpenTheInvoiceWindow)
{
    const auto abierta = [this]() -> QString {
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* f = dynamic_cast<TkxModuleForm*>(sub->widget()); f && f->ClassName() == QStringLiteral("TqzVE402")) {
                const QString numero = f->Link().InputValue.ToString() + u'|' + f->Link().InputKind();
                sub->close();
                return numero;
            }
        return QString();
    };
    TqzVE412* w = Asistente();
    ASSERT_NE(w, nullptr);
    w->ResultDataSet()->Last();
    w->btnDetalle->click();
    QApplication::processEvents();
    EXPECT_EQ(abierta(), QStringLiteral("A000012|PK"));
    FlushDeletes();

    Marcar(w, {9});
    QString desdeLista;
    Finalizar(w, [&](TqzVE412A* l) {
        l->OpenRecord();
        QApplication::processEvents();
        desdeLista = abierta();
    });
    EXPECT_EQ(desdeLista, QStringLiteral("A000009|PK"));
}

} // namespace
