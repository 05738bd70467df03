// The banks and the bill finder as a user works them, through the menus,
// keys and clicks only, on a new database whose first company the program
// made: "Cartera > Bancos > Entrar" opens "Banco"; F6 starts a bank whose
// code 3 proposes its three ledger accounts (57200003, 43110003, 52080003);
// the Spanish account code typed in "IBAN" becomes its IBAN with the BIC of
// its bank; Ctrl+G saves it. "Cartera > Cobros > Buscar" opens "Buscar
// Efectos a Cobrar": a word finds the bills to collect of that name (not
// the bills to pay), "100,50" the bill of that amount, and Enter opens it
// in "Efecto a Cobrar". The pictures of both windows are checked and saved.
// The bank card's shipped design is the data file data/designs/CA003.xml
// (KX_WRITE_DESIGNS=1 writes it there). The web address the card opens is
// only an http or https one.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxModulesXML.h"
#include "support/ui/kxTestShots.h"
#include "masters/ui/qzGN039B.h"
#include "treasury/ui/qzCA003.h"
#include "treasury/ui/qzCA003M.h"
#include "treasury/ui/qzCA400Base.h"
#include "treasury/ui/qzCA401.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class BanksMenu : public KxDatedMenuWalk {
protected:
    BanksMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // Bank 1234's BIC, and three bills: two to collect, one to pay.
    void Datos()
    {
        Exec(QStringLiteral("DELETE FROM BancosBIC WHERE CodigoEntidadEs = '1234' OR CodigoBIC = 'PRUEESMMXXX'"));
        Exec(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs, Nombre) VALUES ('PRUEESMMXXX', '1234', 'BANCO DE PRUEBA')"));
        const auto efecto = [this](int numero, int cartera, const char* cuenta, const char* nombre, const char* documento,
                                   const char* importe) {
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Nombre, Documento, NumeroVto, ImporteInicial, "
                                "ImportePdte, FechaFra, FechaVto, Estado, Cancelado) VALUES (%1, %2, %3, '%4', '%5', '%6', 1, %7, %7, "
                                "%8, %9, 0, 0)")
                     .arg(e)
                     .arg(numero)
                     .arg(cartera)
                     .arg(QString::fromLatin1(cuenta), QString::fromLatin1(nombre), QString::fromLatin1(documento),
                          QString::fromLatin1(importe), Fecha(QDate(2026, 3, 1)), Fecha(QDate(2026, 3, 31))));
        };
        efecto(1, 0, "43000001", "GARCIA LOPEZ", "F-1", "20");
        efecto(2, 0, "43000002", "BAR PEPE", "F-2", "100.5");
        efecto(3, 1, "40000001", "GARCIA PROVEEDOR", "P-3", "100.5");
    }
    // The finder's search box emptied and the text typed; waits for the
    // grid to show the rows expected.
    static QStringList Buscar(QWidget* w, const QString& texto, const QStringList& esperadas)
    {
        Tecla(Qt::Key_End);
        Tecla(Qt::Key_Home, Qt::ShiftModifier);
        Teclear(texto);
        TkxBaseDBGrid* g = nullptr;
        const QStringList titulos{QStringLiteral("Documento"), QStringLiteral("Nombre"), QStringLiteral("ImportePdte")};
        Esperar([&] { return (g = Rejilla(w)) && KxFilasRejilla(g, titulos) == esperadas; });
        return KxFilasRejilla(g, titulos);
    }
};

TEST_F(BanksMenu, ABankIsCreatedAndABillFoundThroughTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    // 1. "Cartera > Bancos > Entrar"; F6; code 3 proposes the accounts; the
    // name and the account code typed; Ctrl+G.
    auto* w = dynamic_cast<treasury::TqzCA003*>(Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Bancos"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Banco"));
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Codigo"), QStringLiteral("3"));
    EXPECT_EQ(Muestra(w, QStringLiteral("CuentaContable")), QStringLiteral("57200003"));
    EXPECT_EQ(Muestra(w, QStringLiteral("CuentaEfecDescontados")), QStringLiteral("43110003"));
    EXPECT_EQ(Muestra(w, QStringLiteral("CuentaDeudasPorEfectos")), QStringLiteral("52080003"));
    Escribir(w, QStringLiteral("Nombre"), QStringLiteral("BANCO TRES"));
    Escribir(w, QStringLiteral("CCC"), QStringLiteral("12345678061234567890"));
    EXPECT_EQ(Muestra(w, QStringLiteral("CCC")).remove(u' '), QStringLiteral("ES6812345678061234567890"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Swift")), QStringLiteral("PRUEESMMXXX"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, CuentaContable, CuentaEfecDescontados, CuentaDeudasPorEfectos, CCC, Swift, Estatus "
                                  "FROM Bancos WHERE Empresa = %1 AND Codigo = '3'")
                       .arg(e)),
              QStringList{QStringLiteral("BANCO TRES|57200003|43110003|52080003|ES6812345678061234567890|PRUEESMMXXX|0")})
        << J(messages);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ca003_walk_banco.png")),
                      {QStringLiteral("BANCO TRES"), QStringLiteral("57200003"), QStringLiteral("43110003"), QStringLiteral("52080003"),
                       QStringLiteral("PRUEESMMXXX")});
    CerrarVentana(form.get(), w);

    // 2. "Cartera > Cobros > Buscar": a word, then an amount; Enter opens
    // the bill found.
    auto* b = dynamic_cast<treasury::TqzCA602*>(Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Cobros"), QStringLiteral("Buscar")));
    ASSERT_NE(b, nullptr) << J(messages);
    EXPECT_EQ(b->Title(), QStringLiteral("Buscar Efectos a Cobrar"));
    Esperar([b] { return DelanteConTeclado(b); });
    EXPECT_EQ(Buscar(b, QStringLiteral("garcia"), {QStringLiteral("F-1|GARCIA LOPEZ|20,00")}), QStringList{QStringLiteral("F-1|GARCIA LOPEZ|20,00")})
        << J(messages);
    const QStringList porImporte = Buscar(b, QStringLiteral("100,50"), {QStringLiteral("F-2|BAR PEPE|100,50")});
    EXPECT_EQ(porImporte, QStringList{QStringLiteral("F-2|BAR PEPE|100,50")}) << J(messages);
    KxSaveCheckedShot(b, KxTestFilePath(QStringLiteral("ca602_walk_buscar.png")),
                      {QStringLiteral("100,50"), QStringLiteral("BAR PEPE"), QStringLiteral("F-2"), QStringLiteral("43000002")});
    Tecla(Qt::Key_Return);
    QWidget* efecto = nullptr;
    Esperar([&] { return (efecto = Activa(form.get())) && dynamic_cast<treasury::TqzCA601*>(efecto); });
    ASSERT_NE(dynamic_cast<treasury::TqzCA601*>(efecto), nullptr) << J(messages);
    EXPECT_EQ(Muestra(efecto, QStringLiteral("Numero")), QStringLiteral("2"));
    EXPECT_EQ(Muestra(efecto, QStringLiteral("Nombre")), QStringLiteral("BAR PEPE"));
}

// The bank card's checks as a user meets them, through the menus, keys and
// clicks only: a wrong tax identifier asks "Valor Incorrecto" and a right
// one (B12345674, its control worked out by hand) asks nothing; a postcode
// of one town fills town, province and country, one of two towns (of two
// countries) opens the postcode finder, whose second row (a click, F4)
// fills town and province, the country already given staying; "Movimientos
// Banco" lists the bank's statement movements (not another bank's); a
// ledger account typed that is no sub-account asks "Valor Incorrecto", and
// with it kept "Extracto" and "Movimientos Banco" say "La cuenta contable no
// es correcta" and open nothing.
TEST_F(BanksMenu, TheBankCardChecksItsIdentifierPostcodeAndAccount)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Exec(QStringLiteral("DELETE FROM CodigosPostales WHERE Codigo IN ('28997', '28998')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('ES', '28997', 'Villauna', 'Madrid'), "
                        "('ES', '28998', 'Villados Norte', 'Madrid'), ('PT', '28998', 'Villados Sur', 'Lisboa')"));
    for (const auto& [banco, dia, importe] : {std::tuple{"7", 3, "100"}, std::tuple{"7", 5, "30"}, std::tuple{"8", 4, "55"}})
        Exec(QStringLiteral("INSERT INTO BancosMovimientos (Empresa, Banco, FechaOperacion, SignoOperacion, ImporteOperacion, "
                            "ConceptoComun) VALUES (%1, '%2', %3, 'D', %4, 'MOV %2-%5')")
                 .arg(e)
                 .arg(QString::fromLatin1(banco), Fecha(QDate(2026, 3, dia)), QString::fromLatin1(importe))
                 .arg(dia));
    messages.clear();

    auto* w = dynamic_cast<treasury::TqzCA003*>(Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Bancos"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Codigo"), QStringLiteral("7"));
    Escribir(w, QStringLiteral("Nombre"), QStringLiteral("BANCO SIETE"));
    Escribir(w, QStringLiteral("NIF"), QStringLiteral("B12345670"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("NIF: Valor Incorrecto")});
    Escribir(w, QStringLiteral("NIF"), QStringLiteral("B-1234567-4"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("NIF: Valor Incorrecto")});
    EXPECT_EQ(Muestra(w, QStringLiteral("NIF")), QStringLiteral("B12345674"));

    Escribir(w, QStringLiteral("CPostal"), QStringLiteral("28997"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Poblacion")), QStringLiteral("Villauna"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), QStringLiteral("Madrid"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Pais")), QStringLiteral("ES"));
    QStringList ofrecidas;
    KxWhenShown<masters::TqzGN039B>(form.get(), [&](masters::TqzGN039B* f) {
        EXPECT_TRUE(Esperar([f] { return DelanteConTeclado(f); }, 10000));
        QTableWidget* g = f->Grid();
        for (int r = 0; r < g->rowCount(); ++r) ofrecidas << g->item(r, 1)->text();
        if (g->rowCount() < 2) {
            Tecla(Qt::Key_Escape);
            return;
        }
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualItemRect(g->item(1, 0)).center());
        Tecla(Qt::Key_F4);
    });
    Escribir(w, QStringLiteral("CPostal"), QStringLiteral("28998"));
    QTest::qWait(100);
    EXPECT_EQ(ofrecidas.size(), 2) << J(ofrecidas);
    EXPECT_EQ(Muestra(w, QStringLiteral("Poblacion")), ofrecidas.value(1)) << J(ofrecidas);
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), ofrecidas.value(1) == QStringLiteral("Villados Sur") ? QStringLiteral("Lisboa")
                                                                                                          : QStringLiteral("Madrid"));
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Rows(QStringLiteral("SELECT NIF, CPostal, Poblacion, Pais, CuentaContable FROM Bancos WHERE Empresa = %1 AND Codigo = '7'").arg(e)),
              QStringList{QStringLiteral("B12345674|28998|%1|ES|57200007").arg(ofrecidas.value(1))})
        << J(messages);

    // The bank's movements, by date.
    MenuVentana(w, QStringLiteral("Movimientos Banco"));
    QWidget* lista = nullptr;
    Esperar([&] { return (lista = Activa(form.get())) && dynamic_cast<treasury::TqzCA003M*>(lista); });
    ASSERT_NE(dynamic_cast<treasury::TqzCA003M*>(lista), nullptr) << J(messages);
    TkxBaseDBGrid* g = nullptr;
    Esperar([&] { return (g = Rejilla(lista)) != nullptr; });
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(KxFilasRejilla(g, {QStringLiteral("Concepto Común"), QStringLiteral("Importe")}), (QStringList{QStringLiteral("MOV 7-3|100,00"), QStringLiteral("MOV 7-5|30,00")}));
    KxSaveShot(lista, "ca003m_walk_movimientos.png");
    CerrarVentana(form.get(), lista);

    // A ledger account typed that is no sub-account: "Valor Incorrecto",
    // kept as the user answers; saved.
    ActivarVentana(form.get(), w);
    messages.clear();
    Escribir(w, QStringLiteral("CuentaContable"), QStringLiteral("5720"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cuenta Contable: Valor Incorrecto")});
    Tecla(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Rows(QStringLiteral("SELECT CuentaContable FROM Bancos WHERE Empresa = %1 AND Codigo = '7'").arg(e)),
              QStringList{QStringLiteral("5720")})
        << J(messages);
    for (const char* accion : {"Extracto", "Movimientos Banco"}) {
        SCOPED_TRACE(accion);
        messages.clear();
        const int ventanas = form->MdiArea()->subWindowList().size();
        MenuVentana(w, QString::fromLatin1(accion));
        QTest::qWait(100);
        EXPECT_EQ(messages, QStringList{QStringLiteral("La cuenta contable no es correcta")});
        EXPECT_EQ(form->MdiArea()->subWindowList().size(), ventanas);
    }
    CerrarVentana(form.get(), w);
}

// The bank card's design as the program ships it: the file is the design
// the window stores in a database without one, as the export writes it.
TEST_F(BanksMenu, TheShippedDesignFileIsTheBankCardsDesign)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    QWidget* w = Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Bancos"), QStringLiteral("Entrar"));
    ASSERT_NE(w, nullptr) << J(messages);
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("CA003.xml"));
    TkxModulesXML().ExportModule(escrito, 1, form->Connection(), QStringLiteral("Banco"), QStringLiteral("Form"), QStringLiteral("TqzCA003"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    EXPECT_TRUE(bytes.contains("DataField = 'CCC'"));
    const QString enviado = QStringLiteral(KX_DATA_FOLDER "/designs/CA003.xml");
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(enviado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile f(enviado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    CerrarVentana(form.get(), w);
}

// "Explorar Página WEB..." opens only an http or https address with a host;
// anything else the data may hold opens nothing.
TEST(BanksWebAddress, OnlyHttpAndHttpsAddressesOpen)
{
    const struct {
        const char* Guardada;
        const char* Abierta;
    } casos[] = {
        {"www.banco.es", "http://www.banco.es"},
        {"banco.es", "http://www.banco.es"},
        {"HTTPS://Banco.es/oficinas?ciudad=1", "https://banco.es/oficinas?ciudad=1"},
        {"http://banco.es", "http://banco.es"},
        {"httpx://banco.es", ""},
        {"http:///sin-servidor", ""},
        {"javascript:alert(1)", ""},
        {"   ", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(treasury::DireccionWebBanco(QString::fromLatin1(c.Guardada)).toStdString(), std::string(c.Abierta)) << c.Guardada;
}

} // namespace
