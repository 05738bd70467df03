/*
 * Moves the schema version and the security policy between the _Properties table and the program.
 * Both readers go through PropertiesReader, which fetches a single row, and both cope with an
 * empty table. The policy travels by way of the session: ReadSecurityPolicy fills it, and
 * WriteSecurityPolicy saves whatever it holds at that moment, so a caller changes the session
 * values first.
 */
#include "app/qzProperties.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"

namespace app {

namespace {

// A forward-only read of the first row of _Properties.
struct PropertiesReader {
    // The query is opened in the constructor and stays open as long as the reader. Callers must
    // test IsEmpty before Int, and can ask only for the columns they named.
    TkxQuery Query;
    explicit PropertiesReader(TkxConnection& connection, const QString& columns)
    {
        Query.SetConnection(&connection);
        Query.SetSQL({QStringLiteral("SELECT ") + columns, QStringLiteral("FROM"), QStringLiteral("    _Properties")});
        Query.SetMaxRecords(1);
        Query.Open();
    }
    int Int(const char* name) const { return Query.FieldByName(QString::fromLatin1(name))->AsInteger(); }
};

// Keeps the low 16 bits, so the result lies between 0 and 65535: 90 stays 90, while 70000 becomes
// 4464.
quint16 Word(int value)
{
    return quint16(value & 0xFFFF);
}

const char* Flag(bool value)
{
    return value ? "1" : "0";
}

} // namespace

void ReadVersion(TkxConnection& connection, int& version, int& rev)
{
    PropertiesReader r(connection, QStringLiteral("Version, Rev"));
    version = r.Query.IsEmpty() ? 0 : r.Int("Version");
    rev = r.Query.IsEmpty() ? 0 : r.Int("Rev");
}

// Adds a row and changes no existing one; the policy columns are not named, so the table's own
// definition decides their values.
void WriteVersion(TkxConnection& connection, int version, int rev)
{
    TkxDBCommand command;
    command.SetConnection(&connection);
    command.SetCommandTimeout(4000);
    command.SetCommandText(QStringLiteral("INSERT INTO _Properties (Version, Rev) VALUES ( %1, %2)").arg(version).arg(rev));
    command.Execute();
}

void ReadSecurityPolicy(TkxConnection& connection)
{
    PropertiesReader r(connection, QStringLiteral("AuditDataChanges, AuditAccessToModules, PasswordRequired, "
                                                  "PolicyDaysofChangingPassword, PasswordStrengthPercentage, "
                                                  "MaxNumberLoginAttempts"));
    // Leaving before the session is touched keeps the policy values it already had.
    if (r.Query.IsEmpty()) return;
    TkxSession& s = Session();
    s.AuditDataChanges = r.Int("AuditDataChanges") != 0;
    s.AuditModuleAccess = r.Int("AuditAccessToModules") != 0;
    s.PasswordRequiredOn = r.Int("PasswordRequired") != 0;
    s.PasswordExpiryDays = Word(r.Int("PolicyDaysofChangingPassword"));
    s.PasswordStrengthPercent = Word(r.Int("PasswordStrengthPercentage"));
    s.MaxLoginAttempts = Word(r.Int("MaxNumberLoginAttempts"));
}

void WriteSecurityPolicy(TkxConnection& connection)
{
    // The policy binds every user: only administrators change it.
    if (Session().UserLoggedIn && !IsAdministrator()) throw EkxException(kxNoPermissionMessage);
    const TkxSession& s = Session();
    // Flags go out as 1 or 0 and the rest as plain integers, so no value needs quoting. There is
    // no WHERE clause: every row gets the same policy.
    const QString text = QStringLiteral("UPDATE _Properties SET ") + QStringLiteral(" AuditDataChanges = ") +
                         QLatin1String(Flag(s.AuditDataChanges)) + QStringLiteral(" , AuditAccessToModules = ") +
                         QLatin1String(Flag(s.AuditModuleAccess)) + QStringLiteral(" , PasswordRequired = ") +
                         QLatin1String(Flag(s.PasswordRequiredOn)) + QStringLiteral(" , PolicyDaysofChangingPassword = ") +
                         QString::number(s.PasswordExpiryDays) + QStringLiteral(" , PasswordStrengthPercentage = ") +
                         QString::number(s.PasswordStrengthPercent) + QStringLiteral(" , MaxNumberLoginAttempts = ") +
                         QString::number(s.MaxLoginAttempts);
    TkxDBCommand command;
    command.SetConnection(&connection);
    command.SetCommandText(text);
    command.Execute();
}

} // namespace app
