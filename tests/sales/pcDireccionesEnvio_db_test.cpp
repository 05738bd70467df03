// The ship-to address search of one customer, once per backend: a text of
// digits finds the codes that begin with it; other words are found in their
// order in any of nine columns; "%", "_" and the apostrophe are plain
// characters of the text; another customer's addresses never come.
#include "sales/pcDireccionesEnvio.h"

#include "framework/data/kxQuery.h"
#include "sales/dmClientes.h"

#include "salesDbTest.h"

using namespace sales;

namespace {

class ShipToSearch : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        Insert(QStringLiteral("Clientes"), {{"Codigo", 1}, {"Nombre", "Uno"}});
        Insert(QStringLiteral("Clientes"), {{"Codigo", 2}, {"Nombre", "Dos"}});
        const auto dir = [this](int cliente, const char* codigo, std::initializer_list<std::pair<const char*, Variant>> mas) {
            QList<std::pair<const char*, Variant>> v{{"Cliente", cliente}, {"Codigo", codigo}};
            for (const auto& m : mas) v << m;
            Insert(QStringLiteral("ClientesDirEnvio"), v);
        };
        dir(1, "12", {{"Nombre", "Central"}});
        dir(1, "120", {{"Nombre", "Tienda"}});
        dir(1, "312", {{"Nombre", "Almacén"}});
        dir(1, "A1", {{"Nombre", "Almacén Norte de Madrid"}});
        dir(1, "B2", {{"Nombre", "Madrid Norte"}});
        dir(1, "C3", {{"Comentario", "entregar por la puerta norte, en MADRID capital"}});
        dir(1, "D4", {{"Direccion2", "Calle Norte 5, Madrid"}});
        dir(1, "E5", {{"Nombre", "Oferta 50%_x' ok"}});
        dir(1, "F6", {{"Nombre", "Oferta 50ABx' ok"}});
        dir(1, "G7", {{"Responsable", "Ana"}, {"Poblacion", "Teruel"}, {"Transportista", "SEUR"},
                      {"HorarioReparto", "mañanas"}, {"Direccion1", "Plaza Mayor"}});
        dir(2, "125", {{"Nombre", "Norte Madrid Zaragoza"}});
        dir(2, "Z9", {{"Poblacion", "Zaragoza"}, {"Nombre", "Oferta 50%_x'"}});
    }

    QStringList Codigos(int cliente, const QString& texto)
    {
        auto dc = Make<TdcClientesDirEnvio>();
        TkxQueryMaker q;
        q.SetConnection(conn.get());
        q.Sources.Add(dc.get());
        q.Columns.Add(QStringLiteral("ClientesDirEnvio"), QStringLiteral("Codigo"));
        q.Order.Add(QStringLiteral("ClientesDirEnvio"), QStringLiteral("Codigo"));
        q.Company = 1;
        FiltrarDireccionesEnvio(q, cliente, texto);
        q.Prepare();
        q.Open();
        QStringList codigos;
        TkxQuery* r = q.GetQuery();
        for (r->First(); !r->Eof(); r->Next()) codigos << r->Fields().at(0)->AsString();
        // The typed text never enters the statement.
        if (texto.contains(u'\'')) EXPECT_FALSE(r->SQLText().contains(texto.trimmed())) << texto.toStdString();
        return codigos;
    }
};

TEST_F(ShipToSearch, CodesWordsAndTheCustomer)
{
    struct TCase {
        int Cliente;
        const char* Texto;
        QStringList Esperados;
    };
    const TCase cases[] = {
        // Digits: codes beginning with them, of this customer only.
        {1, "12", {"12", "120"}},
        {1, " 3 ", {"312"}},
        {2, "12", {"125"}},
        // Words in their order, anything between, any of the columns.
        {1, "norte madrid", {"A1", "C3", "D4"}},
        {1, "madrid norte", {"B2"}},
        {1, "almacén", {"312", "A1"}},
        {1, "ana", {"G7"}},
        {1, "teruel", {"G7"}},
        {1, "seur", {"G7"}},
        {1, "mañanas", {"G7"}},
        {1, "plaza mayor", {"G7"}},
        // "%", "_" and "'" are the characters themselves.
        {1, "50%_x'", {"E5"}},
        {1, "%", {"E5"}},
        {1, "_", {"E5"}},
        {2, "50%_x'", {"Z9"}},
        // Another customer's words find nothing here.
        {1, "zaragoza", {}},
        // No text: every address of the customer.
        {1, "", {"12", "120", "312", "A1", "B2", "C3", "D4", "E5", "F6", "G7"}},
        {3, "", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Codigos(c.Cliente, QString::fromUtf8(c.Texto)).join(u' ').toStdString(), c.Esperados.join(u' ').toStdString())
            << c.Cliente << " " << c.Texto;
}

TEST(ShipToPattern, WordsAndEscapes)
{
    EXPECT_EQ(DireccionesEnvioPatron(QStringLiteral("  norte   madrid ")).toStdString(), "%norte%madrid%");
    EXPECT_EQ(DireccionesEnvioPatron(QStringLiteral("50%_x\\")).toStdString(), "%50\\%\\_x\\\\%");
}

} // namespace
