/*
 * Writes audit rows by bringing the data component onto the stored record and calling its
 * WriteAudit. The row must therefore exist at that moment: a deletion is audited before the run's
 * statement, an insertion after it. These calls belong between Start and Stop of
 * TkxAuditOnConnection, which lends the audit writer the run's connection.
 */
#include "framework/data/kxAuditBatch.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxVariant.h"
#include "framework/data/qmAudit.h"

void TkxAuditOnConnection::Start(TkxConnection* run)
{
    // Gives back an earlier move first, so m_before cannot end up holding the previous run's
    // connection.
    Stop();
    TAuditComponent* writer = AuditWriter();
    if (!Session().AuditDataChanges || !writer || !writer->Connection() || !run || writer->Connection() == run) return;
    m_before = writer->Connection();
    m_run = run;
    m_moved = true;
    writer->SetConnection(run);
}

void TkxAuditOnConnection::Stop()
{
    // Clearing the flag as it is read makes a second Stop, such as the destructor's, do nothing.
    if (!std::exchange(m_moved, false)) return;
    // A writer moved meanwhile by someone else stays where it is.
    if (TAuditComponent* writer = AuditWriter(); writer && m_run && writer->Connection() == m_run)
        writer->SetConnection(m_before);
    m_before.clear();
    m_run.clear();
}

bool KxAuditsRows(const TkxDataComponent* dc) { return dc && dc->Audited && Session().AuditDataChanges; }

void KxAuditOnly(TkxDataComponent* dc) { dc->UserRights = false; }

bool KxAuditRow(TkxDataComponent& dc, const Variant& key, int action)
{
    if (!KxAuditsRows(&dc)) return false;
    if (!dc.SelectByPK(key)) return false;
    dc.WriteAudit(action);
    return true;
}

void KxAuditRowsWhere(TkxDataComponent& dc, const QStringList& fields, const Variant& values, int action)
{
    if (!KxAuditsRows(&dc)) return;
    VariantList operators;
    for (qsizetype i = 0; i < fields.size(); ++i) operators << Variant(QStringLiteral("="));
    if (!dc.SelectWhere(fields, 0, QString(), values, VarArrayOf(operators))) return;
    for (dc.First(); !dc.Eof(); dc.Next()) dc.WriteAudit(action);
}

bool KxAuditChange(TkxDataComponent& dc, const Variant& key, const std::function<void(TkxDataComponent&)>& change)
{
    if (!KxAuditsRows(&dc)) return false;
    if (!dc.SelectByPK(key)) return false;
    // WriteAudit has to run while the edit is open, with the changed values in the record; Cancel
    // then discards them on both paths.
    dc.Edit();
    try {
        change(dc);
        dc.WriteAudit(1);
    } catch (...) {
        dc.Cancel();
        throw;
    }
    dc.Cancel();
    return true;
}
