// What the three listings of the VAT books share (the book's listing
// ZEV563/ZEV567, the paid and collected ZEV572/ZEV573 and the cash-basis
// comparison ZEV574/ZEV575): the book set on their header component, the
// options "Solo Totales", "Fecha Impresión" and "Nº Página" (the first
// page's number), "Nº Orden" (the invoice's order number, on its first line
// only, counted by the hidden header number), the month and quarter columns
// of a date through the dialect, and a detail line that opens its invoice.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace accounting {
class TdcZEVFacturasCab;
}

namespace tax {

class TqrListadoLibroIVABase : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrListadoLibroIVABase(QObject* owner, TkxConnection* connection, bool emitidas);
    void AccumulateTotals() override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;
    bool Emitidas() const { return m_emitidas; }

    accounting::TdcZEVFacturasCab* dcCab = nullptr;

protected:
    // "MesFactura" and "TrimestreFactura" of the date column `fecha`.
    void AddColumnasMes(const QString& fecha);
    // The book, a bound filter value of the header.
    void FiltrarLibro(TkxQueryMaker* maker) const;
    // The design's column "Nº Orden" and the columns given, the amounts
    // among them totalled.
    void AddColumnasDiseno(const QList<QPair<QString, QStringList>>& columnas, const QStringList& totales);

private:
    bool m_emitidas;
    int m_contador = 0;
    int m_ultimoNumero = -1;
    bool m_primeraLinea = false;
};

// The list-report window of a book's listing: its title and the report it
// makes for its book.
class TqzListadoLibroIVA : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    virtual bool IsEmitidas() const { return false; }
    virtual QString Titulo() const = 0;
    virtual TqrListadoLibroIVABase* CrearListado(TkxConnection* connection) = 0;
    TqrListadoLibroIVABase* report = nullptr;
};

} // namespace tax
