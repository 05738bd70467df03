// The grids over one issued sales invoice, "IVA" (VE403), "Comisiones
// Factura" (VE404) and "Efectos" (VE405), on both backends, offscreen,
// over three invoices (F0000001 .. F0000003; F0000002 of customer 2, with
// two bills and a direct-debit mandate on the customer's account "1") and
// rows of F0000002 stored out of their order: a VAT row "E0" after the
// others, the commission of line 2 before that of line 1, a bill due before
// the others written last, and, not to be shown, a bill to pay of the same
// invoice and a bill of the same customer for another invoice. Each grid
// lists its rows in its order whether the invoice is the caller's or its
// own; they follow the invoice window and close with it; a new bill starts
// from the invoice; a cancelled bill is neither changed nor deleted; a
// double click opens the bill and brings the grid back on it. Pictures of
// the three grids are saved under the build folder.
#include "sales/ui/qzVE402.h"
#include "sales/ui/qzVE403.h"
#include "sales/ui/qzVE404.h"
#include "sales/ui/qzVE405.h"
#include "salesWindowsStage.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/dmBancos.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxTestDb.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestMessage.h"
#include "support/ui/kxTestShots.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <ostream>

using namespace sales;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Stands for the bill window of the receivables: tells what it was opened
// on and closes with OK.
class TqzCA601Prueba : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    void mfOnCreate() override
    {
        QTimer::singleShot(0, this, [this] {
            if (AlAbrir) AlAbrir(Link().InputValue);
            SetModalResult(mrOk);
        });
    }
    static inline std::function<void(const Variant&)> AlAbrir;
};

class FacturaDetalles : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db);
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B12345674"));
        TSalesInvoicesOptions o;
        o.Facturas = 3;
        o.Clientes = 2;
        o.DosEfectosCada = 2;
        o.MandatoCada = 1;
        o.NumeroOrden = &OrdenNumeroFactura;
        KxBuildSalesInvoices(*conn, o);
        Exec(QStringLiteral("INSERT INTO FacturasVentasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE) "
                            "VALUES (1, 'F0000002', 'E0', 10, 0, 0, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO FacturasVentasComi (Empresa, Numero, Linea, Vendedor, Base, PorcComision, ImporteComision, "
                            "Pendiente) VALUES (1, 'F0000002', 2, 7, 100, 3, 3, 1)"));
        Exec(QStringLiteral("INSERT INTO FacturasVentasComi (Empresa, Numero, Linea, Vendedor, Base, PorcComision, ImporteComision, "
                            "Pendiente) VALUES (1, 'F0000002', 1, 8, 200, 2, 4, 1)"));
        const auto efecto = [this](int numero, int cartera, const char* factura, const QDate& vto) {
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Documento, Factura, ClienteProveedor, "
                                "Cuenta, Nombre, Situacion, ImportePdte, ImporteInicial, FechaVto) VALUES (1, %1, %2, 0, '%3', '%3', 2, "
                                "'43000002', 'Cliente 0002 S.L.', 0, 7, 7, %4)")
                     .arg(numero)
                     .arg(cartera)
                     .arg(QLatin1String(factura), Fecha(vto)));
        };
        efecto(100, 0, "F0000002", QDate(2026, 3, 25));
        efecto(101, 1, "F0000002", QDate(2026, 3, 26));
        efecto(102, 0, "F0000009", QDate(2026, 3, 27));
    }
    void TearDown() override
    {
        TqzCA601Prueba::AlAbrir = nullptr;
        MastersWindows::TearDown();
    }
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    // The grid window of a class on an invoice: as the invoice window opens
    // it (its invoice component, shared) or with the number only.
    template <class W>
    W* Ventana(const QString& clase, const QString& numero, bool compartida)
    {
        TdcFacturasVentas* factura = nullptr;
        if (compartida) {
            factura = CreateDataComponent<TdcFacturasVentas>(main.get(), conn.get());
            factura->SelectByPK(Variant(numero));
        }
        auto* w = dynamic_cast<W*>(CreateModule(clase, factura));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(numero);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Puts the grid on the bill of that number.
    static bool Ir(TqzVE405* w, int numero) { return w->dcEfectos->DataSet()->Locate(QStringLiteral("Numero"), Variant(numero)); }
    // The bills shown, by number.
    static QStringList Efectos(TqzVE405* w) { return Column(w->dcEfectos->DataSet(), QStringLiteral("Numero")); }
};

// Each grid shows the invoice's rows in its order, with its title and
// columns, whether the invoice is the caller's component (shared) or the
// window's own; an invoice that does not exist leaves it empty, unsaid.
TEST_F(FacturaDetalles, EachGridListsTheInvoicesRowsInItsOrder)
{
    const struct {
        const char* clase;
        const char* titulo;
        QStringList columnas;
        const char* campo;
        QStringList filas;
        const char* imagen;
    } casos[] = {
        {"TqzVE403", "IVA - F0000002 - Cliente 0002", {"Base", "PorcIVA", "CuotaIVA", "PorcRE", "CuotaRE", "Tipo"}, "Tipo",
         {"E0", "G21", "R10", "S4"}, "iva_factura"},
        {"TqzVE404", "Comisiones Factura - F0000002 - Cliente 0002", {"Vendedor", "Base", "PorcComision", "ImporteComision"}, "Linea",
         {"1", "2"}, "comisiones_factura"},
        {"TqzVE405", "Efectos - F0000002 - Cliente 0002 S.L.", {"FechaVto", "TipoEfecto", "ImportePdte", "CALEstado"}, "Numero",
         {"100", "2", "3"}, "efectos_factura"},
    };
    for (const auto& c : casos) {
        for (bool compartida : {true, false}) {
            SCOPED_TRACE(std::string(c.clase) + (compartida ? " shared" : " own"));
            auto* w = Ventana<TqzFacturaVentasGrid>(QString::fromLatin1(c.clase), QStringLiteral("F0000002"), compartida);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.titulo));
            EXPECT_EQ(w->FacturaCompartida(), compartida);
            EXPECT_EQ(w->SharedDataSet(), compartida);
            EXPECT_EQ(GridColumns(w->Grid()), c.columnas);
            EXPECT_EQ(Column(w->GetGridDataSet(), QString::fromLatin1(c.campo)), c.filas);
            if (compartida)
                EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow(),
                    KxScreenshotPath(QString::fromLatin1(c.imagen) + u'_' + Backend() + QStringLiteral(".png"))));
            w->close();
            FlushDeletes();
        }
        asked.clear();
        auto* vacia = Ventana<TqzFacturaVentasGrid>(QString::fromLatin1(c.clase), QStringLiteral("F0000099"), false);
        ASSERT_NE(vacia, nullptr);
        EXPECT_TRUE(vacia->GetGridDataSet()->IsEmpty());
        EXPECT_TRUE(asked.isEmpty());
        vacia->close();
        FlushDeletes();
    }
}

// The VAT grid shows bases, percentages and quotas as their fields' formats
// give them (the company's amounts: at least two decimals, up to four, a
// zero blank; its tax percentages: one decimal at least), with the Spanish
// separators.
TEST_F(FacturaDetalles, TheVATGridShowsItsFieldsFormats)
{
    masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00##;; ");
    masters::RegistroEmpresaActiva().FmtPorcImptos = QStringLiteral("#,##0.0#");
    Exec(QStringLiteral("UPDATE FacturasVentasIVA SET Base = 1234.5, PorcIVA = 21, CuotaIVA = 259.2525, PorcRE = 5.25, CuotaRE = 0 "
                        "WHERE Numero = 'F0000002' AND Tipo = 'G21'"));
    auto* w = Ventana<TqzFacturaVentasGrid>(QStringLiteral("TqzVE403"), QStringLiteral("F0000002"), true);
    ASSERT_NE(w, nullptr);
    TkxDBGrid* grid = w->Grid();
    const QStringList columnas = GridColumns(grid);
    const int fila = static_cast<int>(Column(w->GetGridDataSet(), QStringLiteral("Tipo")).indexOf(QStringLiteral("G21")));
    ASSERT_GE(fila, 0);
    const struct {
        const char* campo;
        const char* texto;
    } casos[] = {{"Base", "1.234,50"}, {"PorcIVA", "21,0"}, {"CuotaIVA", "259,2525"}, {"PorcRE", "5,25"}, {"CuotaRE", ""}};
    for (const auto& c : casos) {
        const int columna = static_cast<int>(columnas.indexOf(QString::fromLatin1(c.campo)));
        ASSERT_GE(columna, 0) << c.campo;
        EXPECT_EQ(grid->model()->index(fila, columna).data().toString().trimmed(), QString::fromLatin1(c.texto)) << c.campo;
    }
    w->close();
    FlushDeletes();
}

// Opened from the invoice window, VAT and commissions follow the invoice
// shown there and close with it; the bills, modal, are of the invoice
// shown too.
TEST_F(FacturaDetalles, TheGridsFollowTheInvoiceWindowAndCloseWithIt)
{
    auto* factura = dynamic_cast<TqzVE402*>(CreateModule(QStringLiteral("TqzVE402")));
    ASSERT_NE(factura, nullptr);
    factura->Link().InputValue = Variant(QStringLiteral("F0000002"));
    factura->ShowModule();
    QApplication::processEvents();
    factura->VerIVA();
    QApplication::processEvents();
    // The user goes back to the invoice window for its next command.
    main->MdiArea()->setActiveSubWindow(factura->SubWindow());
    factura->VerComisiones();
    QApplication::processEvents();
    QPointer<TqzVE403> iva;
    QPointer<TqzVE404> comisiones;
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* v = qobject_cast<TqzVE403*>(w)) iva = v;
        if (auto* v = qobject_cast<TqzVE404*>(w)) comisiones = v;
    }
    ASSERT_FALSE(iva.isNull());
    ASSERT_FALSE(comisiones.isNull());
    EXPECT_EQ(iva->dcFacturas, factura->dcFacturas);
    EXPECT_EQ(Column(iva->GetGridDataSet(), QStringLiteral("Tipo")), (QStringList{"E0", "G21", "R10", "S4"}));
    EXPECT_EQ(Column(comisiones->GetGridDataSet(), QStringLiteral("Linea")), (QStringList{"1", "2"}));
    factura->Navigate(1);
    QApplication::processEvents();
    ASSERT_EQ(factura->Numero(), QStringLiteral("F0000001"));
    EXPECT_EQ(Column(iva->GetGridDataSet(), QStringLiteral("Tipo")), (QStringList{"G21", "R10", "S4"}));
    EXPECT_TRUE(comisiones->GetGridDataSet()->IsEmpty());
    EXPECT_EQ(iva->windowTitle(), QStringLiteral("IVA - F0000001 - Cliente 0001"));

    factura->Navigate(2);
    QStringList efectos;
    bool compartida = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = qobject_cast<TqzVE405*>(w); v && v->isVisible()) {
                efectos = Efectos(v);
                compartida = v->dcFacturas == factura->dcFacturas;
                v->SetModalResult(mrOk);
            }
    });
    factura->VerEfectos();
    QApplication::processEvents();
    EXPECT_EQ(efectos, (QStringList{"100", "2", "3"}));
    EXPECT_TRUE(compartida);

    factura->close();
    FlushDeletes();
    EXPECT_TRUE(iva.isNull());
    EXPECT_TRUE(comisiones.isNull());
}

// A new bill starts from the invoice and the bank account it names, with
// the invoice's date as invoice and due date and no amount; the pending
// amount typed is its initial amount too. An account the invoice names
// that the customer does not have is refused.
TEST_F(FacturaDetalles, ANewBillStartsFromTheInvoice)
{
    Exec(QStringLiteral("UPDATE FacturasVentas SET CtaPago = '1', Moneda = 'USD', Cotizacion = 1.25 WHERE Numero = 'F0000002'"));
    Exec(QStringLiteral("UPDATE ClientesCtaPago SET Swift = 'CAIXESBBXXX', SEPA_TipoMandato = 1, SEPA_Sufijo = '001' WHERE Cliente = 2"));
    auto* w = Ventana<TqzVE405>(QStringLiteral("TqzVE405"), QStringLiteral("F0000002"), true);
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->dcEfectos->DataSet();
    w->AppendGridRecord();
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    QStringList valores;
    for (const char* campo : {"Cartera", "Documento", "Factura", "Situacion", "Serie", "Cuenta", "ClienteProveedor", "Nombre", "Moneda",
                              "Cotizacion", "FormaPago", "ImporteInicial", "ImportePdte", "Conforme", "CCC", "Swift",
                              "SEPA_TipoMandato", "SEPA_ReferenciaMandato", "SEPA_Sufijo"})
        valores << QString::fromLatin1(campo) + u'=' + ds->FieldByName(QString::fromLatin1(campo))->AsString();
    EXPECT_EQ(valores, (QStringList{"Cartera=0", "Documento=F0000002", "Factura=F0000002", "Situacion=0", "Serie=1",
                                    "Cuenta=43000002", "ClienteProveedor=2", "Nombre=Cliente 0002", "Moneda=USD", "Cotizacion=1.25",
                                    "FormaPago=R3060", "ImporteInicial=0", "ImportePdte=0", "Conforme=1",
                                    "CCC=21000418450200051332", "Swift=CAIXESBBXXX", "SEPA_TipoMandato=1",
                                    "SEPA_ReferenciaMandato=MANDATO2", "SEPA_Sufijo=001"}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FechaFra"))->AsDateTime().date(), QDate(2026, 3, 11));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FechaVto"))->AsDateTime().date(), QDate(2026, 3, 11));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SEPA_FechaFirmaMandato"))->AsDateTime().date(), QDate(2026, 3, 1));
    ds->FieldByName(QStringLiteral("ImportePdte"))->SetText(QStringLiteral("12,5"));
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ImportePdte, ImporteInicial FROM Efectos WHERE Numero = 103")), QStringList{"12.5|12.5"});

    Exec(QStringLiteral("UPDATE FacturasVentas SET CtaPago = '9' WHERE Numero = 'F0000002'"));
    w->dcFacturas->Refresh();
    EXPECT_TRUE(KxMessageOf([&] { w->AppendGridRecord(); }).startsWith(QStringLiteral("La clave \"2; 9\" no existe en la tabla")));
}

// A cancelled bill is neither changed nor deleted; the others are.
TEST_F(FacturaDetalles, ACancelledBillIsNeitherChangedNorDeleted)
{
    Exec(QStringLiteral("UPDATE Efectos SET Cancelado = 1 WHERE Numero = 2"));
    auto* w = Ventana<TqzVE405>(QStringLiteral("TqzVE405"), QStringLiteral("F0000002"), true);
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->dcEfectos->DataSet();
    ASSERT_TRUE(Ir(w, 2));
    EXPECT_EQ(KxMessageOf([&] { ds->Edit(); }), QStringLiteral("Efecto Cancelado"));
    EXPECT_EQ(KxMessageOf([&] { ds->Delete(); }), QStringLiteral("Efecto Cancelado"));
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(Efectos(w), (QStringList{"100", "2", "3"}));
    ASSERT_TRUE(Ir(w, 3));
    ds->Edit();
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    ds->Cancel();
    ds->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM Efectos WHERE Factura = 'F0000002' AND Cartera = 0 ORDER BY Numero")),
              (QStringList{"2", "100"}));
}

// A double click opens the bill in the receivables' bill window on its
// key (the factory's message while that window does not exist), then the
// grid is read again and stands on the same bill with its new values.
TEST_F(FacturaDetalles, ADoubleClickOpensTheBillAndComesBackOnIt)
{
    auto* w = Ventana<TqzVE405>(QStringLiteral("TqzVE405"), QStringLiteral("F0000002"), true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Ir(w, 3));
    if (!IsModuleClassRegistered(QStringLiteral("TqzCA601"))) {
        EXPECT_EQ(KxMessageOf([&] { w->GridDblClick(); }), QStringLiteral("No se encontró la Clase TqzCA601"));
        RegisterModuleClass<TqzCA601Prueba>(QStringLiteral("TqzCA601"));
    }
    QString abierto;
    TqzCA601Prueba::AlAbrir = [&](const Variant& clave) {
        abierto = clave.ToString();
        Exec(QStringLiteral("UPDATE Efectos SET ImportePdte = 55 WHERE Numero = 3"));
    };
    ASSERT_TRUE(Ir(w, 3));
    w->GridDblClick();
    QApplication::processEvents();
    EXPECT_EQ(abierto, QStringLiteral("3"));
    TDataSet* ds = w->dcEfectos->DataSet();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Numero"))->AsInteger(), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ImportePdte"))->AsCurrency(), Money::FromInt(55));
}

} // namespace
