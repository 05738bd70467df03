// The web-map search dialog "Buscar Mapa Población en Internet": a town and
// a postcode looked up on a map service in the browser. The address windows
// of customers, suppliers and delivery addresses open it.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

// The map services the dialog offers, in the order of its list.
enum class TkxMapService : uint8_t { GoogleMaps = 0, Maporama = 1 };

// The address that searches the town and postcode on the service: Google
// Maps' "/maps" with the query "q" = postcode + ", " + town; Maporama's home
// page with the query "&CITYNAME=" + town + "&ZIPCODE=" + postcode. The
// values are percent-encoded, so that no typed character changes the
// address's other parts.
QUrl MapSearchAddress(TkxMapService service, const QString& town, const QString& postcode);

class TfrmMapNet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMapNet(QWidget* owner = nullptr);
    ~TfrmMapNet() override;

    // Shows the dialog modally.
    void Execute();

    QLineEdit* edtPloblacion() const { return m_town; }
    QLineEdit* edtPostal() const { return m_postcode; }
    QPushButton* btnIniciar() const { return m_search; }
    QPushButton* btnCerrar() const { return m_close; }
    // The chosen entry of "Buscar en:".
    TkxMapService SearchService() const;
    void SetSearchService(TkxMapService service);

    // Where "Buscar" sends the address; the desktop's browser by default.
    std::function<void(const QUrl&)> OnOpenAddress;

private:
    void UpdateSearchButton();
    void Search();

    QLineEdit* m_town;
    QLineEdit* m_postcode;
    QRadioButton* m_google;
    QRadioButton* m_maporama;
    QPushButton* m_search;
    QPushButton* m_close;
};
