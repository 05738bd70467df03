// The VAT breakdown of a stored delivery note, quote or order: its lines
// grouped by VAT and surcharge percentages, read in one query through the
// sales totals views, added to a totals calculator.
//
// The caller prepares the totals first (Clear, SetDecimales with the
// document's currency decimals, Cotizacion and PreciosConIVAIncluido of its
// header). Each group adds its amounts to Importe, ImporteConIVA, Suplidos
// and Coste and becomes a VAT item keyed by its row number ("1", "2", ...,
// groups in order of VAT and surcharge %) without reading the VAT type, so
// every base is subject to withholding. Then Calcular runs. A number that
// does not exist gives an empty breakdown; database errors reach the
// caller.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class TkxConnection;
class TkxQuery;

namespace documents {
class TTotalesFra;
}
namespace sales {

using documents::TTotalesFra;

class TqzDesglosarBasesAlbaran : public QObject {
public:
    // Reads through `connection`; without one, through a read-only
    // connection of its own. The statement is prepared once.
    explicit TqzDesglosarBasesAlbaran(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzDesglosarBasesAlbaran() override;

    // Adds the delivery note's VAT groups (current company) to the totals.
    void Execute(const QString& numero, TTotalesFra& totales);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query;
};

class TqzDesglosarBasesDocumentosVentas : public QObject {
public:
    explicit TqzDesglosarBasesDocumentosVentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzDesglosarBasesDocumentosVentas() override;

    // Adds the VAT groups of the quote (tipoDoc 1) or order (2) to the totals.
    void Execute(const QString& numero, int tipoDoc, TTotalesFra& totales);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query;
};

} // namespace sales
