// The statement movements of the company's banks (BancosMovimientos) and
// their sums per bank, day and sign (VistaBancosSaldos), a table the
// database keeps in step with the movements in the transaction that writes
// them: its triggers add a movement to the row of its group, take it from
// there when it changes or goes, and drop a row whose last movement went.
// A bank's current balance reads those rows, never the movements
// (qzSaldosBancos.h). The reconciliation links of the movements with entry
// lines (BancosMovimientosConciliacion) belong to the accounting.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxSchema.h"

class TkxConnection;
class TkxDialect;

namespace portfolio {

// The two tables, the movements first, declared: the area's tables
// (PortfolioTables, portfolioSchema.h) hold them after the rest.
QList<TkxTableDecl> BancosMovimientosTables();

// The statements that come with the sums' table (its triggers on the
// movements and, once, its rows from the movements already there), in the
// dialect's SQL; each leaves alone what exists.
QStringList VistaBancosSaldosStatements(const TkxDialect& dialect);

// The sums made again from the movements, in one transaction: the rows go
// and the GROUP BY of the movements takes their place. Programs writing
// movements meanwhile wait for it (on PostgreSQL a lock the triggers share
// and the rebuild holds alone; on SQLite its one writer), readers go on
// reading the rows as they were. The status text "Regenerando Vista Saldos
// Bancos..." shows meanwhile (the recalculations' hook), cleared at the
// end, also after a failure, which reaches the caller.
void RegenerarVistaSaldosBancos(TkxConnection& connection);

// Registers the component and the rebuild (with the administration's
// recalculations, by its name).
void RegisterBancosMovimientos();

// A bank's statement movement, key NumOperacion (numbered by the database).
// Every post stamps FechaModificado with the moment, FechaCreado with the
// same when empty, and Operador with the current user.
class TdcBancosMovimientos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
};

} // namespace portfolio
