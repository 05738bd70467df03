/*
 * Holds the process's single session and single set of company options, each built on first call
 * and returned by reference, so all callers share one object.
 */
#include "framework/data/kxSession.h"

TkxSession& Session()
{
    static TkxSession session;
    return session;
}

TkxCompanyOptions& CompanyOptions()
{
    static TkxCompanyOptions options;
    return options;
}

QDate WorkingDate()
{
    const QDate d = Session().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

QString ProfileKeyOf(const QString& profile)
{
    return QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\DB_") + profile;
}

bool IsAdministratorsGroup(const QString& group)
{
    return group.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0;
}
