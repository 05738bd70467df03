// What a delivery note's checkout and printing do around the note, through
// its editing component, once per backend: the checkout opens the drawer
// of the user's own desk (only when the desk's drawer is active and names
// its printer), never another desk's; the phytosanitary check that finds
// no such product leaves the lines on the line the user was on.
#include "albaranesLineasDbTest.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxPrinters.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcVisorTPV.h"
#include "sales/salesOptions.h"

#include "framework/data/kxDCForms.h"

using namespace sales;

namespace {

// The printers of the desk's drawers: the raw jobs sent to each.
class TImpresorasCajon : public TkxPrinterSystem {
public:
    QStringList* trabajos = nullptr;
    QStringList PrinterNames() override { return {QStringLiteral("Oficina"), QStringLiteral("Tickets")}; }
    QString DefaultPrinter() override { return QStringLiteral("Oficina"); }
    bool IsPrinting(const QString&) override { return false; }
    void SendRaw(const QString& printer, const QByteArray& bytes, const QString&) override
    {
        *trabajos << printer + u'|' + QString::fromLatin1(bytes.toHex());
    }
};

class CajaAlbaran : public AlbaranesLineasDbTest {
protected:
    void SetUp() override
    {
        AlbaranesLineasDbTest::SetUp();
        savedProductos = products::ProductsOptions();
        savedOpciones = SalesOptions();
        savedRegistro = masters::RegistroEmpresaActiva();
        auto impresoras = std::make_unique<TImpresorasCajon>();
        impresoras->trabajos = &trabajos;
        savedImpresoras = SetPrinterSystem(std::move(impresoras));
        masters::RegistroEmpresaActiva().SerieTPV = 0;
        for (int linea : {10000, 20000, 30000})
            Insert(QStringLiteral("AlbaranesVentasLin"),
                   {{"Numero", "1"}, {"Linea", linea}, {"Producto", "P1"}, {"Descripcion", "P1"}, {"Almacen", "ALM"},
                    {"Unidades", D("1")}, {"Cantidad", D("1")}, {"PrecioVenta", D("100")}, {"Importe", D("100")},
                    {"TipoIVA", "G21"}, {"IVA", D("21")}, {"RE", D("0")}, {"Fitosanitario", 0}});
    }
    void TearDown() override
    {
        SetPrinterSystem(std::move(savedImpresoras));
        products::ProductsOptions() = savedProductos;
        SalesOptions() = savedOpciones;
        masters::RegistroEmpresaActiva() = savedRegistro;
        AlbaranesLineasDbTest::TearDown();
    }
    // The user's point-of-sale desk, as the settings window keeps it.
    void CajaDelUsuario(const QString& caja)
    {
        TdcFormsUser variables(conn.get());
        variables.Select(kClaseOpcionesTPV, CurrentUserNumber());
        variables.WriteString(QStringLiteral("Caja"), caja, false);
    }
    QString Mensaje(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return KxExceptionMessage(e);
        }
        return QString();
    }
    products::TProductsOptions savedProductos;
    TSalesOptions savedOpciones;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    std::unique_ptr<TkxPrinterSystem> savedImpresoras;
    QStringList trabajos;
};

TEST_F(CajaAlbaran, TheCheckoutOpensTheDrawerOfTheUsersDesk)
{
    // The central desk has an active drawer too, on another printer.
    Insert(QStringLiteral("Cajas"), {{"Codigo", "CENTRAL"}, {"Descripcion", "Central"}, {"CuentaCaja", "57000001"},
                                     {"CajonActivo", 1}, {"DispositivoCajon", "Oficina"}});
    Insert(QStringLiteral("Cajas"), {{"Codigo", "MOSTRADOR"}, {"Descripcion", "Mostrador"}, {"CuentaCaja", "57000002"}});
    CajaDelUsuario(QStringLiteral("MOSTRADOR"));
    Componente();
    QStringList cajas;
    // The cash form, cancelled: the sale is not collected.
    comp->FormularioCaja = [&](const QString& titulo, const QList<portfolio::TFormaPagoCaja>&, Money,
                               QList<portfolio::TcxRegistroCajaPago>&) {
        cajas << titulo;
        return false;
    };
    // ESC p 0 100 250: the drawer's pulse.
    const QString pulso = QStringLiteral("1b700064fa");
    const struct {
        int activo;
        const char* dispositivo;
        QStringList trabajos;
    } casos[] = {
        {1, "Tickets", {QStringLiteral("Tickets|") + pulso}},
        {1, " tickets ", {QStringLiteral("Tickets|") + pulso}},
        {1, "", {}},
        {0, "Tickets", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.activo) + "/" + c.dispositivo);
        Exec(QStringLiteral("UPDATE Cajas SET CajonActivo = %1, DispositivoCajon = '%2' WHERE Codigo = 'MOSTRADOR'")
                 .arg(c.activo)
                 .arg(QString::fromLatin1(c.dispositivo)));
        trabajos.clear();
        cajas.clear();
        EXPECT_EQ(Mensaje([&] { comp->PasarPorCaja(); }), QString());
        EXPECT_EQ(trabajos, c.trabajos);
        EXPECT_EQ(cajas, QStringList{QStringLiteral("Caja: MOSTRADOR")});
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM AlbaranesVentasCab WHERE Numero = '1'")), QStringList{QStringLiteral("0")});
}

// With the phytosanitary control on, a note without such products goes out
// with its lines still on the line the user had chosen.
TEST_F(CajaAlbaran, ThePhytosanitaryScanThatFindsNothingLeavesTheUsersLine)
{
    products::ProductsOptions().ControlarProductosFitosanitarios = true;
    Componente();
    QList<int> lineasAlImprimir;
    comp->VentanaImprimirAlbaran = [&](int, int, const QString&, bool) {
        lineasAlImprimir << L("Linea")->AsInteger();
        return false;
    };
    for (int linea : {10000, 20000, 30000}) {
        SCOPED_TRACE(linea);
        ASSERT_TRUE(comp->Lin()->DataSet()->Locate(QStringLiteral("Linea"), Variant(linea)));
        lineasAlImprimir.clear();
        EXPECT_EQ(Mensaje([&] { comp->ImprimirAlbaran(); }), QString());
        EXPECT_EQ(lineasAlImprimir, QList<int>{linea});
    }

    // A phytosanitary line is found, and the header lacks the handler's licence.
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET Fitosanitario = 1 WHERE Numero = '1' AND Linea = 30000"));
    Abrir();
    lineasAlImprimir.clear();
    EXPECT_TRUE(Mensaje([&] { comp->ImprimirAlbaran(); }).contains(QStringLiteral("No puede quedarse sin rellenar.")));
    EXPECT_TRUE(lineasAlImprimir.isEmpty());
}

} // namespace
