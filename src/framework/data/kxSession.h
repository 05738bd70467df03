// Process-wide values of the session that the main window sets: the open
// company, the logged-in user and his rights, the working date and the
// audit switches. Framework and business code read them.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>

struct TkxSession {
    // Registry key of the database profile ("\Software\VAVAZ\ZIZIZUVI\DB_" + profile).
    QString ProfileRegistryKey;
    QString ProfileName;

    int CurrentCompany = 0;          // number of the open company
    QString CurrentCompanyName;
    int CurrentUserNumber = 0;       // number (ID) of the logged-in user
    QString CurrentUserGroup;        // his group code
    QString CurrentUserLogin;        // his login
    QString CurrentUserName;         // his full name
    // A user logged in and his rights below were read (the data actions
    // follow them from then on).
    bool UserLoggedIn = false;
    QDate WorkingDate;               // null: today

    // The logged-in user's rights and preferences (the users table's record
    // of him, copied at login).
    QString CurrentCentre = QStringLiteral("Central");
    bool UserRestrictedAreaAccess = false; // may enter restricted areas
    bool UserCanDesign = false;
    bool UserCanDelete = false;
    bool UserCanChangePrices = false;
    bool UserCanChangeCentre = false;
    int UserEmployee = 0;            // staff code
    QString UserSalesAgent;          // sales agent code, trimmed
    int UserCustomersRight = 0;      // 0 read and write, 1 read only
    int UserSuppliersRight = 0;
    int UserProductsRight = 0;
    int UserUsesOutlook = 0;         // mail client: 0 default, 1 Outlook
    bool CRMOwnCustomersOnly = false;
    bool CRMOwnActivitiesOnly = false;

    // Database-wide policy read from _Properties at start-up; the values
    // here are those in force before the first read.
    bool AuditDataChanges = false;
    bool AuditModuleAccess = false;
    bool PasswordRequiredOn = false;
    quint16 PasswordExpiryDays = 60;
    quint16 PasswordStrengthPercent = 80;
    quint16 MaxLoginAttempts = 5;

    QString WorkstationName;
};

TkxSession& Session();

// The open company's options that framework code reads. The company
// library fills them whole each time a company opens (LoadCompanySettings);
// they stay empty until then.
struct TkxCompanyOptions {
    QString CarpetaVinculos;            // root folder of linked files
    QString CarpetaImagenesProductos;   // folder of product pictures; empty: not defined
    std::array<QString, 26> SerieFmtDoc; // print format of series A to Z, at letter - 'A'
    QString EANPesoDigitosPrefijo;      // prefix of weight barcodes
    QString DiasPago;                   // payment days for purchases: three two-digit days
    QDateTime PeriodoProtegido;         // protected period; null when not set
    QString CertificadoDigital;         // the company's certificate (PKCS#12 file); empty: none
    QString CertificadoContrasenyaSellada; // its password, sealed (kxSecretBox.h); opened only to sign
};
TkxCompanyOptions& CompanyOptions();

// Shorthands under the names the program uses.
inline int CurrentCompany() { return Session().CurrentCompany; }
inline int CurrentUserNumber() { return Session().CurrentUserNumber; }
inline const QString& CurrentUserGroup() { return Session().CurrentUserGroup; }
inline const QString& CurrentUserLogin() { return Session().CurrentUserLogin; }
// True when the group is the administrators' group ("admin" in any letter case).
bool IsAdministratorsGroup(const QString& group);
// True when the logged-in user belongs to the administrators' group.
inline bool IsAdministrator() { return IsAdministratorsGroup(CurrentUserGroup()); }
// The working date: the one set by the user, else today.
QDate WorkingDate();

// The registry key of a database profile.
QString ProfileKeyOf(const QString& profile);
