/*
 * Loads the audit history of a record, or of a set of records, into an in-memory table, and purges
 * old audit rows. HistoryFilterOf describes what is wanted in a filter; LoadRecordHistory turns
 * that filter into one query and copies its result into the table, with AgeText and LastKeySegment
 * shaping two of the columns. Filter and query rely on the same key separator, or the text sought
 * would not match the stored keys. PurgeAuditHistory stands apart from this path and logs each
 * deletion before it carries it out.
 */
#include "app/qzAuditoriaDataComponent.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/dmAudit.h"
#include "framework/data/qmAudit.h"

namespace app {

namespace {

const QString kKeySeparator = QStringLiteral(";");

// The key's text with the LIKE wild cards and the escape character made plain.
QString EscapeLike(const QString& text)
{
    // Each special character gets a "!" in front, the character named by the ESCAPE clause in
    // LoadRecordHistory: "10%;A_1" becomes "10!%;A!_1", and "!" becomes "!!". Without it a key
    // "A_1" would also find "AB1".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_') out += u'!';
        out += c;
    }
    return out;
}

// An empty value still takes its place when the texts are joined: the key (1, empty, 3) gives
// "1;;3", so later values do not move up.
QString ValueText(const Variant& v)
{
    return v.IsEmpty() ? QString() : v.ToString();
}

// Texts in the order of the primary key. HistoryFilterOf joins them with ";" to search,
// HistoryCaptionOf with " - " to show.
QStringList KeyTexts(TkxDataComponent& dc)
{
    QStringList texts;
    for (const Variant& v : dc.GetPKValues().Elements()) texts << ValueText(v);
    return texts;
}

} // namespace

// The field names are a contract with LoadRecordHistory, which looks each one up by name while it
// fills a row.
void TdcAuditoriaDataComponent::DefineFields()
{
    TkxIntegerField* id = AddIntegerField(QStringLiteral("Id"));
    id->SetDisplayLabel(QStringLiteral("Id"));
    id->SetVisible(false);
    TkxSmallintField* company = AddSmallintField(QStringLiteral("Company"));
    company->SetDisplayLabel(QStringLiteral("Empresa"));
    company->SetVisible(false);
    TkxStringField* periode = AddStringField(QStringLiteral("Periode"), 20);
    periode->SetDisplayLabel(QStringLiteral("Cuando"));
    periode->SetDisplayWidth(12);
    TkxDateTimeField* date = AddDateTimeField(QStringLiteral("Date"));
    date->SetDisplayLabel(QStringLiteral("Fecha"));
    date->SetDisplayFormat(QStringLiteral("ddd dd-mm-yy   hh:mm"));
    date->SetDisplayWidth(25);
    // Only the shown text of a date that has a value is replaced; for editing or a null date the
    // text stays as it was passed in.
    date->OnGetText = [](TField* f, QString& text, bool displayText) {
        if (displayText && !f->IsNull()) text = FormatDateTime(f->DisplayFormat(), f->AsDateTime());
    };
    TkxStringField* key = AddStringField(QStringLiteral("KeyId"), 100);
    key->SetDisplayLabel(QStringLiteral("Clave"));
    key->SetDisplayWidth(12);
    TkxSmallintField* action = AddSmallintField(QStringLiteral("Action"));
    action->SetDisplayLabel(QStringLiteral("Acción"));
    action->SetDisplayFormat(JoinOptions(AuditDataActionTexts()));
    TkxStringField* comment = AddStringField(QStringLiteral("Comment"), 250);
    comment->SetDisplayLabel(QStringLiteral("Detalles"));
    comment->SetDisplayWidth(30);
    TkxStringField* userName = AddStringField(QStringLiteral("UserName"), 50);
    userName->SetDisplayLabel(QStringLiteral("Nombre Usuario"));
    userName->SetDisplayWidth(20);
    TkxStringField* user = AddStringField(QStringLiteral("User"), 25);
    user->SetDisplayLabel(QStringLiteral("Usuario"));
    user->SetDisplayWidth(12);
    TkxStringField* device = AddStringField(QStringLiteral("Device"), 50);
    device->SetDisplayLabel(QStringLiteral("Dispositivo"));
    device->SetDisplayWidth(12);
}

QString AgeText(const QDateTime& date, const QDate& today)
{
    // Calendar days are counted, not spans of 24 hours: a change made at 23:50 is "Ayer" twenty
    // minutes later.
    const qint64 days = date.date().daysTo(today);
    if (days == 0) return QStringLiteral("Hoy");
    if (days == 1) return QStringLiteral("Ayer");
    return QString::number(days) + QStringLiteral(" dias");
}

QString LastKeySegment(const QString& text, const QString& separator)
{
    // An empty separator would match at a position of its own, so it counts as not found. "3;A;7"
    // gives "7"; a text that ends in the separator gives an empty text.
    const qsizetype at = separator.isEmpty() ? -1 : text.lastIndexOf(separator);
    return at < 0 ? text : text.mid(at + separator.size());
}

QString JoinKeyPrefix(const Variant& keyValues, const QString& separator)
{
    // A single value has no last part to drop, so it is the whole prefix. An array of one element,
    // in contrast, gives an empty text.
    if (!keyValues.IsArray()) return ValueText(keyValues);
    const VariantList& values = keyValues.ToArray();
    QStringList texts;
    for (int i = 0; i + 1 < values.size(); ++i) texts << ValueText(values[i]);
    return texts.join(separator);
}

void ListUserTables(TkxConnection& connection, QStringList& list)
{
    list.clear();
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(connection.Dialect().BaseTablesQuery());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        QString name = q.Fields()[0]->AsString();
        // This keeps tables such as _Audit out of the list.
        if (name.startsWith(u'_')) continue;
        // A server that folds names to lower case: the program's spelling.
        if (const TkxTableDecl* declared = FindDeclaredTable(name)) name = declared->Name;
        list << name;
    }
}

void LoadRecordHistory(TkxConnection& connection, const TRecordHistoryFilter& filter, TdcAuditoriaDataComponent& table,
                       const QDate& today)
{
    TDataSet* t = table.DataSet();
    // Controls bound to the table would otherwise follow every appended row.
    t->DisableControls();
    // A table its window shows read-only is still filled here.
    struct Enable {
        TDataSet* t;
        bool readOnly;
        // The destructor also runs when the query or a Post throws, so the table does not stay
        // writable or its controls disabled. The old read-only flag is captured before the line
        // below clears it.
        ~Enable()
        {
            t->SetReadOnly(readOnly);
            t->EnableControls();
        }
    } enable{t, t->ReadOnly()};
    t->SetReadOnly(false);
    t->Close();
    t->Open();

    // The copy loop reads these columns by position, 0 to 8, so a change of order here needs the
    // same change there. The LEFT JOIN keeps audit rows whose user is not in Usuarios.
    QStringList sql{QStringLiteral("SELECT _Audit.Date, _Audit.KeyId, Usuarios.Login, _Audit.Action, _Audit.Comment, "
                                   "_Audit.Device, Usuarios.Nombre, _Audit.Id, _Audit.Company"),
                    QStringLiteral("FROM _Audit LEFT JOIN Usuarios ON (_Audit.UserCode = Usuarios.ID)")};
    // With KeyText "3;A" the set takes "3;A" and "3;A;7" but not "3;AB;7", because ";" is added
    // before the "%". The parentheses keep the table and company conditions in force for both
    // sides of the OR.
    if (filter.WholeSet)
        sql << QStringLiteral("WHERE (_Audit.KeyId = :PARAM_KEY OR _Audit.KeyId LIKE :PARAM_PREFIX ESCAPE '!')");
    else
        sql << QStringLiteral("WHERE _Audit.KeyId = :PARAM_KEY");
    sql << QStringLiteral("     AND _Audit.TableName = :PARAM_TABLE");
    if (filter.Company >= 0) sql << QStringLiteral(" AND _Audit.Company = :PARAM_COMPANY");
    // Id settles the order of rows that share the same Date.
    sql << QStringLiteral("ORDER BY _Audit.Date DESC, _Audit.Id DESC");

    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(sql.join(u'\n'));
    q.ParamByName(QStringLiteral("PARAM_KEY")).SetValue(filter.KeyText);
    if (filter.WholeSet)
        q.ParamByName(QStringLiteral("PARAM_PREFIX")).SetValue(EscapeLike(filter.KeyText + kKeySeparator) + u'%');
    q.ParamByName(QStringLiteral("PARAM_TABLE")).SetValue(filter.TableName);
    // The parameter exists only when the same test added its condition to the text above, so both
    // tests must change together.
    if (filter.Company >= 0) q.ParamByName(QStringLiteral("PARAM_COMPANY")).SetValue(filter.Company);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        auto field = [&](int i) { return q.Fields()[i]; };
        t->Append();
        const QDateTime date = field(0)->AsDateTime();
        t->FieldByName(QStringLiteral("Date"))->SetAsDateTime(date);
        t->FieldByName(QStringLiteral("Periode"))->SetAsString(AgeText(date, today));
        t->FieldByName(QStringLiteral("KeyId"))->SetAsString(LastKeySegment(field(1)->AsString(), kKeySeparator));
        t->FieldByName(QStringLiteral("Action"))->SetValue(field(3)->Value());
        t->FieldByName(QStringLiteral("Comment"))->SetAsString(field(4)->AsString());
        t->FieldByName(QStringLiteral("Device"))->SetAsString(field(5)->AsString());
        t->FieldByName(QStringLiteral("UserName"))->SetAsString(field(6)->AsString());
        t->FieldByName(QStringLiteral("User"))->SetAsString(field(2)->AsString());
        t->FieldByName(QStringLiteral("Id"))->SetValue(field(7)->Value());
        t->FieldByName(QStringLiteral("Company"))->SetValue(field(8)->Value());
        t->Post();
    }
    t->First();
}

TRecordHistoryFilter HistoryFilterOf(TkxDataComponent& dc, bool wholeSet)
{
    TRecordHistoryFilter filter;
    filter.TableName = dc.TableName();
    filter.WholeSet = wholeSet;
    // For the key (3, A, 7) a whole set searches "3;A" and a single record "3;A;7".
    filter.KeyText = wholeSet ? JoinKeyPrefix(dc.GetPKValues(), kKeySeparator) : KeyTexts(dc).join(kKeySeparator);
    // A table not kept per company gets -1, which leaves the company condition out of the query.
    filter.Company = dc.PerCompany() ? CurrentCompany() : -1;
    return filter;
}

QString HistoryCaptionOf(TkxDataComponent& dc, bool wholeSet)
{
    QStringList values = KeyTexts(dc);
    // A key of one value keeps it, in step with JoinKeyPrefix, so the caption still names
    // something.
    if (wholeSet && values.size() > 1) values.removeLast();
    return QStringLiteral("Auditoria cambios - ") + dc.GetCaption() + QStringLiteral(": ") + values.join(QStringLiteral(" - "));
}

void PurgeAuditHistory(TkxConnection& connection, bool accesses, bool changes, const QDate& date)
{
    TAuditComponent writer;
    writer.SetConnection(&connection);
    const QString until = QStringLiteral(" hasta la Fecha: ") + date.toString(QStringLiteral("dd/MM/yyyy"));
    const QString table = QStringLiteral("Auditoría");
    if (accesses) {
        // The row is written before the purge and locked (the true argument), so the purge that
        // follows leaves it in place even when its own date falls within the range.
        writer.LogDataChange(-1, CurrentUserNumber(), true, QStringLiteral("Borrado Histórico Auditoría Accesos") + until,
                             QString(), table, 2);
        // The number selects the kind to purge: 1 for accesses here, 0 for data changes below.
        PurgeAudit(connection, 1, date);
    }
    if (changes) {
        writer.LogDataChange(-1, CurrentUserNumber(), true,
                             QStringLiteral("Borrado Histórico Auditoría de Cambios en Tablas") + until, QString(), table, 2);
        PurgeAudit(connection, 0, date);
    }
}

} // namespace app
