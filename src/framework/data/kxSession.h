// Process-wide values of the session that the main window sets: the open
// company, the logged-in user and his rights, the working date and the
// audit switches. Framework and business code read them.
#pragma once

#include <QDate>
#include <QString>

struct TkxSession {
    // Registry key of the database profile ("\Software\VAVAZ\ZIZIZUVI\DB_" + profile).
    QString ProfileRegistryKey;
    QString ProfileName;

    int CurrentCompany = 0;          // number of the open company
    QString CurrentCompanyName;
    int CurrentUserNumber = 0;       // number of the logged-in user
    QString CurrentUserGroup;        // his group code
    QString CurrentUserLogin;        // his login
    bool UserCanDesign = false;
    bool UserCanDelete = false;
    int UserUsesOutlook = 0;
    QDate WorkingDate;               // null: today

    bool AuditDataChanges = false;
    bool AuditModuleAccess = false;
    QString WorkstationName;
};

TkxSession& Session();

// Shorthands under the names the program uses.
inline int CurrentCompany() { return Session().CurrentCompany; }
inline int CurrentUserNumber() { return Session().CurrentUserNumber; }
inline const QString& CurrentUserGroup() { return Session().CurrentUserGroup; }
inline const QString& CurrentUserLogin() { return Session().CurrentUserLogin; }
// The working date: the one set by the user, else today.
QDate WorkingDate();

// The registry key of a database profile.
QString ProfileKeyOf(const QString& profile);
