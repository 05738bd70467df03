// The fiscal data of a cash customer's invoice, once per backend. Customer 1
// is the point of sale's cash customer. The invoices are made by the
// invoicing itself, each with one bill (payment method "R1"), named as its
// notes ("Contado"): A000011 of the notes A1 and A2, posted at once (its entry
// and VAT-book invoice), and A000012 of the note A3, not posted. The
// component and the invoice component (the window's) work on the test's
// connection; the rows are read back from the tables.
#include "sales/pcDatosFiscalesFactura.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtilsCompany.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesOptions.h"
#include "support/kxTestQuestions.h"

#include "datosFiscalesComprador.h"
#include "salesInvoicingFixture.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace sales;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class DatosFiscales : public SalesInvoicingFixture {
protected:
    void SetUp() override
    {
        SalesInvoicingFixture::SetUp();
        Contabilidad();
        masters::RegistroEmpresaActiva().TPVClienteContado = 1;
        FormaPago("R1");

        for (const char* nota : {"A1", "A2", "A3"}) {
            Albaran(nota, 1, {{"FormaPago", "R1"}, {"VenNombre", "Contado"}, {"VenDirec1", "-"}, {"VenPais", "ES"}, {"NIF", ""}, {"TipoNIF", 0}});
            Linea(nota, 10000, "100", "G21", false, {{"GrupoContable", "MER"}});
        }
        SalesOptions().AutoContabilizarFacturasVentas = true;
        EXPECT_TRUE(Facturar({{QStringLiteral("A1"), QStringLiteral("A2")}}, QDate(2026, 3, 10),
                             [](TpuFacturar& p) { p.AutoContabilizar = true; }))
            << Texto(incidencias);
        EXPECT_TRUE(Facturar({{QStringLiteral("A3")}})) << Texto(incidencias);
        // The bank data of the bills, which the fiscal data leave alone.
        Exec(QStringLiteral("UPDATE Efectos SET CCC = '21000418450200051332'"));
    }
    void TearDown() override
    {
        datos.reset();
        factura.reset();
        SetMainConnection(nullptr);
        SalesInvoicingFixture::TearDown();
    }

    // The invoice in the window's component.
    TdcFacturasVentas& Factura(const char* numero)
    {
        if (!factura) factura = Make<TdcFacturasVentas>();
        factura->SelectByPKOrRaise(Variant(QString::fromLatin1(numero)));
        return *factura;
    }
    TpcDatosFiscalesFactura& Datos()
    {
        if (!datos) datos = std::make_unique<TpcDatosFiscalesFactura>(&owner, conn.get());
        return *datos;
    }
    // The message Comprobar stops with, "false" or "true".
    QString Comprobar(const char* numero)
    {
        try {
            return Datos().Comprobar(Factura(numero)) ? QStringLiteral("true") : QStringLiteral("false");
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }
    QString Cuenta(const QString& sql) { return Rows(sql).join(u','); }
    QStringList FacturaFila(const char* numero)
    {
        return Rows(QStringLiteral("SELECT Nombre, NombreFiscal, Direc1, Direc2, CPostal, ClienteEstado, Poblacion, Pais, TipoNIF, NIF "
                                   "FROM FacturasVentas WHERE Numero = '%1'")
                        .arg(QString::fromLatin1(numero)));
    }
    QStringList Libro() { return Rows(QStringLiteral("SELECT Documento, Nombre, Pais, NIF, TipoNIF FROM ZEVFacturasCab ORDER BY Documento")); }
    QStringList Efectos() { return Rows(QStringLiteral("SELECT Factura, Nombre, CCC FROM Efectos ORDER BY Factura, Numero")); }
    QStringList Notas()
    {
        return Rows(QStringLiteral("SELECT Numero, VenNombre, VenDirec1, VenDirec2, VenCPostal, VenEstado, VenPoblacion, VenPais, TipoNIF, "
                                   "NIF FROM AlbaranesVentasCab ORDER BY Numero"));
    }
    // Every row the save may touch.
    QStringList Todo()
    {
        return FacturaFila("A000011") + FacturaFila("A000012") + Libro() + Efectos() + Notas() +
               Rows(QStringLiteral("SELECT FechaActualizado FROM FacturasVentas ORDER BY Numero"));
    }

    std::unique_ptr<TdcFacturasVentas> factura;
    std::unique_ptr<TpcDatosFiscalesFactura> datos;
};

TEST_F(DatosFiscales, OnlyTheCashCustomersIssuedInvoicesGetTheDialog)
{
    ASSERT_EQ(Cuenta(QStringLiteral("SELECT Estado FROM FacturasVentas WHERE Numero = 'A000011'")), QStringLiteral("3"));
    ASSERT_NE(Cuenta(QStringLiteral("SELECT AsientoNumero FROM FacturasVentas WHERE Numero = 'A000011'")), QStringLiteral("0"));
    struct Caso {
        const char* factura;
        int estado;
        int cliente;
        const char* resultado;
    };
    const char* const otro = "Solo es posible intoducir los datos fiscales para los clientes de Contado (con el código: 1)";
    const Caso casos[] = {
        {"A000011", 3, 1, "true"}, {"A000012", 1, 1, "true"}, {"A000012", 2, 1, "true"}, {"A000012", 3, 1, "true"},
        // Reversed or in history: nothing said, whatever the customer.
        {"A000012", 0, 2, "false"}, {"A000012", 4, 2, "false"},
        {"A000012", 1, 2, otro}, {"A000011", 3, 2, otro},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.factura) + " " + std::to_string(c.estado) + " " + std::to_string(c.cliente));
        Exec(QStringLiteral("UPDATE FacturasVentas SET Estado = %1, Cliente = %2 WHERE Numero = '%3'")
                 .arg(c.estado)
                 .arg(c.cliente)
                 .arg(QString::fromLatin1(c.factura)));
        EXPECT_EQ(Comprobar(c.factura), QString::fromUtf8(c.resultado));
    }
    // The entry's own refusal: its VAT-book invoice went to the SII.
    Exec(QStringLiteral("UPDATE FacturasVentas SET Cliente = 1"));
    Exec(QStringLiteral("UPDATE ZEVFacturasCab SET SII_CSV = 'CSV1'"));
    EXPECT_EQ(Comprobar("A000011"), QStringLiteral("No es posible continuar porque la factura A000011 ya esta presentada al Sistema SII"));
    EXPECT_EQ(Comprobar("A000012"), QStringLiteral("true"));
}

// Saving the buyer's data on the posted invoice carries it into the
// VAT-book invoice, the bill and both notes; the invoice's window flag is
// up only around the invoice's own write; the next run prefills from the
// name saved.
TEST_F(DatosFiscales, TheDataGoToTheInvoiceItsEntryItsBillsAndItsNotes)
{
    TdcFacturasVentas& f = Factura("A000011");
    TDatosFiscalesFactura antes = DatosFiscalesDe(f);
    EXPECT_EQ(antes.NombreFiscal, QStringLiteral("Contado"));
    EXPECT_EQ(antes.NIF, QString());
    const QStringList libroAntes = Libro();
    ASSERT_EQ(libroAntes.size(), 1);

    // Typed as "b-1234567.4": no question, stored normalised.
    TDatosFiscalesFactura tecleados = DatosFiscalesComprador();
    tecleados.NIF = QStringLiteral("b-1234567.4");
    {
        TkxScriptedQuestions preguntas;
        ValidarDatosFiscales(tecleados);
        EXPECT_TRUE(preguntas.Asked.isEmpty());
    }
    QStringList avisos;
    Datos().Guardar(f, tecleados, [&](bool on) { avisos << QStringLiteral("%1:%2").arg(on).arg(int(f.GetState())); });
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("1:%1").arg(int(TDataSetState::Browse)),
                                   QStringLiteral("0:%1").arg(int(TDataSetState::Browse))}));

    EXPECT_EQ(FacturaFila("A000011"),
              QStringList{QStringLiteral("Ferretería Ruiz SL||Calle Mayor 3|Bajo|46001|Valencia|Valencia|ES|1|B12345674")});
    EXPECT_EQ(Libro(), QStringList{QStringLiteral("A000011|Ferretería Ruiz SL|ES|B12345674|1")});
    EXPECT_EQ(Efectos(), (QStringList{QStringLiteral("A000011|Ferretería Ruiz SL|21000418450200051332"),
                                      QStringLiteral("A000012|Contado|21000418450200051332")}));
    const QString nota = QStringLiteral("|Ferretería Ruiz SL|Calle Mayor 3|Bajo|46001|Valencia|Valencia|ES|1|B12345674");
    EXPECT_EQ(Notas(), (QStringList{QStringLiteral("A1") + nota, QStringLiteral("A2") + nota,
                                    QStringLiteral("A3|Contado|-|<null>|<null>|<null>|<null>|ES|0|")}));

    // NombreFiscal filled by hand elsewhere goes first; emptied by the save.
    EXPECT_EQ(DatosFiscalesDe(Factura("A000011")).NombreFiscal, QStringLiteral("Ferretería Ruiz SL"));
    Exec(QStringLiteral("UPDATE FacturasVentas SET NombreFiscal = 'Ruiz' WHERE Numero = 'A000011'"));
    EXPECT_EQ(DatosFiscalesDe(Factura("A000011")).NombreFiscal, QStringLiteral("Ruiz"));
}

TEST_F(DatosFiscales, AnInvoiceWithoutEntryUpdatesItselfItsBillsAndItsNotesOnly)
{
    const QStringList libro = Libro();
    Datos().Guardar(Factura("A000012"), DatosFiscalesComprador());
    EXPECT_EQ(FacturaFila("A000012"),
              QStringList{QStringLiteral("Ferretería Ruiz SL||Calle Mayor 3|Bajo|46001|Valencia|Valencia|ES|1|B12345674")});
    EXPECT_EQ(Libro(), libro);
    EXPECT_EQ(Efectos(), (QStringList{QStringLiteral("A000011|Contado|21000418450200051332"),
                                      QStringLiteral("A000012|Ferretería Ruiz SL|21000418450200051332")}));
    EXPECT_EQ(Notas().value(2), QStringLiteral("A3|Ferretería Ruiz SL|Calle Mayor 3|Bajo|46001|Valencia|Valencia|ES|1|B12345674"));
    EXPECT_EQ(Notas().value(0).section(u'|', 1, 1), QStringLiteral("Contado"));
}

// A failure after the invoice, its entry, its bill and its first note were
// written (the second note deleted meanwhile), or at the entry's update
// (its invoice sent to the SII after the check): everything stays as it
// was, the window's component shows the invoice as stored and its flag is
// down.
TEST_F(DatosFiscales, AFailureLeavesEverythingAsItWas)
{
    const struct {
        const char* preparar;
        const char* mensaje;
    } casos[] = {
        {"DELETE FROM AlbaranesVentasCab WHERE Numero = 'A2'", "La clave \"A2\" no existe en la tabla \"Albaranes Ventas Cabeceras\"."},
        {"UPDATE ZEVFacturasCab SET SII_CSV = 'CSV1'", "No es posible continuar porque la factura A000011 ya esta presentada al Sistema SII"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.preparar);
        TdcFacturasVentas& f = Factura("A000011");
        ASSERT_EQ(Comprobar("A000011"), QStringLiteral("true"));
        Exec(QString::fromLatin1(c.preparar));
        const QStringList antes = Todo();
        bool flag = false;
        try {
            Datos().Guardar(f, DatosFiscalesComprador(), [&](bool on) { flag = on; });
            ADD_FAILURE() << "saved";
        } catch (const EkxBase& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensaje));
        }
        EXPECT_FALSE(flag);
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_EQ(Todo(), antes);
        EXPECT_EQ(f.GetState(), TDataSetState::Browse);
        EXPECT_EQ(f.FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Contado"));
        EXPECT_EQ(f.FieldByName(QStringLiteral("NIF"))->AsString(), QString());
        Exec(QStringLiteral("UPDATE ZEVFacturasCab SET SII_CSV = NULL"));
    }
}

} // namespace
