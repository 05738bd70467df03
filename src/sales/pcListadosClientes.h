// What the customer listings compute: the available credit of every
// customer of a listing read in a few grouped statements, the "Mostrar"
// choice that keeps a customer in it, the text of a customer's quick label,
// and the phytosanitary classes of a product as one text.
#pragma once

#include "framework/data/kxMoney.h"

#include <QHash>
#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace sales {

// The figures of a customer's credit (with VAT, in the company's currency).
struct TCreditoCliente {
    Money Limite;
    Money PdteFacturar;  // delivered and not invoiced
    Money PdteCobrar;    // open bills
    Money PdteServir;    // ordered and not served
    Money PdteImpagados; // unpaid bills
    Money Circulante;    // discounted bills still at risk
    Money PdteAbonos;    // credit notes
    Money ACuenta;       // payments on account
    Money CreditoConsumido;
    Money CreditoDisponible;
};

// "Mostrar" of the available-credit listing, by index.
enum class TMostrarCredito : int { Todos = 0, SoloExcedido = 1, SoloConsumido = 2, SoloConLimite = 3 };

// The pending amounts and portfolio state of every customer of the company,
// read at once: the same figures TqzVentasPdteFacturarConIVA,
// TqzVentasPdteServirConIVA and TqzEstadoCarteraCliente give one by one.
class TCreditoClientesListado : public QObject {
public:
    explicit TCreditoClientesListado(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Reads the figures of the current company (today's DiasCirculante).
    void Cargar();
    // The credit of a customer: its code, account and limit.
    TCreditoCliente Calcular(int codigo, const QString& cuenta, Money limite) const;
    // Whether the choice keeps the customer.
    static bool Mostrar(TMostrarCredito mostrar, const TCreditoCliente& credito);

private:
    struct TCartera {
        Money PdteCobrar, PdteImpagados, PdteAbonos, ACuenta, Circulante;
    };
    TkxQuery* m_query;
    QHash<int, Money> m_pdteFacturar;
    QHash<int, Money> m_pdteServir;
    QHash<QString, TCartera> m_cartera;
};

// The text of a customer's quick label: its name; the lines of the
// delivery address `direccion` when the customer has one of that code (its
// contact and telephone, else the customer's), else its fiscal name (when
// it differs from the name), fiscal address lines, postcode and town
// (with the province), and country name (else the country code); then an
// empty line and "Tel.: " with the telephone, and an empty line and
// "A.A.: " with the contact, each when not blank. Lines are joined by "\n";
// an unknown customer gives an empty text.
QString TextoEtiquetaCliente(TkxConnection* connection, int cliente, const QString& direccion);

} // namespace sales
