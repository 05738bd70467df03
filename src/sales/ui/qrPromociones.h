// What the three promotion listings (VE084, VE085, VE086) share: the
// promotions with their products (and, for VE086, their customers) as
// sources, LEFT-joined; the option "Solo las Vigentes del día" (input
// "Periodo"), a date that keeps the promotions in force on it; the drill
// down to the promotion window (VE081). Values reach the statement bound,
// never written into it.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

#include <QStringList>

class TkxDataComponent;

namespace sales {

class TdcPromociones;

class TqrPromociones : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrPromociones(QObject* owner, TkxConnection* connection, bool withCustomers);

    void DefineQuery(TkxQueryMaker* maker) override;
    void DrillDown(const QString& key) override;

    TdcPromociones* dcPromociones = nullptr;

protected:
    // Adds the component of the class (when the program has it) as a source.
    TkxDataComponent* AddSource(TkxDataComponent* dc);
    TkxDataComponent* AddSourceByName(const char* className);
    // The design a new user starts from: columns of a table.
    void AddDesignColumns(const QString& table, const QStringList& fields);
    // The promotion's columns every listing starts with.
    static QStringList PromocionColumns();

private:
    TkxConnection* m_connection;
    bool m_withCustomers;
};

// What the three listing windows share: the title, the report and the
// warning when promotions are off in the company.
class TqzPromocionesListado : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;

protected:
    void Start(const QString& title, TqrPromociones* report);
};

// The condition of the option: the promotions in force on a date; the
// date is bound under the name given.
QString CondicionVigentes(const QString& paramName);

} // namespace sales
