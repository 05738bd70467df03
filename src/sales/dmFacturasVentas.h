// The four tables of an issued sales invoice: header (FacturasVentas), the
// delivery notes it took (FacturasVentasAlba; its lines are theirs), its
// VAT bases and its commissions; the read-only query of its lines for the
// invoice window, and the readers of the last number of a series.
//
// Invoice numbers are ordered one way everywhere: by OrdenNumeroFactura,
// which compares them without letter case and their digit runs by value
// ("A-9" before "A-10", "a-0002" between "A-0001" and "A-0003"). The header
// keeps that key in NumeroOrden, so the database sorts and compares the
// same way.
#pragma once

#include "documents/qcFacturasLineas.h"
#include "framework/data/kxDBComponent.h"

#include <QDate>

class TkxQuery;

namespace sales {

// The sort key of an invoice number: the upper-cased text with each run of
// digits as its value (length, then digits without leading zeros), written
// in hexadecimal so that any collation compares it byte by byte.
QString OrdenNumeroFactura(const QString& numero);

class TdcFacturasVentas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The highest number of the series in the current company; empty when
    // the series has none.
    QString GetUltimoNumero(int serie);
    // Whether an invoice numbered numero dated fecha fits between the
    // existing invoices of the series: a number between two of them and a
    // date between theirs.
    bool CheckOrdenCronologico(int serie, const QString& numero, const QDate& fecha);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void OnCalcFields() override;
    bool DoNavigate(int direction) override;
};

class TdcFacturasVentasAlba : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcFacturasVentasIVA : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcFacturasVentasComi : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The lines of a sales invoice (documents' TqcFacturasLineasDocumento):
// its delivery notes joined with their lines, in the company current when
// the query is opened.
class TqcFacturasVentasLineas : public documents::TqcFacturasLineasDocumento {
public:
    TqcFacturasVentasLineas(QObject* owner, TkxConnection* connection);
};

// The highest invoice number of a series in the current company, on a
// read connection of its own when given none.
class TqzGetUltimoNumeroFactura : public QObject {
public:
    TqzGetUltimoNumeroFactura(QObject* owner, TkxConnection* connection = nullptr);
    ~TqzGetUltimoNumeroFactura() override;
    // The series' last number (empty: none); `fecha`, when given, gets its
    // invoice's date.
    QString Execute(int serie, QDate* fecha = nullptr);

private:
    TkxQuery* m_query;
};

} // namespace sales
