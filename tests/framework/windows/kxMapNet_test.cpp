/*
 * Checks map searching at two levels: the address built from a service, a town and a postcode, and
 * the dialog that collects those values and hands the address on. MapSearchAddress is first
 * compared with fixed texts; the dialog test then uses that function for its expected value, so it
 * relies on the first test holding. The dialog passes the address to OnOpenAddress, which the test
 * sets to a function that fills a list.
 */
#include "framework/windows/kxMapNet.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MapNet, AddressesOfBothServices)
{
    struct Case {
        TkxMapService service;
        const char* town;
        const char* postcode;
        const char* address;
    };
    const Case cases[] = {
        {TkxMapService::GoogleMaps, "Elche", "03203", "https://www.google.com/maps?q=03203%2C%20Elche"},
        {TkxMapService::GoogleMaps, "Alcalá de Henares", "", "https://www.google.com/maps?q=%2C%20Alcal%C3%A1%20de%20Henares"},
        {TkxMapService::Maporama, "Elche", "03203", "http://www.maporama.com/?&CITYNAME=Elche&ZIPCODE=03203"},
        // A typed "&" or "#" is part of the value, never of the address.
        {TkxMapService::Maporama, "A&B=C#x", "1", "http://www.maporama.com/?&CITYNAME=A%26B%3DC%23x&ZIPCODE=1"},
    };
    for (const Case& c : cases) {
        // The town is read as UTF-8 because the á of "Alcalá" is two bytes there, C3 A1, and the
        // address must show %C3%A1. Read as Latin-1 it would become two characters and encode
        // differently.
        const QUrl url = MapSearchAddress(c.service, QString::fromUtf8(c.town), QString::fromLatin1(c.postcode));
        EXPECT_TRUE(url.isValid());
        // FullyEncoded keeps the percent escapes in the text; the default form of toString would
        // decode most of them.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.address)) << c.town;
    }
    // The Google query decodes back to postcode, ", " and town.
    const QUrl google = MapSearchAddress(TkxMapService::GoogleMaps, u"Elche"_s, u"03203"_s);
    EXPECT_EQ(google.path(), u"/maps"_s);
    EXPECT_EQ(QUrlQuery(google).queryItemValue(u"q"_s, QUrl::FullyDecoded), u"03203, Elche"_s);
}

TEST(MapNet, SearchIsEnabledOnlyWithATown)
{
    TfrmMapNet dialog;
    EXPECT_EQ(dialog.windowTitle(), u"Buscar Mapa Población en Internet"_s);
    EXPECT_EQ(dialog.SearchService(), TkxMapService::GoogleMaps);
    EXPECT_TRUE(dialog.btnIniciar()->isDefault());
    struct Case {
        const char* town;
        const char* postcode;
        bool enabled;
    };
    const Case cases[] = {
        {"", "", false}, {"", "03203", false}, {"   ", "03203", false}, {"Elche", "", true}, {"Elche", "03203", true},
    };
    for (const Case& c : cases) {
        dialog.edtPostal()->setText(QString::fromLatin1(c.postcode));
        // One dialog serves the whole list, so the button must also come back on after being off.
        // A town of three spaces counts as none, and a postcode alone is not enough.
        dialog.edtPloblacion()->setText(QString::fromLatin1(c.town));
        EXPECT_EQ(dialog.btnIniciar()->isEnabled(), c.enabled) << c.town << "|" << c.postcode;
    }
}

TEST(MapNet, SearchOpensTheAddressAndKeepsTheDialogOpen)
{
    TfrmMapNet dialog;
    QList<QUrl> opened;
    dialog.OnOpenAddress = [&](const QUrl& url) { opened << url; };
    dialog.show();
    dialog.edtPloblacion()->setText(u"Elche"_s);
    dialog.edtPostal()->setText(u"03203"_s);
    dialog.SetSearchService(TkxMapService::Maporama);
    dialog.btnIniciar()->click();
    // Stops here if nothing was opened, since opened[0] below would be out of range.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], MapSearchAddress(TkxMapService::Maporama, u"Elche"_s, u"03203"_s));
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString path = KxScreenshotPath(u"kxMapNet_screenshot.png"_s);
    const QImage shot = KxCheckedShot(&dialog);
    EXPECT_TRUE(shot.save(path, "PNG"));
    // The town, the postcode and the buttons show whole inside the dialog,
    // with their texts drawn.
    EXPECT_EQ(KxControlsShownProblems(shot, &dialog,
                                      {dialog.edtPloblacion(), dialog.edtPostal(), dialog.btnIniciar(), dialog.btnCerrar()})
                  .toStdString(),
              "");
    dialog.btnCerrar()->click();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
