// The history of one record in the audit trail: the in-memory table the
// history window shows, the query that fills it, the small texts of its
// rows, and the purge of old history.
#pragma once

#include "framework/data/kxMemData.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TkxConnection;
class TkxDataComponent;

namespace app {

// Id, Company (hidden), Periode "Cuando", Date "Fecha", KeyId "Clave",
// Action "Acción", Comment "Detalles", UserName "Nombre Usuario", User
// "Usuario", Device "Dispositivo".
class TdcAuditoriaDataComponent : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override;
};

// "Hoy" for a date of today, "Ayer" for yesterday, else the whole days
// from the date to today followed by " dias".
QString AgeText(const QDateTime& date, const QDate& today = QDate::currentDate());
// The part after the last separator; the whole text when there is none.
QString LastKeySegment(const QString& text, const QString& separator);
// A single value as its text; an array as the texts of all its elements
// but the last, joined with the separator.
QString JoinKeyPrefix(const Variant& keyValues, const QString& separator);
// Clears the list and adds the names of the database's base tables that do
// not begin with "_", in the order the database lists them (by name). A
// name is spelt as the program declares the table when it declares it.
void ListUserTables(TkxConnection& connection, QStringList& list);

// What LoadRecordHistory looks for.
struct TRecordHistoryFilter {
    QString TableName;
    // The record's key text (its key values joined by ";"), or for a whole
    // set the key values of the set (all but the last).
    QString KeyText;
    // Whole set: every record whose key is KeyText or begins with KeyText
    // followed by ";"; else the record whose key is KeyText.
    bool WholeSet = false;
    // A company below 0: rows of every company.
    int Company = -1;
};

// Empties the table and fills it with the data-change rows of the audit
// trail that the filter names, newest first, then goes to the first row.
// The key travels as a bound value: "%" and "_" in it match only
// themselves.
void LoadRecordHistory(TkxConnection& connection, const TRecordHistoryFilter& filter, TdcAuditoriaDataComponent& table,
                       const QDate& today = QDate::currentDate());

// The filter and the caption of the history of a data component's current
// record (or, for a whole set, of the set it belongs to).
TRecordHistoryFilter HistoryFilterOf(TkxDataComponent& dc, bool wholeSet);
QString HistoryCaptionOf(TkxDataComponent& dc, bool wholeSet);

// The purge of the history window "Borrar Históricos": for each kind
// chosen, a locked audit row that tells what was purged up to when, then
// the purge of that kind's unlocked rows dated on the day or before.
// Accesses first, then data changes.
void PurgeAuditHistory(TkxConnection& connection, bool accesses, bool changes, const QDate& date);

} // namespace app
