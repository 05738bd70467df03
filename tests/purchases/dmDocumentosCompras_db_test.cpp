// Purchase quotes and orders on a real database, once per backend: a new
// header's defaults and stamps; navigation that never leaves the kind and
// compares numbers as text; the line checks of units and price; the kind
// of a line; the line amounts (the expected values are the worked examples
// of the purchase documents' rules: 10 x 5 less 10 % and 5 % is 42.75).
#include "purchases/dmDocumentosCompras.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

using DocumentosCompras = ComprasDbTest;

TEST_F(DocumentosCompras, ANewHeaderTakesItsKindAndDefaultsAndEverySaveItsStamps)
{
    auto cab = Make<TdcDocumentosComprasCab>();
    cab->SetTipoDoc(kTipoDocPresupuestoCompra);
    EXPECT_EQ(F(*cab, "Numero")->DisplayLabel(), QString::fromUtf8("Nº Presupuesto"));
    cab->SelectAll();
    cab->Append();
    EXPECT_EQ(F(*cab, "TipoDoc")->AsInteger(), 1);
    EXPECT_EQ(F(*cab, "Serie")->AsInteger(), 1);
    EXPECT_EQ(F(*cab, "Fecha")->AsDateTime(), QDateTime(QDate(2026, 4, 8), QTime(0, 0)));
    EXPECT_EQ(F(*cab, "FechaEntrega")->AsDateTime(), QDateTime(QDate(2026, 4, 8), QTime(0, 0)));
    EXPECT_EQ(F(*cab, "Conforme")->AsInteger(), 1);
    EXPECT_EQ(F(*cab, "Cotizacion")->AsFloat(), 1.0);
    EXPECT_EQ(F(*cab, "MonedaDecimales")->AsInteger(), 2);
    F(*cab, "Numero")->SetAsString(QStringLiteral("Q1"));
    F(*cab, "ComProveedor")->SetAsInteger(101);
    F(*cab, "FrarProveedor")->SetAsInteger(101);
    // The centre, payment method, business group and warehouse are
    // required: without any one of them the header is refused.
    Listas();
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles del Norte')");
    const std::pair<const char*, const char*> requeridos[] = {
        {"Centro", "CEN"}, {"FormaPago", "CONT"}, {"GrupoContable", "NAC"}, {"Almacen", "A1"}};
    for (const auto& [campo, valor] : requeridos) F(*cab, campo)->SetAsString(QString::fromLatin1(valor));
    for (const auto& [campo, valor] : requeridos) {
        F(*cab, campo)->Clear();
        QString error;
        try {
            cab->Post();
        } catch (const EkxBase& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QStringLiteral("El campo %1 debe tener un valor.").arg(F(*cab, campo)->DisplayLabel())) << campo;
        F(*cab, campo)->SetAsString(QString::fromLatin1(valor));
    }
    cab->Post();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT TipoDoc, Numero, Operador FROM DocumentosComprasCab")), QStringList{"1|Q1|7"});
}

// Numbers compare as text (A10 before A9) and the kind never changes.
TEST_F(DocumentosCompras, NavigationStaysWithinTheKind)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero) VALUES "
                                       "(1, 1, 'A10'), (1, 1, 'A9'), (1, 2, 'B1'), (2, 1, 'Z1')"));
    auto cab = Make<TdcDocumentosComprasCab>();
    cab->SetTipoDoc(kTipoDocPresupuestoCompra);
    ASSERT_TRUE(cab->Navigate(0));
    EXPECT_EQ(F(*cab, "Numero")->AsString(), QStringLiteral("A10"));
    ASSERT_TRUE(cab->Navigate(2));
    EXPECT_EQ(F(*cab, "Numero")->AsString(), QStringLiteral("A9"));
    EXPECT_FALSE(cab->Navigate(2));
    EXPECT_EQ(F(*cab, "Numero")->AsString(), QStringLiteral("A9"));
    ASSERT_TRUE(cab->Navigate(3));
    EXPECT_EQ(F(*cab, "Numero")->AsString(), QStringLiteral("A9"));
}

// A line's units agree with its quantity (a unit of 12: 2 are 24), and
// those of the next receipt with its received quantity; its
// price is not negative; the kind of a line.
TEST_F(DocumentosCompras, TheLineChecksAndKinds)
{
    struct Caso {
        const char* nombre;
        const char* unidadMedida;
        const char *factor, *cantidad, *unidades, *precio;
        double porEnvase;
        const char* producto;
        const char* descripcion;
        QString error; // empty: accepted
        int tipoLinea;
        // The quantity and units the next receipt takes.
        const char *cantRecibida = "0", *unidadesRecibidas = "0";
    } casos[] = {
        {"a unit of 12, 2 of them are 24", "CAJA", "12", "2", "24", "1", 1, "P1", "Folio", QString(), 0},
        {"a unit of 12, 2 of them are not 20", "CAJA", "12", "2", "20", "1", 1, "P1", "Folio", QStringLiteral("Unidades: Valor Incorrecto"), 0},
        {"a unit without factor nor package takes any units", "CAJA", "0", "2", "7", "1", 0, "P1", "Folio", QString(), 0},
        {"units without quantity", "", "0", "0", "3", "1", 1, "P1", "Folio", QStringLiteral("Unidades: Valor Incorrecto"), 0},
        {"a negative price", "", "0", "1", "1", "-1", 1, "P1", "Folio", QStringLiteral("Precio: No puede ser Negativo"), 0},
        {"a text line", "", "0", "0", "0", "0", 1, "", "Nota", QString(), 1},
        {"an empty line", "", "0", "0", "0", "0", 1, "", "", QString(), 3},
        {"a quantity without product", "", "0", "2", "2", "0", 1, "", "Portes", QString(), 2},
        {"2 of 12 received are 24", "CAJA", "12", "2", "24", "1", 1, "P1", "Folio", QString(), 0, "2", "24"},
        {"2 of 12 received are not 20", "CAJA", "12", "2", "24", "1", 1, "P1", "Folio",
         QStringLiteral("Unidades Recibidas: Valor Incorrecto"), 0, "2", "20"},
        {"received units without quantity", "", "0", "1", "1", "1", 1, "P1", "Folio",
         QStringLiteral("Unidades Recibidas: Valor Incorrecto"), 0, "0", "1"},
    };
    Productos({"P1"});
    Exec("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero) VALUES (1, 2, 'B1')");
    auto lin = Make<TdcDocumentosComprasLin>();
    int linea = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        lin->SelectAll();
        lin->Append();
        F(*lin, "TipoDoc")->SetAsInteger(2);
        F(*lin, "Numero")->SetAsString(QStringLiteral("B1"));
        F(*lin, "Linea")->SetAsInteger(linea += 10000);
        F(*lin, "Producto")->SetAsString(QString::fromLatin1(c.producto));
        F(*lin, "Descripcion")->SetAsString(QString::fromLatin1(c.descripcion));
        F(*lin, "UnidadMedida")->SetAsString(QString::fromLatin1(c.unidadMedida));
        F(*lin, "CantPorUnidadMedida")->SetAsCurrency(M(c.factor));
        F(*lin, "CantPorEnvase")->SetAsFloat(c.porEnvase);
        F(*lin, "Cantidad")->SetAsCurrency(M(c.cantidad));
        F(*lin, "Unidades")->SetAsCurrency(M(c.unidades));
        F(*lin, "PrecioCompra")->SetAsCurrency(M(c.precio));
        F(*lin, "CantRecibida")->SetAsCurrency(M(c.cantRecibida));
        F(*lin, "UnidadesRecibidas")->SetAsCurrency(M(c.unidadesRecibidas));
        EXPECT_EQ(lin->GetTipoLinea(), c.tipoLinea);
        QString error;
        try {
            lin->Post();
        } catch (const EkxBase& e) {
            error = e.Message();
            lin->Cancel();
        }
        if (c.error.isEmpty()) EXPECT_EQ(error, QString());
        else EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
    }
}

// The amounts of a line from its quantity to invoice, price, discounts and
// levy, at the header's decimals and rate.
TEST_F(DocumentosCompras, TheLineAmounts)
{
    struct Caso {
        const char* nombre;
        const char *cantAFacturar, *cantidad, *precio, *dto1, *dto2, *ipv;
        double cotizacion;
        const char *importe, *importeDtos, *importeDL, *precioNetoDL;
        // Priced by yield: its percentage and the gross weight.
        const char* rendimiento = "0";
        double pesoBruto = 0;
    } casos[] = {
        {"10 x 5 less 10 % and 5 %", "10", "10", "5", "10", "5", "0", 1, "42.75", "7.25", "42.75", "4.275"},
        {"a rate of 0 counts as 1, no rounding to 2", "10", "10", "5", "10", "5", "0", 0, "42.75", "7.25", "42.75", "4.275"},
        {"a rate of 2, the amount in the company's currency to 2", "3", "3", "1.115", "0", "0", "0", 2, "3.35", "0", "6.7", "2.2333"},
        {"no price but a levy", "4", "4", "0", "0", "0", "0.125", 1, "0.5", "0", "0.5", "0.125"},
        // 50 % of 5 a 10 kg gross weight, 10 of them: 250, less 10 % and 5 %.
        {"by yield", "10", "10", "5", "10", "5", "0", 1, "213.75", "7.25", "213.75", "21.375", "50", 10},
        {"by yield, no gross but a levy", "0", "4", "5", "0", "0", "0.125", 1, "0", "0", "0", "0", "50", 10},
    };
    auto cab = Make<TdcDocumentosComprasCab>();
    cab->SetTipoDoc(kTipoDocPedidoCompra);
    cab->SelectAll();
    cab->Append();
    auto lin = Make<TdcDocumentosComprasLin>();
    lin->SelectAll();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        F(*cab, "Cotizacion")->SetAsFloat(c.cotizacion);
        lin->Append();
        F(*lin, "CantAFacturar")->SetAsCurrency(M(c.cantAFacturar));
        F(*lin, "Cantidad")->SetAsCurrency(M(c.cantidad));
        F(*lin, "Unidades")->SetAsCurrency(M(c.cantidad));
        F(*lin, "PrecioCompra")->SetAsCurrency(M(c.precio));
        F(*lin, "DtoLinea1")->SetAsCurrency(M(c.dto1));
        F(*lin, "DtoLinea2")->SetAsCurrency(M(c.dto2));
        F(*lin, "IPV")->SetAsCurrency(M(c.ipv));
        F(*lin, "PorcRendimientoFS")->SetAsCurrency(M(c.rendimiento));
        F(*lin, "PesoBruto")->SetAsFloat(c.pesoBruto);
        lin->CalcularImportes(cab.get());
        EXPECT_EQ(F(*lin, "Importe")->AsCurrency(), M(c.importe));
        EXPECT_EQ(F(*lin, "ImporteDtos")->AsCurrency(), M(c.importeDtos));
        EXPECT_EQ(F(*lin, "ImporteDL")->AsCurrency(), M(c.importeDL));
        EXPECT_EQ(F(*lin, "PrecioNetoDL")->AsCurrency(), M(c.precioNetoDL));
        lin->Cancel();
    }
}

} // namespace
