/*
 * Writes audit rows to the _Audit table through a single parameterised insert that is bound once
 * and executed for each row. SetConnection looks up the parameters, SetCommon fills those that
 * both kinds of row share, and each Log method adds its own and executes. The program's one writer
 * starts without a connection, and until SetConnection gives it one the Log methods return without
 * writing. PurgeAudit stands apart: it uses its own command and the connection it is given.
 */
#include "framework/data/qmAudit.h"

#include "framework/data/UTWSInfo.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"

#include <cstdlib>
#include <memory>

namespace {

const QString kInsertSql = QStringLiteral(
    "INSERT INTO _Audit (Company, UserCode, Device, TableId, Action, TableName, KeyId, Comment, Lock) "
    "VALUES (:Company, :UserCode, :Device, :TableId, :Action , :TableName, :KeyId, :Comment, :Lock)");

// Widths of the Device, KeyId and Comment columns.
constexpr int kDeviceSize = 50;
constexpr int kKeySize = 100;
constexpr int kCommentSize = 250;

// Access rows of the same module and user closer than this are not repeated.
constexpr qint64 kModuleRepeatMinutes = 3;
constexpr int kModuleAction = 3;

Variant NullIfNegative(int value)
{
    return value < 0 ? Variant::Null() : Variant(value);
}

// Leaves room for the dots: a key of 101 characters becomes its first 96 plus three dots, 99 in
// all, while one of exactly 100 is kept whole.
QString CutKey(const QString& key)
{
    return key.size() <= kKeySize ? key : key.left(kKeySize - 4) + QStringLiteral("...");
}

// Works like CutKey with a four-character ending: 251 characters become 245 plus 4, or 249.
QString CutComment(const QString& comment)
{
    return comment.size() <= kCommentSize ? comment : comment.left(kCommentSize - 5) + QStringLiteral(";...");
}

std::unique_ptr<TAuditComponent>& Writer()
{
    static std::unique_ptr<TAuditComponent> writer;
    return writer;
}

} // namespace

TAuditComponent::TAuditComponent(QObject* owner)
    : QObject(owner), Device(TWorkStationInfo::GetName()), m_command(new TkxDBCommand(this))
{
}

TAuditComponent::~TAuditComponent() = default;

void TAuditComponent::SetConnection(TkxConnection* connection)
{
    m_connection = connection;
    m_command->SetConnection(connection);
    if (connection) {
        m_command->SetCommandText(kInsertSql);
        m_company = &m_command->ParamByName(QStringLiteral("Company"));
        m_userCode = &m_command->ParamByName(QStringLiteral("UserCode"));
        m_device = &m_command->ParamByName(QStringLiteral("Device"));
        m_tableId = &m_command->ParamByName(QStringLiteral("TableId"));
        m_action = &m_command->ParamByName(QStringLiteral("Action"));
        m_tableName = &m_command->ParamByName(QStringLiteral("TableName"));
        m_keyId = &m_command->ParamByName(QStringLiteral("KeyId"));
        m_comment = &m_command->ParamByName(QStringLiteral("Comment"));
        m_lock = &m_command->ParamByName(QStringLiteral("Lock"));
        // Prepared now when the connection is open; otherwise at the first row.
        if (connection->GetConnected()) connection->Prepare(kInsertSql);
    }
    // No user and no valid time are remembered, so the first module entry on the new connection is
    // never taken for a repeat.
    m_lastUser = -1;
    m_lastName.clear();
    m_lastTime = QDateTime();
}

TkxConnection* TAuditComponent::Connection() const
{
    return m_connection;
}

void TAuditComponent::SetCommon(int company, int userCode, bool lock, const QString& comment, int action)
{
    m_company->SetValue(NullIfNegative(company));
    m_userCode->SetValue(NullIfNegative(userCode));
    // A device name longer than the column would make every insert fail.
    m_device->SetValue(Device.left(kDeviceSize));
    m_action->SetValue(action);
    m_comment->SetValue(CutComment(comment));
    m_lock->SetValue(lock ? 1 : 0);
}

void TAuditComponent::LogDataChange(int company, int userCode, bool lock, const QString& comment, const QString& keyId,
                                    const QString& tableName, int action)
{
    if (!(Session().AuditDataChanges || lock) || !m_connection) return;
    SetCommon(company, userCode, lock, comment, action);
    m_tableId->SetValue(0);
    m_tableName->SetValue(tableName);
    m_keyId->SetValue(CutKey(keyId));
    // The command traces its text when the SQL trace is active.
    m_command->Execute();
}

void TAuditComponent::LogModuleAccess(int company, int userCode, bool lock, const QString& comment, const QString& name,
                                      int action)
{
    if (!(lock || Session().AuditModuleAccess || action != kModuleAction) || !m_connection) return;
    const QDateTime now = Clock();
    // Whole minutes are compared: 179 seconds give 2 and the row is skipped, 180 give 3 and it is
    // written. The absolute value makes the rule hold also when the clock has been set back.
    if (action == kModuleAction && userCode == m_lastUser && name == m_lastName && m_lastTime.isValid() &&
        std::llabs(m_lastTime.secsTo(now)) / 60 < kModuleRepeatMinutes)
        return;
    SetCommon(company, userCode, lock, comment, action);
    m_tableId->SetValue(1);
    m_tableName->SetValue(name);
    m_keyId->SetValue(Variant::Null());
    m_command->Execute();
    // Remembered only after the insert, so that a row whose insert raised does not suppress the
    // next attempt. Rows of other actions are remembered too: entering a company between two
    // entries into the same module makes the second one count as new.
    m_lastUser = userCode;
    m_lastName = name;
    m_lastTime = now;
}

TAuditComponent* AuditWriter()
{
    return Writer().get();
}

void CreateAuditComponent()
{
    // The old writer is destroyed before the new one is built, so two never exist at once.
    Writer().reset();
    Session().WorkstationName = TWorkStationInfo::GetName();
    Writer() = std::make_unique<TAuditComponent>();
    Writer()->Device = Session().WorkstationName;
}

void FreeAuditComponent()
{
    Writer().reset();
}

void PurgeAudit(TkxConnection& connection, int tableId, const QDate& date)
{
    TkxDBCommand cmd;
    cmd.SetConnection(&connection);
    cmd.SetCommandTimeout(0);
    cmd.SetCommandText(QStringLiteral("DELETE FROM _Audit WHERE TableId = :TableId AND Lock = 0 AND Date <= :Date"));
    cmd.ParamByName(QStringLiteral("TableId")).SetValue(tableId);
    // The last instant of the day: rows stamped during that day go too.
    cmd.ParamByName(QStringLiteral("Date")).SetValue(QDateTime(date, QTime(23, 59, 59, 999)));
    cmd.Execute();
}
