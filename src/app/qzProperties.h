// The database-wide settings of _Properties: the schema version and the
// security policy (audit switches, password and login rules). The policy is
// copied into the session values (kxSession.h) that the login, the audit
// writer and the password dialog read: AuditDataChanges, AuditModuleAccess,
// PasswordRequiredOn, PasswordExpiryDays, PasswordStrengthPercent and
// MaxLoginAttempts. Database errors reach the caller.
#pragma once

class TkxConnection;

namespace app {

// The schema version this program expects.
inline constexpr int kDatabaseVersion = 82;
inline constexpr int kDatabaseRevision = 0;
// The version whose upgrade creates every row trigger of an older version
// again: their functions since find their rows by key whatever the plans
// they kept.
inline constexpr int kRowTriggersByKeyVersion = 42;

// The version and revision of the first row; both 0 when there is none.
void ReadVersion(TkxConnection& connection, int& version, int& rev);
// Inserts the version row.
void WriteVersion(TkxConnection& connection, int version, int rev);
// Sets the session's policy values from the first row (left as they are
// when the table has no row).
void ReadSecurityPolicy(TkxConnection& connection);
// Writes the session's policy values to every row. A logged-in user who is
// no administrator is refused (EkxException kxNoPermissionMessage).
void WriteSecurityPolicy(TkxConnection& connection);

} // namespace app
