// What the customer list reports share (VE020, VE022, VE023, VE024,
// VE032): their sources, LEFT joins made only between sources the report
// has, prospects (negative codes) left out, the filter of a user limited to
// his own sales agent's customers (bound, letter case aside; not in the
// available credit, VE024, which lists every customer), and the drill down
// to a window on the line's key.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

class TkxDataComponent;

namespace sales {

class TqrListadoClientes : public TkxQueryLineReport {
    Q_OBJECT
public:
    // `drillWindow`: the window opened on a line's key (none: empty).
    TqrListadoClientes(QObject* owner, TkxConnection* connection, const QString& drillWindow);

    void DrillDown(const QString& key) override;

protected:
    template <class DC>
    DC* AddSource()
    {
        auto* dc = CreateDataComponent<DC>(this, m_connection);
        GetSources().Add(dc);
        return dc;
    }
    // The component of the class when the program has it (another area's).
    TkxDataComponent* AddSourceByName(const char* className);
    void AddDesignColumns(const char* table, std::initializer_list<const char*> fields);
    // A LEFT join when both tables are sources; fields are ";"-lists.
    static void Join(TkxQueryMaker* maker, const char* left, const char* leftFields, const char* right,
                     const char* rightFields);
    // Clientes.Codigo ">=0" and, for a user limited to his own agent's
    // customers (unless `porVendedor` is false), Clientes.Vendedor equal to
    // his agent.
    static void FiltrosClientes(TkxQueryMaker* maker, bool porVendedor = true);

    TkxConnection* m_connection;

private:
    QString m_drillWindow;
};

} // namespace sales
