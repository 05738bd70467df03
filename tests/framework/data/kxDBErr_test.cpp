/*
 * Checks what becomes of an exception that reaches the program's last handler: a message box, a
 * log line, both or neither, and with which text. The fixture sends the log to a temporary folder
 * and replaces the message presenter with a recorder, so tests read the boxes from m_shown and the
 * log through LogLines. Errors arrive by three paths: Handle calls the handler directly,
 * WriteErrorLog is called alone for the line's format, and ReportOrThrow and the data set's
 * listeners go through the installed reporter. The presenter, describer, reporter and log path
 * outlive a single test, so SetUp saves or sets them and TearDown puts them back.
 */
#include "framework/data/kxDBErr.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxErrors.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// The expected texts are compared whole, spaces and line breaks included. Each of these four ends
// just after "Detalles Técnicos:" and its line break, so that a test can append the server's own
// message to it.
const QString kRowChanged = QStringLiteral(
    "No es posible guardar los cambios porque los datos de esta ventana han sido previamente modificados por "
    "otra Tarea, Usuario o Ventana. \r\n\r\nCierre la ventana y reábrala para actualizar los datos y si es "
    "necesario vuelva a realizar las modificaciones.\r\n\r\nDetalles Técnicos: \r\n");
// The form for a duplicate whose server text names neither column nor constraint, such as
// "Duplicate entry" or "dup"; kDuplicateNamed below covers the others.
const QString kDuplicate = QStringLiteral(
    "Clave Duplicada. Existe otro registro con esta misma clave.\r\n\r\nNOTA: Si la clave la asignado "
    "automaticamente VAVAZ, asegurese que los contadores estan sincronizados correctamente.\r\n\r\n"
    "Detalles Técnicos: \r\n");
const QString kReferenced = QStringLiteral(
    "No es posible borrar este registro porque está siendo utilizado en otra tabla o módulo.\r\n\r\nPara "
    "poder borrarlo primero debera borrar todas las referencias de este registro en las otras tablas o "
    "módulos. \r\n\r\nDetalles Técnicos: \r\n");
const QString kConflict = QStringLiteral(
    "No es posible completar la operación porque otra Tarea, Usuario o Ventana está modificando los mismos "
    "datos en este momento.\r\n\r\nEspere unos instantes y vuelva a intentarlo.\r\n\r\nDetalles "
    "Técnicos: \r\n");

// Redirects the log to a temporary file and records the boxes shown.
class DBErrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetErrorLogFile(LogPath());
        // Answers mrOk at once, as if the user had pressed the button, so no window opens and the
        // tests do not wait. The lambda holds this, so it must not stay installed after the
        // fixture is gone.
        m_savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            m_shown.append(r);
            return mrOk;
        });
        m_savedDescriber = ActiveWindowDescriber();
        // Without a describer the log line ends in an empty "Modulo: ", which the tests of the
        // line's format count on.
        ActiveWindowDescriber() = nullptr;
        // Saved because some tests install the handler as the reporter and one sets the reporter
        // to null.
        m_savedReporter = ErrorReporter();
    }
    void TearDown() override
    {
        // An empty path brings back the default log, so later code does not write into a folder
        // that is about to be deleted.
        SetErrorLogFile(QString());
        SetMessagePresenter(m_savedPresenter);
        ActiveWindowDescriber() = m_savedDescriber;
        ErrorReporter() = m_savedReporter;
    }

    QString LogPath() const { return m_dir.filePath(QStringLiteral("VURaru.LOG")); }
    // A log that does not exist yet counts as no lines, so tests can take a count before the first
    // error. The split is at \n only: a stray \r stays inside its line, where a test can look for
    // it.
    QStringList LogLines() const
    {
        QFile file(LogPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Hands the exception to the handler with its dynamic type, as a catch
    // by reference of the event loop does.
    static void Handle(const std::exception_ptr& error)
    {
        // Keeping the error in an exception_ptr lets one table hold unrelated classes without
        // slicing them down to a common base; throwing it again restores the full type for the
        // handler.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            HandleApplicationException(nullptr, e);
        }
    }

    QTemporaryDir m_dir;
    QList<TkxMessageRequest> m_shown;
    TkxMessagePresenter m_savedPresenter;
    std::function<QString()> m_savedDescriber;
    TkxErrorReporter m_savedReporter;
};

TEST_F(DBErrTest, ShowsAndLogsByKindOfError)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        // An empty string is not the same as nullopt: the "empty stop" case must still show one
        // box, with no text in it.
        std::optional<QString> shown; // nullopt: no box
        bool logged;
    };
    const QString rowUpdating = QStringLiteral("Row cannot be located for updating. Some values may have changed.");
    const QString rowSpanish = QStringLiteral("No se puede encontrar la fila para su actualización.");
    const QString pgDuplicate = QStringLiteral("duplicate key value violates unique constraint \"pk_clientes\"");
    // With the detail line the message names the columns, "empresa, codigo"; the same error
    // without it can only name the constraint, "la clave pk_clientes".
    const QString pgDuplicateDetail = pgDuplicate + QStringLiteral("\nKey (empresa, codigo)=(1, A) already exists.");
    // Builds the text for a duplicate whose subject is known. For "UNIQUE constraint failed: t.a,
    // t.b" the subject is "a, b (tabla t)": the table's name is taken off the columns and given
    // once at the end.
    auto kDuplicateNamed = [](const QString& subject) {
        return QStringLiteral("Clave Duplicada. Existe otro registro con esta misma clave. Valor repetido en: ") + subject +
               QStringLiteral(".\r\n\r\nNOTA: Si la clave la asignado automaticamente VAVAZ, asegurese que los contadores "
                              "estan sincronizados correctamente.\r\n\r\nDetalles Técnicos: \r\n");
    };
    // Thrown below as EDBConnectionLost to show that here the text decides and not the class: it
    // has both DELETE and REFERENCE, while "DELETE failed" alone is shown as it came.
    const QString sqlServerDelete =
        QStringLiteral("The DELETE statement conflicted with the REFERENCE constraint \"FK_x\".");
    const QString rowDeleting = QStringLiteral("Row cannot be located for deleting.");
    // The row texts are matched strictly: the English one is not recognised when its second
    // sentence is missing or when "Error: " stands before it, and is then shown unchanged. Class
    // matters for the log: EkxException is shown without a log line, but a plain EkxBase counts as
    // unexpected and is logged.
    const std::vector<Case> cases = {
        {"abort is silent", std::make_exception_ptr(EAbort(QStringLiteral("cancelado"))), std::nullopt, false},
        {"stop", std::make_exception_ptr(EStop(QStringLiteral("Falta el cliente."))),
         QStringLiteral("Falta el cliente."), false},
        {"empty stop", std::make_exception_ptr(EStop(QString())), QString(), false},
        {"framework warning", std::make_exception_ptr(EkxException(QStringLiteral("Aviso"))), QStringLiteral("Aviso"),
         false},
        // The database layer's errors, by type whatever the backend's text.
        {"row not found", std::make_exception_ptr(EDBRowNotFound(rowDeleting)), kRowChanged + rowDeleting, false},
        // A refused value names the columns or the constraint the server's
        // text gives.
        {"duplicate key", std::make_exception_ptr(EDBDuplicateKey(QStringLiteral("UNIQUE constraint failed: t.c"))),
         kDuplicateNamed(QStringLiteral("c (tabla t)")) + QStringLiteral("UNIQUE constraint failed: t.c"), false},
        {"duplicate composite key",
         std::make_exception_ptr(EDBDuplicateKey(QStringLiteral("UNIQUE constraint failed: t.a, t.b"))),
         kDuplicateNamed(QStringLiteral("a, b (tabla t)")) + QStringLiteral("UNIQUE constraint failed: t.a, t.b"), false},
        {"duplicate key with the server's detail", std::make_exception_ptr(EDBDuplicateKey(pgDuplicateDetail)),
         kDuplicateNamed(QStringLiteral("empresa, codigo")) + pgDuplicateDetail, false},
        {"foreign key", std::make_exception_ptr(EDBForeignKey(QStringLiteral("FOREIGN KEY constraint failed"))),
         kReferenced + QStringLiteral("FOREIGN KEY constraint failed"), false},
        {"conflict", std::make_exception_ptr(EDBConflict(QStringLiteral("database is locked"), QStringLiteral("5"))),
         kConflict + QStringLiteral("database is locked"), false},
        // Other database errors, by their text.
        {"row text", std::make_exception_ptr(EkxDCError(rowUpdating)), kRowChanged + rowUpdating, false},
        {"row text in Spanish", std::make_exception_ptr(EDatabaseError(rowSpanish)), kRowChanged + rowSpanish, false},
        {"row text cut short",
         std::make_exception_ptr(EDBEngineError(QStringLiteral("Row cannot be located for updating"))),
         QStringLiteral("Row cannot be located for updating"), false},
        {"row text not at the start", std::make_exception_ptr(EDBEngineError(QStringLiteral("Error: ") + rowUpdating)),
         QStringLiteral("Error: ") + rowUpdating, false},
        {"duplicate in lower case", std::make_exception_ptr(EDBEngineError(pgDuplicate)),
         kDuplicateNamed(QStringLiteral("la clave pk_clientes")) + pgDuplicate, false},
        {"duplicate in other words", std::make_exception_ptr(EDBEngineError(QStringLiteral("Duplicate entry"))),
         kDuplicate + QStringLiteral("Duplicate entry"), false},
        {"delete and reference", std::make_exception_ptr(EDBConnectionLost(sqlServerDelete)),
         kReferenced + sqlServerDelete, false},
        {"delete without reference", std::make_exception_ptr(EkxDCError(QStringLiteral("DELETE failed"))),
         QStringLiteral("DELETE failed"), false},
        {"record not found",
         std::make_exception_ptr(EkxDCRecordNotFound(QStringLiteral("No existe el registro."))),
         QStringLiteral("No existe el registro."), false},
        // Unexpected errors: shown and logged.
        {"standard exception", std::make_exception_ptr(std::runtime_error("fallo interno")),
         QStringLiteral("fallo interno"), true},
        {"conversion", std::make_exception_ptr(EConvertError(QStringLiteral("'x' no es una fecha"))),
         QStringLiteral("'x' no es una fecha"), true},
        {"variant", std::make_exception_ptr(EVariantError(QStringLiteral("Tipo no válido"))),
         QStringLiteral("Tipo no válido"), true},
        {"other class of ours", std::make_exception_ptr(EkxBase(QStringLiteral("Otro error"))),
         QStringLiteral("Otro error"), true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shown.clear();
        // The log keeps growing through the loop while m_shown is cleared, so a case is judged by
        // the lines it adds, 0 or 1, and not by the total.
        const qsizetype linesBefore = LogLines().size();
        Handle(c.error);
        if (c.shown) {
            // Must end the test on failure, because first() on an empty list is not allowed.
            ASSERT_EQ(m_shown.size(), 1);
            EXPECT_EQ(m_shown.first().message, *c.shown);
        } else {
            EXPECT_TRUE(m_shown.isEmpty());
        }
        const QStringList lines = LogLines();
        ASSERT_EQ(lines.size(), linesBefore + (c.logged ? 1 : 0));
        if (c.logged) {
            // Looks for the text anywhere in the line, since the time stands before it and the
            // window after it. Reading *c.shown needs a value there, so a case that is logged must
            // also have a box.
            EXPECT_TRUE(lines.last().contains(*c.shown)) << lines.last().toStdString();
        }
    }
}

TEST_F(DBErrTest, BoxIsAnErrorWithBeepAndOkOnly)
{
    SetMessageBoxCaption(QStringLiteral("ZEV sql"));
    Handle(std::make_exception_ptr(EStop(QStringLiteral("No."))));
    // The caption is global and TearDown does not reset it, so it is cleared before the first
    // assertion that could leave the test early. The recorded request keeps the caption it had
    // when it was shown.
    SetMessageBoxCaption(QString());
    ASSERT_EQ(m_shown.size(), 1);
    const TkxMessageRequest& r = m_shown.first();
    EXPECT_EQ(r.caption, QStringLiteral("ZEV sql")); // no caption of its own: the program's default
    EXPECT_EQ(r.kind, TMsgDlgType::mtError);
    EXPECT_EQ(r.buttons, mbOKOnly);
    EXPECT_EQ(r.defaultButton, 1);
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(r.helpContext, 0);
}

TEST_F(DBErrTest, HandlerNeverRaises)
{
    // The return type has to be written out: a body that only throws would be deduced as void and
    // would not fit a presenter that returns a button.
    SetMessagePresenter([](const TkxMessageRequest&) -> int { throw std::runtime_error("sin pantalla"); });
    EXPECT_NO_THROW(Handle(std::make_exception_ptr(EStop(QStringLiteral("x")))));
    EXPECT_NO_THROW(Handle(std::make_exception_ptr(std::runtime_error("y"))));
    // One line for two errors: the EStop is not an error to log, and the runtime_error is logged
    // even though its box could not be shown.
    EXPECT_EQ(LogLines().size(), 1);
}

TEST_F(DBErrTest, LogLineHasTimeMessageAndWindow)
{
    WriteErrorLog(QStringLiteral("fallo sin ventana"));
    ActiveWindowDescriber() = [] { return QStringLiteral("TqzVE302 (Pedidos de clientes)"); };
    WriteErrorLog(QStringLiteral("fallo en pedidos"));

    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    // Group 1 is the date and group 2 everything after the time, so the message and window can be
    // compared exactly while the hour and minute are only checked for shape.
    const QRegularExpression shape(QStringLiteral(R"(^(\d\d/\d\d/\d\d) \d\d:\d\d (.*)$)"));
    const auto first = shape.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(first.captured(1), QDate::currentDate().toString(QStringLiteral("dd/MM/yy")));
    EXPECT_EQ(first.captured(2), QStringLiteral("fallo sin ventana - Modulo: "));
    const auto second = shape.match(lines[1]);
    ASSERT_TRUE(second.hasMatch());
    EXPECT_EQ(second.captured(2), QStringLiteral("fallo en pedidos - Modulo: TqzVE302 (Pedidos de clientes)"));
}

TEST_F(DBErrTest, LogAppendsOneLinePerErrorAndNeverTruncates)
{
    {
        // The inner block closes the file, and so flushes the line, before the handler opens the
        // same log to append to it.
        QFile file(LogPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("01/01/24 10:00 anterior - Modulo: \n");
    }
    Handle(std::make_exception_ptr(std::runtime_error("uno")));
    Handle(std::make_exception_ptr(std::runtime_error("dos")));
    const QStringList lines = LogLines();
    // One line from before plus one for each of the two errors; the old line must still be first
    // and unchanged.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("01/01/24 10:00 anterior - Modulo: "));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" uno - Modulo: ")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" dos - Modulo: ")));
}

TEST_F(DBErrTest, LineBreaksCannotAddLogLines)
{
    ActiveWindowDescriber() = [] { return QStringLiteral("TqzX (a\nb)"); };
    // Holds the three kinds of break, and after the first one a text shaped like a log entry. Each
    // break character becomes one space, so \r\n leaves two after "primera", the lone \r leaves
    // one before "fin", and the \n of the window's name one in "(a b)".
    WriteErrorLog(QStringLiteral("primera\r\n01/01/24 10:00 falsa - Modulo: x\rfin"));
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 1);
    // LogLines does not split at \r, so a single line in the count would not prove that these were
    // replaced.
    EXPECT_FALSE(lines[0].contains(QLatin1Char('\r')));
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral("primera  01/01/24 10:00 falsa - Modulo: x fin - Modulo: TqzX (a b)")));
}

TEST_F(DBErrTest, WritingErrorsAreSwallowed)
{
    // A describer that fails leaves the window empty.
    ActiveWindowDescriber() = []() -> QString { throw std::runtime_error("sin ventana"); };
    WriteErrorLog(QStringLiteral("a pesar de todo"));
    ASSERT_EQ(LogLines().size(), 1);
    EXPECT_TRUE(LogLines()[0].endsWith(QStringLiteral("a pesar de todo - Modulo: ")));

    // A log below a plain file cannot be created: the line is lost silently.
    SetErrorLogFile(LogPath() + QStringLiteral("/sub/VURaru.LOG"));
    // The plain file is the log written by the first half of this test; without it the folders
    // could be created and the line would not be lost.
    EXPECT_NO_THROW(WriteErrorLog(QStringLiteral("perdida")));
    EXPECT_FALSE(QFile::exists(LogPath() + QStringLiteral("/sub/VURaru.LOG")));
}

TEST_F(DBErrTest, DefaultLogIsInTheStateFolder)
{
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    // qgetenv gives an empty value both for a variable that is unset and for one set to nothing,
    // so this flag is needed to restore the right one of the two.
    const bool hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    const QString state = m_dir.filePath(QStringLiteral("state"));
    qputenv("XDG_STATE_HOME", state.toUtf8());
    // Drops the path set by SetUp, so that the default is worked out, here with the changed
    // variable already in place.
    SetErrorLogFile(QString());

    const QString path = ErrorLogFile();
    WriteErrorLog(QStringLiteral("en el estado"));
    // Noted now and checked at the end, so the environment is restored before any expectation is
    // evaluated.
    const bool written = QFile::exists(path);
    if (hadState) qputenv("XDG_STATE_HOME", savedState);
    else qunsetenv("XDG_STATE_HOME");

    EXPECT_TRUE(path.startsWith(state + QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/framework_data_tests.LOG"))) << path.toStdString();
    EXPECT_TRUE(written); // the folder is created on the first error
}

TEST_F(DBErrTest, InstalledAsTheErrorReporter)
{
    InstallApplicationExceptionHandler();
    // With a reporter installed this returns normally, and the second call is reached. "dup" names
    // no column, so the general duplicate text is expected.
    ReportOrThrow(std::make_exception_ptr(EDBDuplicateKey(QStringLiteral("dup"))));
    ReportOrThrow(std::make_exception_ptr(std::runtime_error("inesperado")));
    ASSERT_EQ(m_shown.size(), 2);
    EXPECT_EQ(m_shown[0].message, kDuplicate + QStringLiteral("dup"));
    EXPECT_EQ(m_shown[1].message, QStringLiteral("inesperado"));
    // Only the runtime_error is logged; the duplicate key is an expected database error and gets
    // just its box.
    EXPECT_EQ(LogLines().size(), 1);
}

// A listener that fails while the controls follow the data set again (a
// detail reading its rows on the change shown then) is reported as every
// database error is, and the program goes on; a scope that ends for
// another error lets that one go on, and without a reporter the listener's
// error reaches the caller.
TEST_F(DBErrTest, ListenerErrorWhileControlsAreEnabledAgainIsReportedAndTheProgramGoesOn)
{
    InstallApplicationExceptionHandler();
    TDataSet ds;
    auto* name = new TStringField(&ds);
    name->SetFieldName(QStringLiteral("Nombre"));
    name->SetDataSet(&ds);
    ds.Open();
    ds.AddListener([](TDataChange change, TField*) {
        // Fails on this one change only, so opening the data set and disabling its controls go
        // through and the error comes exactly when a scope ends.
        if (change == TDataChange::ControlsEnabled) throw EDBDuplicateKey(QStringLiteral("dup"));
    });
    {
        // The controls are enabled again in the scope's destructor, so the listener throws from
        // there; the test going on past the block shows that the error was reported and not passed
        // on.
        TDisableControlsScope scope(&ds);
    }
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown[0].message, kDuplicate + QStringLiteral("dup"));

    EXPECT_THROW(
        {
            TDisableControlsScope scope(&ds);
            throw EStop(QStringLiteral("otro"));
        },
        EStop);
    ASSERT_EQ(m_shown.size(), 2);
    EXPECT_EQ(m_shown[1].message, kDuplicate + QStringLiteral("dup"));

    ErrorReporter() = nullptr;
    // Here nothing else is in flight and there is no reporter, so the destructor itself has to let
    // the listener's exception out, with its own class.
    EXPECT_THROW({ TDisableControlsScope scope(&ds); }, EDBDuplicateKey);
}

} // namespace
