// What the list reports over an area's tables share (the customers' and
// suppliers' listings): their sources created on the report's connection,
// LEFT joins made only between sources the report has, the columns a new
// view starts with, and the drill down to a window on the line's key.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/reports/kxQueryLineReport.h"

class TkxConnection;

class TkxTablesLineReport : public TkxQueryLineReport {
    Q_OBJECT
public:
    // `drillWindow`: the window opened on a line's key (none: empty).
    TkxTablesLineReport(QObject* owner, TkxConnection* connection, const QString& drillWindow);

    // Opens the window on the line's key: the value of a key of one field,
    // or the list of the values of a key of several, each whole number as
    // a number.
    void DrillDown(const QString& key) override;
    Variant DrillDownValue(const QString& key);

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
    static void Join(TkxQueryMaker* maker, const char* left, const char* leftFields, const char* right, const char* rightFields);

    TkxConnection* m_connection;

private:
    QString m_drillWindow;
};
