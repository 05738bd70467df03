/*
 * Builds the database script from the table declarations or reads it from an XML file, and runs it
 * to create or upgrade a database. Creation makes the empty database, runs the statements, adds
 * the version and the first users, loads the designs, formats and help texts, and drops the
 * database again if it is not completed. An upgrade sorts the revisions and runs those newer than
 * _Properties says, each in its own transaction, up to the first failure. The service user's
 * random password passes from RunCreationScript to CreateDatabase, which stores it as a secret
 * under the database's name.
 */
#include "app/kxBDScript.h"

#include "app/appSchema.h"
#include "app/kxHelpXML.h"
#include "app/qzPasswordPolicy.h"
#include "app/qzProperties.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace app {

const QString kUpgradeStart = QStringLiteral("Iniciando Actualización...");
const QString kUpgradeSuccess = QStringLiteral("Proceso Finalizado Correctamente.");
const QString kUpgradeFailure = QStringLiteral("*** Proceso Finalizado INCORRECTAMENTE *****");

namespace {

const QString kStars = QString(44, u'*');
const QString kServiceGroup = QStringLiteral("Servicio");

// Built on first use, so the import can be installed from any static initializer. While none is
// set, CreateDatabase skips the formats.
TkxFormatsImport& FormatsImport()
{
    static TkxFormatsImport import;
    return import;
}

// Writes the separator that SplitScriptBatch looks for, GO alone on its line, after every
// statement including the last. The two must change together.
QString JoinBatch(const QStringList& statements)
{
    QString batch;
    for (const QString& s : statements) batch += s + QStringLiteral("\nGO\n");
    return batch;
}

// Draws 20 characters from the system's random generator. The alphabet has 57 characters and
// leaves out I, O, l, 0 and 1, which are easily misread; bounded(57) gives 0 to 56, so the index
// stays inside it.
QString RandomServicePassword()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString pw;
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 20; ++i) pw += alphabet.at(int(random->bounded(quint32(alphabet.size()))));
    return pw;
}

// The join makes both rows necessary: a user Admin whose group row is missing does not count.
// RunCreationScript uses this to notice an ignored statement that left the database without its
// administrator.
bool HasAdministrator(TkxConnection& connection)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT 1 FROM Usuarios u JOIN UsuariosGrupos g ON g.Nombre = u.Grupo "
                                "WHERE u.Login = 'Admin' AND g.Nombre = 'Admin'"));
    q.Open();
    return !q.IsEmpty();
}

// Inserts the group before the user that names it. It opens no transaction of its own;
// RunCreationScript calls it inside one, so a failure of the second insert also undoes the first.
void AddServiceUser(TkxConnection& connection, const QString& password)
{
    TkxDBCommand group;
    group.SetConnection(&connection);
    group.SetCommandText(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre, Descripcion) VALUES (:PARAM_GRUPO, :PARAM_DESC)"));
    group.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(kServiceGroup);
    group.ParamByName(QStringLiteral("PARAM_DESC")).SetValue(QStringLiteral("Servicio desatendido"));
    group.Execute();
    TkxDBCommand user;
    user.SetConnection(&connection);
    // The date of the password marks it as the database's own.
    user.SetCommandText(QStringLiteral("INSERT INTO Usuarios (ID, Nombre, Login, Password, Grupo, Centro, UltimoCambioPassword) "
                                       "VALUES (1, :PARAM_LOGIN, :PARAM_LOGIN2, :PARAM_PASSWORD, :PARAM_GRUPO, 'Central', :PARAM_FECHA)"));
    user.ParamByName(QStringLiteral("PARAM_LOGIN")).SetValue(ServiceUserLogin());
    user.ParamByName(QStringLiteral("PARAM_LOGIN2")).SetValue(ServiceUserLogin());
    user.ParamByName(QStringLiteral("PARAM_PASSWORD")).SetValue(HashPassword(password));
    user.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(kServiceGroup);
    // EnsureOwnServicePassword replaces only a password without a date, so this value keeps it
    // from changing the password of a database made here.
    user.ParamByName(QStringLiteral("PARAM_FECHA")).SetValue(QDateTime::currentDateTime());
    user.Execute();
}

// Calls a part of the progress when it is set.
template <typename F, typename... A>
void Tell(const F& f, A&&... args)
{
    if (f) f(std::forward<A>(args)...);
}

// Leaves out a zero revision: 26 and 0 give "26", 26 and 3 give "26.3".
QString VersionText(int version, int revision)
{
    return revision == 0 ? QString::number(version) : QStringLiteral("%1.%2").arg(version).arg(revision);
}

} // namespace

// ------------------------------------------------------------ the script

QStringList SplitScriptBatch(const QString& batch)
{
    // GO separates only when it fills a whole line between two line breaks, with Unix or Windows
    // endings, so the letters inside a statement do no harm.
    static const QRegularExpression separator(QStringLiteral("\\r?\\nGO\\r?\\n"));
    QStringList pieces;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = separator.globalMatch(batch);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        pieces << batch.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
    }
    // The text after the last separator counts only if there is some: "A\nGO\nB\nGO\n" gives A and
    // B with no empty third piece, and "A\nGO\nB" gives the same two.
    if (from < batch.size()) pieces << batch.mid(from);
    return pieces;
}

// Compares the numbers and not their text, so 26.2 comes before 26.10. Revisions with equal
// numbers keep the script's order; UpgradeDatabase then runs the first and skips the others.
QList<TkxScriptRevision> SortedRevisions(QList<TkxScriptRevision> revisions)
{
    std::stable_sort(revisions.begin(), revisions.end(), [](const TkxScriptRevision& a, const TkxScriptRevision& b) {
        return a.Version != b.Version ? a.Version < b.Version : a.Revision < b.Revision;
    });
    return revisions;
}

// Produces two independent parts: the creation, with the tables as they are declared now, and one
// revision per version that changed something. If the last revision falls short of the script's
// own numbers, a closing one only sets them: with changes up to 24 and a script at 26.3, the
// revisions end with 24.0 and 26.3.
TkxDatabaseScript GenerateDatabaseScript(const TkxDialect& dialect, const QList<TkxTableDecl>& tables, int version,
                                         int revision, const QList<TkxRowTriggerDecl>& triggers)
{
    TkxDatabaseScript script;
    script.VersionText = QString::number(version);
    script.RevisionText = QString::number(revision);
    script.HasCreation = true;
    QStringList creation;
    // All the tables come before the triggers, because a trigger can only be made on a table that
    // exists.
    for (const TkxTableDecl& t : tables) creation << CreateTableStatements(dialect, t);
    for (const TkxRowTriggerDecl& t : triggers) creation << RowTriggerStatements(dialect, t);
    script.Creation = JoinBatch(creation);
    for (int v = 1; v <= version; ++v) {
        QStringList statements;
        // The tables this version makes again (SQLite): dropping the old one
        // took its row triggers with it.
        QStringList remade;
        for (const TkxTableDecl& t : tables) {
            if (t.Version == v) {
                // As that version had it: its later columns come with their own versions.
                statements << CreateTableStatements(dialect, TableAtVersion(t, v));
                // A table born in this version has nothing to upgrade yet; its later changes are
                // picked up when the loop reaches their versions.
                continue;
            }
            const QStringList upgrade = UpgradeTableStatements(dialect, t, v);
            // A remade table is recognised by this exact statement in the list, so the text must
            // stay equal to what UpgradeTableStatements writes. Names are kept in lower case
            // because the trigger's table name is compared in lower case below.
            if (upgrade.contains(QStringLiteral("DROP TABLE ") + dialect.QuoteIdentifier(t.Name))) remade << t.Name.toLower();
            statements << upgrade;
        }
        // A trigger is written in the version that introduces it. An older one is written again in
        // kRowTriggersByKeyVersion, in the version given by its RewrittenIn, and whenever its
        // table was remade. A trigger newer than v is left out, since its own version will bring
        // it.
        for (const TkxRowTriggerDecl& t : triggers)
            if (t.Version == v || (v == kRowTriggersByKeyVersion && t.Version < v) || (t.RewrittenIn == v && t.Version < v) ||
                (t.Version < v && remade.contains(t.Table.toLower())))
                statements << RowTriggerStatements(dialect, t);
        if (statements.isEmpty()) continue;
        // The version is set last, after the changes it stands for. RunRevision reads it back
        // before committing and refuses a revision that does not leave its own number.
        statements << QStringLiteral("UPDATE _Properties SET Version = %1, Rev = 0").arg(v);
        script.Revisions << TkxScriptRevision{v, 0, JoinBatch(statements)};
    }
    // An older database reaches the script's own numbers even when nothing
    // of its tables changed since.
    if (script.Revisions.isEmpty() ||
        std::pair(script.Revisions.last().Version, script.Revisions.last().Revision) < std::pair(version, revision))
        script.Revisions << TkxScriptRevision{
            version, revision, JoinBatch({QStringLiteral("UPDATE _Properties SET Version = %1, Rev = %2").arg(version).arg(revision)})};
    return script;
}

TkxDatabaseScript GenerateDatabaseScript(const TkxDialect& dialect)
{
    return GenerateDatabaseScript(dialect, DeclaredTables(), kDatabaseVersion, kDatabaseRevision, RegisteredRowTriggers());
}

// Writes the layout that ReadDatabaseScript reads: at most one creation block, then the revisions
// in list order. Statements go in CDATA sections, so their quotes and comparison signs need no
// escaping.
QByteArray DatabaseScriptXml(const TkxDatabaseScript& script)
{
    // A CDATA section ends at the first "]]>", so one inside a statement is divided between two
    // sections: "]]" closes the first and ">" opens the next. The reader joins them into the
    // original text.
    auto cdata = [](const QString& text) {
        QString t = text;
        t.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
        return QStringLiteral("<![CDATA[") + t + QStringLiteral("]]>");
    };
    auto attr = [](const QString& text) { return text.toHtmlEscaped(); };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VavazDB>\n");
    if (script.HasCreation)
        xml += QStringLiteral("<DB Version=\"%1\" Revision=\"%2\"><script>").arg(attr(script.VersionText), attr(script.RevisionText)) +
               cdata(script.Creation) + QStringLiteral("</script></DB>\n");
    for (const TkxScriptRevision& r : script.Revisions)
        xml += QStringLiteral("<DBRevision Version=\"%1\" Revision=\"%2\"><script>").arg(r.Version).arg(r.Revision) +
               cdata(r.Script) + QStringLiteral("</script></DBRevision>\n");
    xml += QStringLiteral("</VavazDB>\n");
    return xml.toUtf8();
}

// Resets the script, then fills it while walking through the file. The result tells only whether a
// creation block was found: a file with revisions alone gives false although its revisions are in
// the list.
bool ReadDatabaseScript(const QString& fileName, TkxDatabaseScript& script)
{
    script = TkxDatabaseScript();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    enum class Inside { None, DB, Revision } inside = Inside::None;
    QString version, revision;
    // The loop also ends at malformed XML, because the reader reports its end after an error.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("DB") || name == QLatin1String("DBRevision")) {
                // The numbers are on the outer element and the text is in the script element
                // inside it, so they are kept until that one arrives. A script element outside
                // both kinds of block is ignored.
                inside = name == QLatin1String("DB") ? Inside::DB : Inside::Revision;
                version = xml.attributes().value(QLatin1String("Version")).toString();
                revision = xml.attributes().value(QLatin1String("Revision")).toString();
            } else if (name == QLatin1String("script") && inside != Inside::None) {
                // Reads up to the end of the script element, so the loop goes on after it. Text
                // inside nested elements is taken in and not treated as an error.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // Only the first creation block counts; a later one is read past and dropped.
                if (inside == Inside::DB && !script.HasCreation) {
                    script.HasCreation = true;
                    script.VersionText = version;
                    script.RevisionText = revision;
                    script.Creation = text;
                } else if (inside == Inside::Revision) {
                    bool okV = false, okR = false;
                    const int v = version.toInt(&okV), r = revision.toInt(&okR);
                    // A revision without its numbers cannot be placed: it is left out.
                    if (okV && okR) script.Revisions << TkxScriptRevision{v, r, text};
                }
            }
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("DB") || name == QLatin1String("DBRevision")) inside = Inside::None;
        }
    }
    // A file cut short keeps what was read before the fault.
    return script.HasCreation;
}

void SetDocumentFormatsImport(TkxFormatsImport import)
{
    FormatsImport() = std::move(import);
}

// The database's name is part of the key, so one desktop can keep the service passwords of several
// databases side by side.
QString ServiceUserSecretName(const QString& databaseName)
{
    return QStringLiteral("ServiceUserPassword.") + databaseName;
}

QString ServiceUserPasswordFor(const QString& databaseName)
{
    return LoadSecret(ServiceUserSecretName(databaseName));
}

// Gives the service user a password of its own when the present one carries no date. Returns the
// new password only if this call changed it. The result is empty when there is no service user,
// when the password is already dated, when it was only dated now, or when another desktop was
// first.
QString EnsureOwnServicePassword(TkxConnection& connection, const QString& databaseName)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT ID, Password, UltimoCambioPassword FROM Usuarios WHERE Login = :PARAM_LOGIN"));
    q.ParamByName(QStringLiteral("PARAM_LOGIN")).SetValue(ServiceUserLogin());
    q.Open();
    // No service user, or one whose password is dated: its own already.
    if (q.IsEmpty() || !q.Fields()[2]->IsNull()) return {};
    const Variant id = q.Fields()[0]->Value();
    const QString stored = q.Fields()[1]->AsString();
    const QString kept = LoadSecret(ServiceUserSecretName(databaseName));
    // This desktop made the database and keeps its password: it is dated only.
    const bool own = !kept.isEmpty() && VerifyPasswordHash(stored, kept);
    const QString password = own ? kept : RandomServicePassword();
    TkxDBCommand update;
    update.SetConnection(&connection);
    // The IS NULL condition repeats the check made above at the moment of writing. Of two desktops
    // that both read an undated row, one updates it and the other gets 0 rows.
    update.SetCommandText(QStringLiteral("UPDATE Usuarios SET Password = :PARAM_PASSWORD, UltimoCambioPassword = :PARAM_FECHA "
                                         "WHERE ID = :PARAM_ID AND UltimoCambioPassword IS NULL"));
    // For a password kept here the same hash is written back, so only the date changes and the
    // stored secret stays valid.
    update.ParamByName(QStringLiteral("PARAM_PASSWORD")).SetValue(own ? stored : HashPassword(password));
    update.ParamByName(QStringLiteral("PARAM_FECHA")).SetValue(QDateTime::currentDateTime());
    update.ParamByName(QStringLiteral("PARAM_ID")).SetValue(id);
    // Another desktop that started at the same moment may have done it first.
    if (update.Execute() != 1 || own) return {};
    // Stored only after the update has taken effect. Saved earlier, a lost race would leave a
    // secret that does not match the database.
    SaveSecret(ServiceUserSecretName(databaseName), password);
    return password;
}

// ------------------------------------------------------------ the runner

TkxBDScript::TkxBDScript(QObject* owner) : QObject(owner) {}

TkxBDScript::~TkxBDScript() = default;

void TkxBDScript::AddLog(const QString& line) const
{
    if (Log) Log(line);
}

// Connections come from Connect when it is set, and the caller then gets them as that function
// made them. Otherwise a default one is opened here.
std::unique_ptr<TkxConnection> TkxBDScript::NewConnection() const
{
    if (Connect) return Connect();
    auto c = std::make_unique<TkxConnection>();
    c->Open();
    return c;
}

// Without AskOnError this opens a dialog and waits, so a run without windows must set it. The
// callers understand mrRetry and mrIgnore and take any other answer as an abort.
int TkxBDScript::Ask(const QString& message) const
{
    if (AskOnError) return AskOnError(message);
    return ShowMessageDlgEx(message, QString(), TMsgDlgType::mtError, mbAbortRetryIgnore, 0, true, 0);
}

// A file name given is binding: if the file cannot be read, the result is false and the generated
// script does not take its place. With no name, the script is generated in the dialect of the
// backend.
bool TkxBDScript::LoadScript(TkxDatabaseScript& script, TkxBackend backend) const
{
    if (!FileName.isEmpty()) return ReadDatabaseScript(FileName, script);
    script = GenerateDatabaseScript(DialectOf(backend));
    return true;
}

// No connection exists yet, so the backend comes from the settings.
bool TkxBDScript::ReadScriptHeader(QString& version, QString& revision) const
{
    TkxDatabaseScript script;
    const bool ok = LoadScript(script, DBSettings().Backend);
    version = script.VersionText;
    revision = script.RevisionText;
    return ok;
}

// Runs the creation statements on an empty, open database, then adds the version, the
// administrator and the service user, and finally checks the outcome. The statements run outside
// any transaction of this method; after a failure CreateDatabase clears up by dropping the whole
// database.
bool TkxBDScript::RunCreationScript(TkxConnection& connection)
{
    m_servicePassword.clear();
    TkxDatabaseScript script;
    if (!LoadScript(script, connection.Backend())) {
        ShowError(QStringLiteral("Error Leyendo el fichero: ") + FileName);
        return false;
    }
    // Each step is tried until it runs, the user ignores it or aborts.
    auto run = [&](const QString& text, const std::function<void()>& step) {
        for (;;) {
            try {
                step();
                return true;
            } catch (const std::exception& e) {
                const int answer = Ask(QStringLiteral("Error: ") + KxExceptionMessage(e) + QStringLiteral("\r\n\r\nSQL: ") + text);
                // The same step is run again from its beginning.
                if (answer == mrRetry) continue;
                // Ignore counts as done and the run goes on; any other answer stops the creation.
                return answer == mrIgnore;
            }
        }
    };
    const QStringList statements = SplitScriptBatch(script.Creation);
    Tell(Progress.Count, int(statements.size()) - 1);
    Tell(Progress.Task, QStringLiteral("Ejecutando Script Base Datos"));
    Tell(Progress.Phase, QStringLiteral("Fase 2 de 3"));
    for (const QString& statement : statements) {
        if (!run(statement, [&] { connection.ExecuteDirect(statement); })) return false;
        Tell(Progress.Step);
    }
    // Drawn outside the step, so a retry writes the same password that is remembered at the end.
    const QString password = RandomServicePassword();
    if (!run(QStringLiteral("_Properties, Usuarios"), [&] {
            // The rows go in together: after a failure none of them is left to collide with a
            // retry.
            RunInTransaction(connection, [&] {
                WriteVersion(connection, script.VersionText.toInt(), script.RevisionText.toInt());
                AddFirstAdministrator(connection);
                AddServiceUser(connection, password);
            });
        }))
        return false;
    // A step the user ignored may have left out what the program needs.
    bool complete = false;
    try {
        int version = -1, rev = -1;
        ReadVersion(connection, version, rev);
        // The numbers are compared as text with the script's header. A header that is no number
        // was written as 0 by toInt, so it does not match and the database counts as incomplete.
        // An exception while reading leads to the same result.
        complete = QString::number(version) == script.VersionText && QString::number(rev) == script.RevisionText &&
                   HasAdministrator(connection);
    } catch (const std::exception&) {
    }
    if (!complete) {
        ShowError(QStringLiteral("La base de datos no ha quedado completa (falta la versión o el administrador): "
                                 "no se ha creado."));
        return false;
    }
    // Remembered only once the database has passed the check, so a failed run leaves no password
    // behind.
    m_servicePassword = password;
    return true;
}

// Runs the three phases and returns true only when all of them are through. Errors are shown to
// the user here. From the moment the driver has made the database, any failure or abort ends with
// dropping it.
bool TkxBDScript::CreateDatabase(const QString& name, const QString& folder)
{
    m_servicePassword.clear();
    if (!IsValidDatabaseName(name)) {
        ShowError(QStringLiteral("Error:") + QStringLiteral("El nombre de base de datos no es válido: \"") + name +
                  QStringLiteral("\" (sólo letras, dígitos y \"_\")"));
        return false;
    }
    Tell(Progress.Begin);
    // The destructor reports the end of the progress on every way out, including the early returns
    // below.
    struct TEnd {
        const TkxScriptProgress& p;
        ~TEnd() { Tell(p.End); }
    } end{Progress};
    Tell(Progress.Task, QStringLiteral("Creando Base Datos"));
    Tell(Progress.Phase, QStringLiteral("Fase 1 de 3"));
    // The new database on the settings' backend and server, its connection
    // and what the driver is given to make and drop it.
    TkxDbAdmin& admin = DatabaseAdmin(DBSettings().Backend);
    auto connection = std::make_unique<TkxConnection>();
    connection->SetDatabase(admin.DatabaseOf(name, folder.trimmed()));
    connection->SetSchema(QString());
    // Taken once, so that the database created and the one dropped after a failure are the same.
    const TkxConnectParams where = connection->ConnectParams();
    // Step 1: the empty database.
    try {
        // A failure here returns before the clean-up further down. That matters when the name is
        // already in use: the existing database must not be dropped.
        admin.CreateDatabase(where);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error:") + KxExceptionMessage(e));
        return false;
    }
    bool ok = false;
    try {
        connection->Open();
        // Steps 2 and 3: the schema and its rows, the designs and formats.
        if (RunCreationScript(*connection)) {
            Tell(Progress.Count, 0);
            Tell(Progress.Task, QStringLiteral("Cargando Formularios..."));
            Tell(Progress.Phase, QStringLiteral("Fase 3 de 3"));
            const QString designs = QDir(ProgramDataFolder()).filePath(QStringLiteral("VavazModules.xml"));
            // The designs, like the formats and help texts after them, are optional: a missing
            // file is passed over, but an error while importing one makes the creation fail.
            if (QFileInfo::exists(designs)) TkxModulesXML().ImportAll(designs, connection.get());
            const QString formats = QDir(ProgramDataFolder()).filePath(QStringLiteral("VavazReports.xml"));
            if (QFileInfo::exists(formats) && FormatsImport()) FormatsImport()(formats, *connection);
            // The program's help texts, as the designs and formats.
            const QString help = QDir(ProgramDataFolder()).filePath(QStringLiteral("VavazHelp.xml"));
            if (QFileInfo::exists(help)) TkxHelpXML::ImportHelp(help, *connection);
            ok = true;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error:") + KxExceptionMessage(e));
    }
    // Closed before a possible drop, since a database with an open connection may refuse it. An
    // error on closing changes nothing about the outcome.
    try {
        connection->Close();
    } catch (...) {
    }
    if (!ok) {
        m_servicePassword.clear();
        try {
            admin.DropDatabase(where);
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Error:") + KxExceptionMessage(e));
        }
        return false;
    }
    SaveSecret(ServiceUserSecretName(name), m_servicePassword);
    return true;
}

namespace {

// The tables whose rows reference rows that do not exist (SQLite's key
// check), as "table (rows)" items; empty when every key holds.
QString ForeignKeyViolations(TkxConnection& connection)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("PRAGMA foreign_key_check"));
    q.Open();
    QMap<QString, int> rows;
    // The check returns one row per broken reference, so counting by table name gives the figures:
    // three rows for Ventas and one for Clientes read "Clientes (1), Ventas (3)", sorted by name
    // because QMap keeps its keys in order.
    for (q.First(); !q.Eof(); q.Next()) ++rows[q.FieldByName(QStringLiteral("table"))->AsString()];
    q.Close();
    QStringList out;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) out << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    return out.join(QStringLiteral(", "));
}

} // namespace

// Applies one revision completely or not at all. Every failure is logged and gives false after a
// rollback, except an error while switching the keys off or beginning the transaction, which
// passes to UpgradeDatabase and is logged there.
bool TkxBDScript::RunRevision(TkxConnection& connection, const TkxScriptRevision& revision)
{
    const QStringList statements = SplitScriptBatch(revision.Script);
    Tell(Progress.Count, int(statements.size()) - 1);
    // SQLite makes a table again to change it (a new table, the rows copied,
    // the old one dropped): with its keys enforced, dropping a master would
    // delete the details that cascade with it, or be refused. The keys are
    // off while a revision runs (SQLite changes that setting only outside a
    // transaction) and the rows are checked against every key before it is
    // committed.
    const bool sqlite = connection.Backend() == TkxBackend::SQLite;
    // Declared before the transaction begins, so its destructor runs after the commit or rollback,
    // when SQLite accepts the setting again. It covers each return and exception; an error in it
    // is swallowed, as a destructor must not throw.
    struct TKeysOff {
        TkxConnection& c;
        bool on;
        ~TKeysOff()
        {
            if (!on) return;
            try {
                c.ExecuteDirect(QStringLiteral("PRAGMA foreign_keys = ON"));
            } catch (...) {
            }
        }
    } keysOff{connection, sqlite};
    if (sqlite) connection.ExecuteDirect(QStringLiteral("PRAGMA foreign_keys = OFF"));
    connection.BeginTrans();
    try {
        for (int i = 0; i < statements.size(); ++i) {
            const QString& statement = statements[i];
            // Statements are numbered from 1 for the callback. It is called once per statement,
            // not again on a retry.
            if (BeforeStatement) BeforeStatement(revision, i + 1);
            for (;;) {
                // A savepoint per statement: a failed one is undone alone, so
                // that Retry and Ignore can go on inside the transaction.
                connection.ExecuteDirect(QStringLiteral("SAVEPOINT kx_statement"));
                try {
                    connection.ExecuteDirect(statement);
                    // Releasing drops the savepoint and keeps the statement's work as part of the
                    // transaction.
                    connection.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_statement"));
                    Tell(Progress.Step);
                    break;
                } catch (const std::exception& e) {
                    // Rolling back to a savepoint undoes the work but leaves the savepoint in
                    // place, so it is released too; a retry then sets a new one under the same
                    // name.
                    connection.ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT kx_statement"));
                    connection.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_statement"));
                    AddLog(kStars);
                    AddLog(QStringLiteral("ERROR:"));
                    AddLog(KxExceptionMessage(e));
                    AddLog(QStringLiteral("Comando SQL:"));
                    AddLog(statement);
                    const int answer = Ask(QStringLiteral("Error:") + KxExceptionMessage(e));
                    if (answer == mrRetry) continue;
                    // Leaves only the retry loop: the failed statement stays undone and the next
                    // one runs.
                    if (answer == mrIgnore) break;
                    connection.RollbackTrans();
                    return false;
                }
            }
        }
        int version = -1, rev = -1;
        ReadVersion(connection, version, rev);
        // Ignoring the statement that sets the version therefore does not get a revision through:
        // with 26.0 expected and 25.0 read, all its work is rolled back. UpgradeDatabase relies on
        // this, as it goes on from the revision's number without reading the table again.
        if (version != revision.Version || rev != revision.Revision) {
            AddLog(kStars);
            AddLog(QStringLiteral("ERROR:"));
            AddLog(QStringLiteral("La revisión %1 no deja la versión %1 en _Properties (queda %2)")
                       .arg(VersionText(revision.Version, revision.Revision), VersionText(version, rev)));
            connection.RollbackTrans();
            return false;
        }
        // Nothing enforced the keys while the statements ran, so this is the last point where a
        // broken reference can still be rolled back.
        if (sqlite) {
            const QString broken = ForeignKeyViolations(connection);
            if (!broken.isEmpty()) {
                AddLog(kStars);
                AddLog(QStringLiteral("ERROR:"));
                AddLog(QStringLiteral("La revisión %1 deja filas que hacen referencia a filas que no existen: %2")
                           .arg(VersionText(revision.Version, revision.Revision), broken));
                connection.RollbackTrans();
                return false;
            }
        }
        connection.CommitTrans();
        return true;
    } catch (const std::exception& e) {
        AddLog(kStars);
        AddLog(QStringLiteral("ERROR:"));
        AddLog(KxExceptionMessage(e));
        // Another step may have ended the transaction already, so it is asked first. An error of
        // this rollback is swallowed: the cause is already in the log.
        if (connection.InTransaction()) {
            try {
                connection.RollbackTrans();
            } catch (...) {
            }
        }
        return false;
    }
}

// Runs the newer revisions one after another on a single connection. Those committed before a
// failure stay, so a later call continues from the version they left. No standard exception leaves
// this method; it goes to the log and the result is false.
bool TkxBDScript::UpgradeDatabase()
{
    AddLog(kUpgradeStart);
    bool ok = true;
    try {
        std::unique_ptr<TkxConnection> connection = NewConnection();
        TkxDatabaseScript script;
        LoadScript(script, connection->Backend());
        int version = 0, rev = 0;
        ReadVersion(*connection, version, rev);
        Tell(Progress.Begin);
        // Declared after Begin was told, so an end is reported only for a progress that began,
        // also when an exception cuts the loop short.
        struct TEnd {
            const TkxScriptProgress& p;
            ~TEnd() { Tell(p.End); }
        } end{Progress};
        Tell(Progress.Task, QStringLiteral("Actualizando Base Datos"));
        const QList<TkxScriptRevision> revisions = SortedRevisions(script.Revisions);
        for (int i = 0; i < revisions.size(); ++i) {
            const TkxScriptRevision& r = revisions[i];
            // Told before the check below, so skipped revisions count as phases: with ten
            // revisions and two of them new, the work shows as phases 9 and 10 of 10.
            Tell(Progress.Phase, QStringLiteral("Fase %1 de %2").arg(i + 1).arg(revisions.size()));
            // Version and revision are compared as a pair: a database at 25.3 skips 25.0 and 25.3
            // and runs 25.4 and 26.0.
            if (std::pair(version, rev) >= std::pair(r.Version, r.Revision)) continue;
            const QString task = QStringLiteral("Actualizando a Versión: ") + VersionText(r.Version, r.Revision);
            Tell(Progress.Task, task);
            AddLog(task);
            if (!RunRevision(*connection, r)) {
                ok = false;
                // Later revisions build on this one, so none of them may run after it has failed.
                break;
            }
            // Carried forward for the next comparison, which also skips a second revision with the
            // same numbers.
            version = r.Version;
            rev = r.Revision;
        }
    } catch (const std::exception& e) {
        AddLog(kStars);
        AddLog(QStringLiteral("ERROR:"));
        AddLog(KxExceptionMessage(e));
        ok = false;
    }
    if (ok) {
        AddLog(QString(46, u'='));
        AddLog(kUpgradeSuccess);
    } else {
        AddLog(kStars);
        AddLog(QStringLiteral("***************   ERROR   ******************"));
        AddLog(kUpgradeFailure);
        AddLog(kStars);
    }
    return ok;
}

} // namespace app
