// The audit trail of a run that writes its rows by statements of its own, a
// batch at a time. With data changes audited, each row gets the row its data
// component's own insert, change or deletion writes, built by the component
// on the row as it stands, on the run's connection within its transaction;
// with auditing off nothing more runs.
#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>

class TkxConnection;
class TkxDataComponent;
class Variant;

// While a run lasts, the program's audit writer writes on the run's own
// connection: its rows go with the run's transaction (and a second
// connection would wait for it on SQLite). Start in the run's
// BeforeProcess, Stop in its AfterProcess: the writer gets back the
// connection it had.
class TkxAuditOnConnection {
public:
    TkxAuditOnConnection() = default;
    TkxAuditOnConnection(const TkxAuditOnConnection&) = delete;
    TkxAuditOnConnection& operator=(const TkxAuditOnConnection&) = delete;
    ~TkxAuditOnConnection() { Stop(); }

    void Start(TkxConnection* run);
    void Stop();

private:
    QPointer<TkxConnection> m_before;
    QPointer<TkxConnection> m_run;
    bool m_moved = false;
};

// Whether the rows of the component's table get audit rows now: data
// changes audited and the component audited.
bool KxAuditsRows(const TkxDataComponent* dc);

// Audit-only components see no user rights (the run checked its own).
void KxAuditOnly(TkxDataComponent* dc);

// The row of the key (as SelectByPK takes it): the row of its insertion
// (action 0) or deletion (2). False when no such row.
bool KxAuditRow(TkxDataComponent& dc, const Variant& key, int action);

// The rows whose columns `fields` hold `values` (as SelectWhere takes them,
// each "="): the row of each one's insertion or deletion.
void KxAuditRowsWhere(TkxDataComponent& dc, const QStringList& fields, const Variant& values, int action);

// The change that `change` makes to the row of the key (it sets the edited
// record's fields as the run's statement does): the row of that change,
// the stored row left as it is. False when no such row.
bool KxAuditChange(TkxDataComponent& dc, const Variant& key, const std::function<void(TkxDataComponent&)>& change);
