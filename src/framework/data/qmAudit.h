// The audit trail writer: one row of table _Audit for every data change of
// an audited data component and for every entry into the program, a
// company, the system or a module window.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TkxConnection;
class TkxDBCommand;
class TkxParam;

class TAuditComponent : public QObject {
public:
    explicit TAuditComponent(QObject* owner = nullptr);
    ~TAuditComponent() override;

    // Binds the writer to a connection (nullptr: writes nothing) and
    // prepares its insert. Forgets the last access row written.
    void SetConnection(TkxConnection* connection);
    TkxConnection* Connection() const;

    // A data-change row (action 0 insert, 1 modify, 2 delete). Written when
    // data changes are audited, or always when lock is true. A company or
    // user below 0 is written as null.
    void LogDataChange(int company, int userCode, bool lock, const QString& comment, const QString& keyId,
                       const QString& tableName, int action);
    // An access row (action 0 program, 1 company, 2 system, 3 module).
    // Module entries are written only when module access is audited (or with
    // lock), and not again for the same user and module within 3 minutes of
    // the last access row written.
    void LogModuleAccess(int company, int userCode, bool lock, const QString& comment, const QString& name, int action);

    // Name of this workstation, written with every row.
    QString Device;
    // The clock of the 3-minute rule.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

private:
    void SetCommon(int company, int userCode, bool lock, const QString& comment, int action);

    TkxDBCommand* m_command;
    // Cleared when the connection goes, so that a late row is dropped, not a crash.
    QPointer<TkxConnection> m_connection;
    TkxParam* m_company = nullptr;
    TkxParam* m_userCode = nullptr;
    TkxParam* m_device = nullptr;
    TkxParam* m_tableId = nullptr;
    TkxParam* m_action = nullptr;
    TkxParam* m_tableName = nullptr;
    TkxParam* m_keyId = nullptr;
    TkxParam* m_comment = nullptr;
    TkxParam* m_lock = nullptr;
    int m_lastUser = -1;
    QString m_lastName;
    QDateTime m_lastTime;
};

// The program's one writer (nullptr before CreateAuditComponent).
TAuditComponent* AuditWriter();
// Replaces the writer by a new one without connection; sets the session's
// workstation name.
void CreateAuditComponent();
void FreeAuditComponent();

// Deletes the unlocked rows of the table id (0 data changes, 1 accesses)
// dated on the given day or before.
void PurgeAudit(TkxConnection& connection, int tableId, const QDate& date);
