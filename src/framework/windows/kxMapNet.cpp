/*
 * Builds a map-service search address from a town and a postcode and offers a small dialog to type
 * them in. The dialog's text fields drive the search button's enabled state. A click on that
 * button passes the chosen service and both texts through MapSearchAddress and hands the result to
 * OnOpenAddress, which callers may replace.
 */
#include "framework/windows/kxMapNet.h"

#include "framework/data/kxExecut.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The services' addresses.
const char* const kGoogleMapsHost = "https://www.google.com";
const char* const kMaporamaHome = "http://www.maporama.com/";

} // namespace

// For town "San Juan" and postcode "03550" the Google query becomes "q=03550%2C%20San%20Juan".
// With an empty postcode it still starts with the encoded ", ".
QUrl MapSearchAddress(TkxMapService service, const QString& town, const QString& postcode)
{
    // The encoding also covers "&", "=" and "#", so a town typed as "A&B" travels as "A%26B" and
    // stays one value.
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QString address;
    if (service == TkxMapService::Maporama)
        address = QString::fromLatin1(kMaporamaHome) + QStringLiteral("?&CITYNAME=") + encoded(town) +
                  QStringLiteral("&ZIPCODE=") + encoded(postcode);
    else
        address = QString::fromLatin1(kGoogleMapsHost) + QStringLiteral("/maps?q=") + encoded(postcode + QStringLiteral(", ") + town);
    // The values are already escaped here, so strict parsing takes the string as it is instead of
    // repairing it.
    return QUrl(address, QUrl::StrictMode);
}

TfrmMapNet::TfrmMapNet(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_town(new QLineEdit(this)), m_postcode(new QLineEdit(this)),
      m_google(new QRadioButton(QStringLiteral("Google Maps"))), m_maporama(new QRadioButton(QStringLiteral("Maporama"))),
      m_search(new QPushButton(QStringLiteral("Buscar"), this)), m_close(new QPushButton(QStringLiteral("Cerrar"), this))
{
    setObjectName(QStringLiteral("frmMapNet"));
    setWindowTitle(QStringLiteral("Buscar Mapa Población en Internet"));
    setFixedSize(330, 200);
    // FullyEncoded keeps the escapes made by MapSearchAddress; a decoded form could turn them back
    // into plain characters.
    OnOpenAddress = [](const QUrl& url) { OpenWebAddress(url.toString(QUrl::FullyEncoded)); };

    auto* townLabel = new QLabel(QStringLiteral("Población:"), this);
    townLabel->setGeometry(12, 16, 70, 20);
    m_town->setObjectName(QStringLiteral("edtPloblacion"));
    m_town->setGeometry(90, 14, 226, 22);
    townLabel->setBuddy(m_town);
    auto* postcodeLabel = new QLabel(QStringLiteral("C. Postal"), this);
    postcodeLabel->setGeometry(12, 46, 70, 20);
    m_postcode->setObjectName(QStringLiteral("edtPostal"));
    m_postcode->setGeometry(90, 44, 80, 22);
    postcodeLabel->setBuddy(m_postcode);

    auto* group = new QGroupBox(QStringLiteral("Buscar en:"), this);
    group->setObjectName(QStringLiteral("cmbBuscarEn"));
    group->setGeometry(12, 76, 304, 72);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_google);
    groupLayout->addWidget(m_maporama);
    // Radio buttons under one parent exclude each other, so checking one is enough to uncheck the
    // other, here and in SetSearchService.
    m_google->setChecked(true);

    m_search->setObjectName(QStringLiteral("btnIniciar"));
    m_search->setGeometry(160, 162, 75, 25);
    m_search->setDefault(true);
    m_close->setObjectName(QStringLiteral("btnCerrar"));
    m_close->setGeometry(241, 162, 75, 25);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QPushButton::clicked, this, &TfrmMapNet::Search);
    connect(m_town, &QLineEdit::textChanged, this, &TfrmMapNet::UpdateSearchButton);
    connect(m_postcode, &QLineEdit::textChanged, this, &TfrmMapNet::UpdateSearchButton);
    // textChanged has not fired yet, so the button's first state must be set by hand.
    UpdateSearchButton();
}

TfrmMapNet::~TfrmMapNet() = default;

void TfrmMapNet::Execute()
{
    exec();
}

TkxMapService TfrmMapNet::SearchService() const
{
    return m_maporama->isChecked() ? TkxMapService::Maporama : TkxMapService::GoogleMaps;
}

void TfrmMapNet::SetSearchService(TkxMapService service)
{
    (service == TkxMapService::Maporama ? m_maporama : m_google)->setChecked(true);
}

void TfrmMapNet::UpdateSearchButton()
{
    // Only the town is required: a town of blanks disables the search, an empty postcode does not.
    m_search->setEnabled(!m_town->text().trimmed().isEmpty());
}

void TfrmMapNet::Search()
{
    if (!m_search->isEnabled()) return;
    // The dialog stays open afterwards, so another search can follow.
    if (OnOpenAddress) OnOpenAddress(MapSearchAddress(SearchService(), m_town->text(), m_postcode->text()));
}
