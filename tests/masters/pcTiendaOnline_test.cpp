// The online shop's back-office pages: which shop the settings name
// (PrestaShop wins over Vumo), the addresses of a product's and a
// customer's page with every value percent-encoded, when the cards offer
// "eCommerce", and the opening through the desktop of http and https
// addresses only. Expected addresses written out by hand.
#include "masters/pcTiendaOnline.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace masters;

namespace {

// This address has no "?" because the PrestaShop functions add it with the query. The Vumo address
// below carries its own, as there the keys are appended directly.
const QString kShop = QStringLiteral("https://tienda.example/admin123/index.php");
const QString kVumo = QStringLiteral("http://vumo.example/backoffice/index.html?");

// The shop is chosen from the global record of the active company and pages open through a global
// hook. The fixture saves both, replaces the hook with one that only records, and restores both
// afterwards, so no test starts a browser or leaves settings behind.
class TiendaOnlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = RegistroEmpresaActiva();
        previous = DesktopOpenHook();
        // The address is recorded fully encoded so that escapes such as %2F stay visible in the
        // comparison. Returning true reports the page as opened.
        DesktopOpenHook() = [this](const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        };
    }
    void TearDown() override
    {
        DesktopOpenHook() = previous;
        RegistroEmpresaActiva() = saved;
    }
    // The tokens differ, "tp" for products and "tc" for customers, so an expected address shows
    // which one was used. The back office defaults to a valid address, leaving most tests to
    // choose Vumo by its database name alone.
    static void Configure(const QString& shop, const QString& database, const QString& backoffice = kVumo)
    {
        RegistroEmpresaActiva().PrestaShopParams = TPrestaShopParams{shop, QStringLiteral("tp"), QStringLiteral("tc"), QString()};
        RegistroEmpresaActiva().VumoParams = TVumoParams{database, backoffice};
    }
    // The EStop message of a call, "" when it did not stop.
    template <class F>
    static QString Stop(F f)
    {
        // Only EStop is caught; any other exception reaches the test and fails it.
        try {
            f();
        } catch (const EStop& e) {
            return e.Message();
        }
        return QString();
    }

    TqzRegistroEmpresaActiva saved;
    std::function<bool(const QUrl&)> previous;
    QStringList opened;
};

TEST_F(TiendaOnlineTest, PrestaShopWinsWhenBothAreConfigured)
{
    // PrestaShop counts as configured by its address and Vumo by its database name, and blanks
    // count as empty. The back office alone does not select Vumo: Configure fills it in every
    // case, the two Ninguna ones included.
    const struct {
        const char* shop;
        const char* database;
        TTiendaOnline tienda;
    } cases[] = {
        {"", "", TTiendaOnline::Ninguna},
        {"  ", " ", TTiendaOnline::Ninguna},
        {"https://tienda.example", "", TTiendaOnline::PrestaShop},
        {"", "vumo_db", TTiendaOnline::Vumo},
        {"https://tienda.example", "vumo_db", TTiendaOnline::PrestaShop},
    };
    for (const auto& c : cases) {
        Configure(QString::fromLatin1(c.shop), QString::fromLatin1(c.database));
        EXPECT_EQ(TiendaOnline(), c.tienda) << c.shop << "|" << c.database;
    }
}

TEST_F(TiendaOnlineTest, PageAddresses)
{
    // With empty tokens the address gets no token key at all, rather than an empty one.
    TPrestaShopParams shop{kShop, QString(), QString(), QString()};
    // The space in "t 9" must come out as %20. The fourth field's "tp" appears in neither address.
    TPrestaShopParams tokens{kShop, QStringLiteral("abc123"), QStringLiteral("t 9"), QStringLiteral("tp")};
    const TVumoParams vumo{QStringLiteral("vumo_db"), kVumo};
    const TVumoParams blank{QStringLiteral("vumo_db"), QString()};
    const struct {
        QString address;
        const char* expected;
    } cases[] = {
        {DireccionProductoPrestaShop(shop, QStringLiteral("27")),
         "https://tienda.example/admin123/index.php?controller=AdminProducts&id_product=27&updateproduct"},
        {DireccionProductoPrestaShop(tokens, QStringLiteral("27")),
         "https://tienda.example/admin123/index.php?controller=AdminProducts&id_product=27&updateproduct&token=abc123"},
        {DireccionClientePrestaShop(shop, QStringLiteral("5")),
         "https://tienda.example/admin123/index.php?controller=AdminCustomers&id_customer=5&viewcustomer"},
        // The customers' token, never the products'.
        {DireccionClientePrestaShop(tokens, QStringLiteral("5")),
         "https://tienda.example/admin123/index.php?controller=AdminCustomers&id_customer=5&viewcustomer&token=t%209"},
        {DireccionProductoVumo(vumo, QStringLiteral("TOR-1")), "http://vumo.example/backoffice/index.html?msg=ItemEdit&CODART=TOR-1"},
        // A code cannot add keys of its own.
        {DireccionProductoVumo(vumo, QStringLiteral("A/B 1&x=2")),
         "http://vumo.example/backoffice/index.html?msg=ItemEdit&CODART=A%2FB%201%26x%3D2"},
        {DireccionClienteVumo(vumo, 430), "http://vumo.example/backoffice/index.html?msg=CustomerEdit&CODCLI=430"},
        {DireccionProductoVumo(blank, QStringLiteral("X")), "msg=ItemEdit&CODART=X"},
    };
    // In the code "A/B 1&x=2" the slash becomes %2F, the space %20, the ampersand %26 and the
    // equals sign %3D, so the whole text remains the value of CODART.
    for (const auto& c : cases) EXPECT_EQ(c.address, QString::fromLatin1(c.expected));
}

TEST_F(TiendaOnlineTest, TheEntryIsOfferedWithAShopAndForPrestaShopOnlyWithAnId)
{
    // A PrestaShop page is addressed by the shop's own id, so without one there is nothing to
    // open. Vumo's pages go by the product code or customer number that the record already has, so
    // the id does not matter.
    const struct {
        TTiendaOnline tienda;
        const char* id;
        bool offered;
    } cases[] = {
        {TTiendaOnline::Ninguna, "", false},   {TTiendaOnline::Ninguna, "7", false},
        {TTiendaOnline::PrestaShop, "", false}, {TTiendaOnline::PrestaShop, "7", true},
        {TTiendaOnline::Vumo, "", true},        {TTiendaOnline::Vumo, "7", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ECommerceDisponible(c.tienda, QString::fromLatin1(c.id)), c.offered) << int(c.tienda) << c.id;
}

TEST_F(TiendaOnlineTest, EachShopOpensItsPageOfTheRecord)
{
    // With both shops configured the PrestaShop ids, 27 and 5, are used, and the code TOR-1 and
    // the number 430 are ignored.
    Configure(kShop, QStringLiteral("vumo_db"));
    AbrirProductoTienda(QStringLiteral("TOR-1"), QStringLiteral("27"));
    AbrirClienteTienda(430, QStringLiteral("5"));
    // Now only Vumo is left, and the empty ids do not stop it.
    Configure(QString(), QStringLiteral("vumo_db"));
    AbrirProductoTienda(QStringLiteral("A/B"), QString());
    AbrirClienteTienda(430, QString());
    // With no shop the two calls return without opening anything and without an EStop, which would
    // fail the test here. That is why six calls give four addresses.
    Configure(QString(), QString());
    AbrirProductoTienda(QStringLiteral("TOR-1"), QStringLiteral("27"));
    AbrirClienteTienda(430, QStringLiteral("5"));
    EXPECT_EQ(opened, (QStringList{
                          "https://tienda.example/admin123/index.php?controller=AdminProducts&id_product=27&updateproduct&token=tp",
                          "https://tienda.example/admin123/index.php?controller=AdminCustomers&id_customer=5&viewcustomer&token=tc",
                          "http://vumo.example/backoffice/index.html?msg=ItemEdit&CODART=A%2FB",
                          "http://vumo.example/backoffice/index.html?msg=CustomerEdit&CODCLI=430",
                      }));
}

TEST_F(TiendaOnlineTest, AnUnlinkedRecordOrAnAddressThatIsNotHttpOpensNothing)
{
    Configure(kShop, QString());
    // An id of only blanks counts as no link, just like the empty one in the next check.
    EXPECT_EQ(Stop([] { AbrirProductoTienda(QStringLiteral("TOR-1"), QStringLiteral(" ")); }),
              QStringLiteral("Producto no vinculado con PrestaShop"));
    EXPECT_EQ(Stop([] { AbrirClienteTienda(430, QString()); }), QStringLiteral("Cliente no vinculado con PrestaShop"));
    const struct {
        const char* shop;
        const char* backoffice;
        const char* refused;
    } cases[] = {
        {"javascript:alert(1)//", "", "javascript:alert(1)//?controller=AdminCustomers&id_customer=5&viewcustomer&token=tc"},
        {"", "ftp://vumo.example/?", "ftp://vumo.example/?msg=CustomerEdit&CODCLI=430"},
        {"", "file:///etc/passwd?", "file:///etc/passwd?msg=CustomerEdit&CODCLI=430"},
        // No address set: the page's keys alone.
        {"", "", "msg=CustomerEdit&CODCLI=430"},
    };
    for (const auto& c : cases) {
        // The Vumo database is set in every case, so the shop address decides: the javascript one
        // makes PrestaShop win, and the empty ones lead to Vumo's back office.
        Configure(QString::fromLatin1(c.shop), QStringLiteral("vumo_db"), QString::fromLatin1(c.backoffice));
        // The id 5 gets past the link check, so what stops the call is the scheme. The message
        // quotes the complete address, keys and token included, because it is built first and
        // checked afterwards.
        EXPECT_EQ(Stop([] { AbrirClienteTienda(430, QStringLiteral("5")); }),
                  QStringLiteral("La dirección de la tienda online no es una dirección web (http o https): ") +
                      QString::fromLatin1(c.refused));
    }
    // Covers the two unlinked records as well as the refused addresses: the hook was never
    // reached.
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
    EXPECT_EQ(MensajeDireccionTienda(QStringLiteral("x")),
              QStringLiteral("La dirección de la tienda online no es una dirección web (http o https): x"));
}

} // namespace
