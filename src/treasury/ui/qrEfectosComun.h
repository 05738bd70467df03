// What the list reports over the bills share: their sources (the bills
// switched to one portfolio, the chart of accounts, the customers or the
// suppliers, banks, bill types, payment methods and sales agents), the left
// joins from the bills to them, the level of a summary line, six running
// sums (level 0 the whole list) and the bill window a line opens.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ReportEngine.h"

#include <array>

class TkxConnection;
class TkxQueryLineReport;
class TkxQueryMaker;
class TkxQueryReportCol;

namespace portfolio {
class TdcEfectos;
enum class TCartera : int;
} // namespace portfolio

namespace treasury {

// The bills component (switched to the portfolio) and the other sources.
portfolio::TdcEfectos* AnadirFuentesEfectos(TkxQueryLineReport* report, TkxConnection* connection, portfolio::TCartera cartera);
// The portfolio's bills component and the customers or the suppliers as
// sources after a change of portfolio.
void CambiarCarteraFuentes(TkxQueryLineReport* report, portfolio::TdcEfectos* efectos, TkxConnection* connection,
                           portfolio::TCartera cartera);
// The left joins of the sources present.
void UnirFuentesEfectos(TkxQueryMaker* maker);
// 0 the end of the list, 1 to 4 the grouping levels, -1 none.
int NivelResumen(TLineSummaryLevel level);
// A right-aligned money column "#,##0.00##;; " of the report's catalogue.
TkxQueryReportCol* ColumnaImporte(TkxQueryLineReport* report, const QString& nombre, const QString& titulo, int ancho);
// Whether a yes/no option of the report is set.
bool OpcionActiva(const TkxQueryLineReport* report, const QString& nombre);
// "Efecto a Cobrar" or, for payables, "Efecto a Pagar" on the bill.
void AbrirEfecto(portfolio::TCartera cartera, int numero);

// Six running sums: every detail line adds to all of them, a level's goes
// back to 0 once its total line is printed.
class TAcumulados {
public:
    void Iniciar() { m_sumas.fill(Money()); }
    void Sumar(Money importe)
    {
        for (Money& s : m_sumas) s += importe;
    }
    void Reiniciar(TLineSummaryLevel level);
    Money Valor(int nivel) const { return nivel >= 0 && nivel < 6 ? m_sumas[static_cast<size_t>(nivel)] : Money(); }

private:
    std::array<Money, 6> m_sumas{};
};

} // namespace treasury
