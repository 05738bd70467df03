// The list reports of purchase documents, each on a database connection of
// its window's own, with "Solo Totales" (the group and report totals only):
// - TqrDocumentosCompras: quotes (kind 1) or orders (kind 2) line by line,
//   header ("Cabecera"), lines ("Lineas"), supplier and product, with
//   "Importe (DL)" (the line's amount times its header's rate, as money)
//   and the line's "Peso Bruto", "Peso Neto" and "Volumen" (its quantity
//   times the product's); a line opens its quote (TqzPV102) or order
//   (TqzPV202) window.
// - TqrDiarioFacturacion: the purchase invoices, with "Importe Neto (DL)",
//   "Total Fra." (net + VAT - financing + outlays: the withholding is not
//   taken off in this journal) and "Total Fra. (DL)" (times the rate,
//   rounded to the company's decimals).
// - TqrDiarioIVA: each invoice once per VAT type ("IVA") with "Total" (base
//   + VAT + surcharge); an invoice without VAT rows once, its VAT columns
//   empty and "Total" 0.
// The journals' lines open the invoice window (TqzPV402).
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxTablesLineReport.h"

#include <functional>
#include <optional>

class TkxConnection;

namespace purchases {

class TdcDocumentosComprasCab;

// What the three share: "Solo Totales", the computed columns' captions and
// alignment kept in every view, and their values read from the fixed
// columns.
class TqrListadoCompras : public TkxTablesLineReport {
    Q_OBJECT
public:
    TqrListadoCompras(QObject* owner, TkxConnection* connection, const QString& drillWindow);
    void BeforeFillReport() override;
    void BeforeGenerate(TLineReport* engine) override;

protected:
    // A computed money or float column: its value on a detail line (none:
    // the cell stays empty); a total line sums the lines' values.
    void CalculadaImporte(const QString& nombre, const char* titulo, std::function<std::optional<Money>()> valor);
    void CalculadaFlotante(const QString& nombre, const char* titulo, std::function<std::optional<double>()> valor);
    // A computed column of the view a new user starts from, totalled.
    void DisenoCalculada(const QString& nombre);
    // The long texts of that view narrowed to what they mostly hold, so
    // that the amounts show beside them.
    void AnchosDiseno();
    // The value of a fixed column on the current row; null when empty.
    bool Nula(const char* tabla, const char* campo) const;
    Money Cifra(const char* tabla, const char* campo) const;
    double Flotante(const char* tabla, const char* campo) const;

private:
    TkxQueryReportCol* Calculada(const QString& nombre, const char* titulo, TLineContentsType tipo, const QString& formato);
};

class TqrDocumentosCompras : public TqrListadoCompras {
    Q_OBJECT
public:
    // `tipoDoc`: 1 quotes, 2 orders.
    TqrDocumentosCompras(QObject* owner, TkxConnection* connection, int tipoDoc);
    int TipoDoc() const { return m_tipoDoc; }
    void DefineQuery(TkxQueryMaker* maker) override;
    TdcDocumentosComprasCab* dcCab = nullptr;

private:
    int m_tipoDoc;
};

class TqrDiarioFacturacion : public TqrListadoCompras {
    Q_OBJECT
public:
    TqrDiarioFacturacion(QObject* owner, TkxConnection* connection);
};

class TqrDiarioIVA : public TqrListadoCompras {
    Q_OBJECT
public:
    TqrDiarioIVA(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
};

} // namespace purchases
