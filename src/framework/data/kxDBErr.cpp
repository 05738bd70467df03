#include "framework/data/kxDBErr.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDriver.h"

#include "framework/data/kxErrors.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxReferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

const QString kRowChangedText = QStringLiteral(
    "No es posible guardar los cambios porque los datos de esta ventana han sido previamente modificados por "
    "otra Tarea, Usuario o Ventana. \r\n\r\nCierre la ventana y reábrala para actualizar los datos y si es "
    "necesario vuelva a realizar las modificaciones.\r\n\r\nDetalles Técnicos: \r\n");

const QString kDuplicateKeyLead = QStringLiteral("Clave Duplicada. Existe otro registro con esta misma clave.");
const QString kDuplicateKeyNote = QStringLiteral(
    "\r\n\r\nNOTA: Si la clave la asignado "
    "automaticamente VAVAZ, asegurese que los contadores estan sincronizados correctamente.\r\n\r\n"
    "Detalles Técnicos: \r\n");
const QString kDuplicateKeyText = kDuplicateKeyLead + kDuplicateKeyNote;
const QString kTechnicalDetails = QStringLiteral("\r\n\r\nDetalles Técnicos: \r\n");

const QString kReferencedText = QStringLiteral(
    "No es posible borrar este registro porque está siendo utilizado en otra tabla o módulo.\r\n\r\nPara "
    "poder borrarlo primero debera borrar todas las referencias de este registro en las otras tablas o "
    "módulos. \r\n\r\nDetalles Técnicos: \r\n");

const QString kConflictText = QStringLiteral(
    "No es posible completar la operación porque otra Tarea, Usuario o Ventana está modificando los mismos "
    "datos en este momento.\r\n\r\nEspere unos instantes y vuelva a intentarlo.\r\n\r\nDetalles "
    "Técnicos: \r\n");

QMutex& LogMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& LogFileOverride()
{
    static QString path;
    return path;
}

// What a constraint error of either backend names: the columns (joined by
// ", ") and their table, or the constraint's name.
struct TConstraintSubject {
    QString Columns, Table, Constraint;
};

QString Unquoted(const QString& name)
{
    return name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"') ? name.mid(1, name.size() - 2) : name;
}

// "T.a, T.b" of SQLite's unique and not-null errors.
TConstraintSubject SqliteColumns(const QString& list)
{
    TConstraintSubject subject;
    QStringList columns;
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        const QString name = item.trimmed();
        const int dot = name.lastIndexOf(u'.');
        if (dot > 0) subject.Table = name.left(dot);
        columns << name.mid(dot + 1);
    }
    subject.Columns = columns.join(QStringLiteral(", "));
    return subject;
}

// The columns, or else the constraint preceded by what it is ("la clave",
// "la regla").
QString SubjectText(const TConstraintSubject& s, const QString& constraintKind)
{
    if (!s.Columns.isEmpty())
        return s.Table.isEmpty() ? s.Columns : QStringLiteral("%1 (tabla %2)").arg(s.Columns, s.Table);
    return constraintKind + u' ' + s.Constraint;
}

// The explanation of a value the database refused (unique key, missing
// value, check rule, text too long, missing referenced row), naming the
// field or the key from the server's own text; empty when the text is none
// of those. The server's text follows as the technical details.
QString RefusedValueText(const QString& message)
{
    static const QRegularExpression sqliteConstraint(QStringLiteral("^(UNIQUE|NOT NULL|CHECK) constraint failed: (.+)$"),
                                                     QRegularExpression::MultilineOption);
    static const QRegularExpression pgUnique(QStringLiteral("duplicate key value violates unique constraint \"([^\"]+)\""));
    static const QRegularExpression pgKey(QStringLiteral("Key \\((.+?)\\)=\\((.*)\\) (already exists|is not present in table \"([^\"]+)\")"));
    static const QRegularExpression pgNotNull(
        QStringLiteral("null value in column \"([^\"]+)\"(?: of relation \"([^\"]+)\")? violates not-null constraint"));
    static const QRegularExpression pgCheck(
        QStringLiteral("new row for relation \"([^\"]+)\" violates check constraint \"([^\"]+)\""));
    static const QRegularExpression pgTooLong(QStringLiteral("value too long for type character(?: varying)?\\((\\d+)\\)"));
    static const QRegularExpression pgForeign(QStringLiteral("violates foreign key constraint \"([^\"]+)\""));

    if (const auto m = sqliteConstraint.match(message); m.hasMatch()) {
        const QString kind = m.captured(1);
        if (kind == QLatin1String("CHECK")) {
            TConstraintSubject s;
            s.Constraint = m.captured(2).trimmed();
            return QStringLiteral("Un valor no cumple %1.").arg(SubjectText(s, QStringLiteral("la regla"))) + kTechnicalDetails + message;
        }
        const TConstraintSubject s = SqliteColumns(m.captured(2));
        if (kind == QLatin1String("UNIQUE"))
            return kDuplicateKeyLead + QStringLiteral(" Valor repetido en: %1.").arg(SubjectText(s, QStringLiteral("la clave"))) + kDuplicateKeyNote + message;
        return QStringLiteral("El campo %1 debe tener un valor.").arg(SubjectText(s, QString())) + kTechnicalDetails + message;
    }
    if (const auto m = pgUnique.match(message); m.hasMatch()) {
        TConstraintSubject s;
        s.Constraint = m.captured(1);
        if (const auto key = pgKey.match(message); key.hasMatch()) s.Columns = key.captured(1);
        return kDuplicateKeyLead + QStringLiteral(" Valor repetido en: %1.").arg(SubjectText(s, QStringLiteral("la clave"))) + kDuplicateKeyNote + message;
    }
    if (const auto m = pgNotNull.match(message); m.hasMatch()) {
        const TConstraintSubject s{m.captured(1), m.captured(2), QString()};
        return QStringLiteral("El campo %1 debe tener un valor.").arg(SubjectText(s, QString())) + kTechnicalDetails + message;
    }
    if (const auto m = pgCheck.match(message); m.hasMatch()) {
        TConstraintSubject s;
        s.Constraint = m.captured(2);
        return QStringLiteral("Un valor no cumple %1 (tabla %2).").arg(SubjectText(s, QStringLiteral("la regla")), m.captured(1)) + kTechnicalDetails + message;
    }
    if (const auto m = pgTooLong.match(message); m.hasMatch())
        return QStringLiteral("Un texto es más largo de lo que admite su campo (como máximo %1 caracteres).").arg(m.captured(1)) +
               kTechnicalDetails + message;
    // A new or changed row that points at a row that does not exist (the
    // refused delete of a referenced row has its own explanation).
    if (pgForeign.match(message).hasMatch()) {
        if (const auto key = pgKey.match(message); key.hasMatch() && !key.captured(4).isEmpty())
            return QStringLiteral("El valor %1 de %2 no existe en la tabla %3.")
                       .arg(Unquoted(key.captured(2)), key.captured(1), key.captured(4)) +
                   kTechnicalDetails + message;
    }
    return QString();
}

// The plain Spanish explanation of a database error. The database layer
// tells the common errors apart by type, whatever the backend's wording;
// other errors are recognised by the text of the server's message.
QString DatabaseErrorText(const std::exception& e, const QString& message)
{
    if (dynamic_cast<const EDBRowNotFound*>(&e)) return kRowChangedText + message;
    if (const QString refused = RefusedValueText(message); !refused.isEmpty()) return refused;
    if (dynamic_cast<const EDBDuplicateKey*>(&e)) return kDuplicateKeyText + message;
    if (dynamic_cast<const EDBForeignKey*>(&e)) {
        // The table that names the row, when the server's message tells it.
        const QString table = ReferencingTableOfMessage(message);
        if (table.isEmpty()) return kReferencedText + message;
        return ReferencedInTableText(TableCaption(table)) + QStringLiteral("\r\n\r\nDetalles Técnicos: \r\n") + message;
    }
    if (dynamic_cast<const EDBConflict*>(&e)) {
        // What of this program holds the database, when a process does.
        const QString running = RunningProcessDescription();
        if (running.isEmpty()) return kConflictText + message;
        return kConflictText + message + QStringLiteral("\r\n\r\n") + kxProcessRunningText + running;
    }

    if (message.startsWith(QLatin1String("Row cannot be located for updating.")) ||
        message.startsWith(QLatin1String("No se puede encontrar la fila para su")))
        return kRowChangedText + message;
    const QString upper = message.toUpper();
    if (upper.contains(QLatin1String("DUPLIC"))) return kDuplicateKeyText + message;
    if (upper.contains(QLatin1String("DELETE")) && upper.contains(QLatin1String("REFERE")))
        return kReferencedText + message;
    return message;
}

void ShowErrorBox(const QString& text)
{
    try {
        ShowMessageDlgEx(text, QString(), TMsgDlgType::mtError, mbOKOnly, 1, true, 0);
    } catch (...) {
        // The handler is the last stop of an exception: it never raises.
    }
}

// A text that stays on one line of the log: line breaks become blanks, so a
// message cannot add lines of its own to the log.
QString OneLine(QString text)
{
    for (QChar& c : text) {
        switch (c.unicode()) {
        case u'\r':
        case u'\n':
        case u'\v':
        case u'\f':
        case 0x0085:
        case 0x2028:
        case 0x2029: c = QLatin1Char(' '); break;
        default: break;
        }
    }
    return text;
}

// The user's state folder of the program (where Qt 6.7's StateLocation
// points): $XDG_STATE_HOME, or ~/.local/state, then organisation and
// application name.
QString StateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    if (!organisation.isEmpty()) base += QLatin1Char('/') + organisation;
    if (!application.isEmpty()) base += QLatin1Char('/') + application;
    return base;
}

// The program's file name without its extension.
QString ProgramBaseName()
{
    QString name;
    if (QCoreApplication::instance()) name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty()) name = QCoreApplication::applicationName();
    return name;
}

// The log's path; the caller holds LogMutex.
QString LogPath()
{
    if (!LogFileOverride().isEmpty()) return LogFileOverride();
    return StateFolder() + QLatin1Char('/') + ProgramBaseName() + QStringLiteral(".LOG");
}

QString ActiveWindowText()
{
    try {
        const auto& describer = ActiveWindowDescriber();
        return describer ? describer() : QString();
    } catch (...) {
        return QString();
    }
}

} // namespace

void HandleApplicationException(QObject* sender, const std::exception& e)
{
    try {
        // Silent stop.
        if (dynamic_cast<const EAbort*>(&e)) return;

        const QString message = KxExceptionMessage(e);
        // Expected refusals: shown as they are, never logged.
        if (dynamic_cast<const EStop*>(&e) || dynamic_cast<const EkxException*>(&e)) {
            ShowErrorBox(message);
            return;
        }
        // Memory faults are signals in C++, not exceptions: nothing reaches
        // here for them.

        // Database errors: explained, never logged.
        if (dynamic_cast<const EDatabaseError*>(&e) || dynamic_cast<const EDBEngineError*>(&e)) {
            ShowErrorBox(DatabaseErrorText(e, message));
            return;
        }

        // Unexpected errors: logged (with the time of the error and the window
        // in front when it happened) and shown.
        WriteErrorLog(message);
        ShowErrorBox(message);
    } catch (...) {
        // Never raises.
    }
}

void WriteErrorLog(const QString& message)
{
    try {
        const QString module = ActiveWindowText();
        const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm")) +
                             QLatin1Char(' ') + OneLine(message) + QStringLiteral(" - Modulo: ") +
                             OneLine(module) + QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();

        QMutexLocker lock(&LogMutex());
        const QString path = LogPath();
        MakePrivateFolder(QFileInfo(path).absolutePath());
        QFile file(path);
        // Append only: the program never truncates its log. Made for the
        // user only: its lines may tell what the user was working on.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return;
        file.write(bytes);
        file.close();
    } catch (...) {
        // A line that cannot be written is lost; the user has seen the message.
    }
}

QString ErrorLogFile()
{
    QMutexLocker lock(&LogMutex());
    return LogPath();
}

void SetErrorLogFile(const QString& path)
{
    QMutexLocker lock(&LogMutex());
    LogFileOverride() = path;
}

std::function<QString()>& ActiveWindowDescriber()
{
    static std::function<QString()> describer;
    return describer;
}

void InstallApplicationExceptionHandler()
{
    ErrorReporter() = [](const std::exception& e) { HandleApplicationException(nullptr, e); };
}
