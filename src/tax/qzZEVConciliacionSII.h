// Reconciliation of the VAT books with the tax agency's SII records: month
// by month and book by book the agency's copy of the invoices sent is
// downloaded (the invoice queries of the tax-agency library) and compared
// invoice by invoice with the books: states, counterpart, keys, amounts and
// each VAT base. Every difference becomes a text on the invoice's row of
// the result list; an invoice without differences is reconciled. Nothing
// is written to the database.
#pragma once

#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"
#include "tax/siiComunicacion.h"

#include <QDate>
#include <QString>
#include <memory>

namespace tax {

class TdcZEVFacturasCabSII;

// The result list: one row per book invoice of the period and one per
// agency record no book invoice matched (without year and number).
class TdcFacturasConciliacionSII : public TkxMemoryDataComponent {
public:
    TdcFacturasConciliacionSII(QObject* owner, const QString& name, TkxConnection* connection);
    ~TdcFacturasConciliacionSII() override;

    // Only the rows not reconciled (Conciliada <> 1) are shown while on;
    // off shows every row again, in the order they had.
    void FiltrarNoConciliadas(bool value);
    bool FiltradoNoConciliadas() const { return m_filtrado; }
    // The rows not reconciled, whatever the filter.
    int NoConciliadas() const;
    // Appends a copy of every row of `origen` (the filter of both off).
    void AnadirFilas(TDataSet* origen);

protected:
    void DefineFields() override;

private:
    TkxConnection* m_connection;
    TdcZEVFacturasCabSII* m_facturas = nullptr;
    bool m_filtrado = false;
    QList<QList<Variant>> m_todas;
};

class TqzZEVConciliacionSII : public TqzZEVBaseComunicacionSII {
public:
    explicit TqzZEVConciliacionSII(TkxConnection* connection);
    ~TqzZEVConciliacionSII() override;

    // The book (1 received, 2 issued), the month (1-12) and the year that
    // Conciliar works on.
    int Libro = 1;
    int Mes = 1;
    int Ejercicio = 0;

    // Fills the result list for the month and book set above.
    void Conciliar();
    void Conciliar(int ejercicio, int mes, int libro);
    // Downloads the agency's records of the month of the book set above.
    void Consultar(int ejercicio, int mes);

    // Every month from mesDesde to mesHasta, the received book (libro 0
    // "Todos" or 1) before the issued one (0 or 2) in each, the rows of
    // each run appended to `destino`. Progress: one step per run.
    void ConciliarMeses(int ejercicio, int mesDesde, int libro, int mesHasta, TdcFacturasConciliacionSII* destino);

    TdcFacturasConciliacionSII* Resultado() const { return m_resultado; }

    // Incidencia := texto, or the text so far + "; " + texto; when either
    // value is given, " [Valor <program>: <local>] [Valor SII: <sii>]".
    void AnadirIncidencia(const QString& texto, const QString& valorLocal = QString(),
                          const QString& valorSII = QString());
    // Adds etiqueta + " no coincide" when the texts differ ignoring case.
    void CompararTexto(const QString& etiqueta, const QString& valorLocal, const QString& valorSII);

private:
    struct Private;
    std::unique_ptr<Private> d;
    TdcFacturasConciliacionSII* m_resultado;
};

// The months of a period text of the reconciliation window ("01", "04..06",
// "..06", "03.."): empty means 1 to 12; stops (EStop) with "Rango
// Incorrecto. Falta un punto entre los meses" or "El Rango de Meses
// Incorrecto".
void RangoMesesConciliacion(const QString& texto, int& mesDesde, int& mesHasta);

} // namespace tax
