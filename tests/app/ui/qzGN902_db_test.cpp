// The security settings window on both backends: the ranges it accepts,
// what a change writes (an audit row, _Properties) and reads back, and who
// may open it.
#include "app/usersFixture.h"

#include "app/qzProperties.h"
#include "app/ui/qzGN902.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/qmAudit.h"
#include "framework/windows/kxDSheet.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Every test starts from one known policy, written into _Properties and then read into Session(),
// where the window finds the values it shows. OK on the window writes the changes back and notes
// them in _Audit through a writer on the same connection. Properties() and AuditRows() read both
// tables straight from the database, so the tests check what was stored and not what the window
// holds.
class SecuritySettings : public Users {
protected:
    void SetUp() override
    {
        // Set before the base class's set-up, so that the temporary folder is already in place for
        // anything that reads the configuration there.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        Users::SetUp();
        // In the order of Properties() this row reads 1|5|50|90|0|0, the starting point of the
        // values expected below.
        conn->ExecuteDirect(QStringLiteral(
            "UPDATE _Properties SET AuditDataChanges = 0, AuditAccessToModules = 0, PasswordRequired = 1, "
            "PolicyDaysofChangingPassword = 90, PasswordStrengthPercentage = 50, MaxNumberLoginAttempts = 5"));
        // Must follow the update, or the session would keep a policy other than the one in the
        // table.
        ReadSecurityPolicy(*conn);
        Session().UserLoggedIn = true;
        Session().CurrentUserGroup = QStringLiteral("Admin");
        // This number comes back as the UserCode of the audit rows.
        Session().CurrentUserNumber = 7;
        CreateAuditComponent();
        AuditWriter()->SetConnection(conn.get());
    }
    void TearDown() override
    {
        // The writer lets go of the connection before the base class tears down.
        AuditWriter()->SetConnection(nullptr);
        Users::TearDown();
    }
    QString Properties()
    {
        // Each row becomes one text with its columns parted by "|". Should there be more than one
        // row, the "/" between them would make the comparisons fail.
        return KxQueryRows(*conn, QStringLiteral("SELECT PasswordRequired, MaxNumberLoginAttempts, PasswordStrengthPercentage, "
                                                 "PolicyDaysofChangingPassword, AuditDataChanges, AuditAccessToModules "
                                                 "FROM _Properties"))
            .join(u'/');
    }
    QStringList AuditRows()
    {
        // A null column reads as <null> here, as Company does in the row expected below.
        return KxQueryRows(*conn, QStringLiteral("SELECT Company, UserCode, TableName, Action, Comment, Lock FROM _Audit"), true);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SecuritySettings, ShowsTheSessionPolicy)
{
    TGN902 w(nullptr, conn.get());
    w.Prepare();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Configuración General"));
    EXPECT_EQ(w.Row("PasswordRequired")->GetValue(), Variant(true));
    EXPECT_EQ(w.Row("MaxLoginAttempts")->GetAsInteger(), 5);
    EXPECT_EQ(w.Row("PasswordStrength")->GetAsInteger(), 50);
    EXPECT_EQ(w.Row("PasswordExpiryDays")->GetAsInteger(), 90);
    EXPECT_EQ(w.Row("AuditModuleAccess")->GetValue(), Variant(false));
    EXPECT_EQ(w.Row("AuditDataChanges")->GetValue(), Variant(false));
}

TEST_F(SecuritySettings, ValuesOutOfTheirRangesAreRefusedAndNothingChanges)
{
    struct Case {
        const char* row;
        const char* typed;
        const char* message; // empty: accepted
    } cases[] = {
        {"MaxLoginAttempts", "2", "Nº Máximo de Intentos Fallidos: Los valores permitidos van de 3 a 12"},
        {"MaxLoginAttempts", "13", "Nº Máximo de Intentos Fallidos: Los valores permitidos van de 3 a 12"},
        {"MaxLoginAttempts", "3", ""},
        {"MaxLoginAttempts", "12", ""},
        {"PasswordStrength", "100", "% Fortaleza Contraseña: Los valores permitidos van de 0 a 99"},
        {"PasswordStrength", "0", ""},
        {"PasswordExpiryDays", "0", "Días Caducidad de la Contraseña: Los valores permitidos van de 30 a 365"},
        {"PasswordExpiryDays", "366", "Días Caducidad de la Contraseña: Los valores permitidos van de 30 a 365"},
        {"PasswordExpiryDays", "365", ""},
    };
    for (const Case& c : cases) {
        // Read again for each case, because the accepted ones do write: after "12" the table no
        // longer holds the 5 of the set-up.
        const QString before = Properties();
        TGN902 w(nullptr, conn.get());
        w.Prepare();
        w.Row(QString::fromLatin1(c.row))->SetText(QString::fromLatin1(c.typed));
        QString message;
        try {
            // A refused value leaves PressOk by an EStop that carries the text for the user. An
            // empty message therefore means that nothing was thrown and the value was accepted.
            w.PressOk();
        } catch (const EStop& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.row << " " << c.typed;
        if (message.isEmpty()) {
            EXPECT_EQ(w.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(Properties(), before);
            // The result of a dialog stays 0 until it is closed with another, so the refusal has
            // not accepted the window.
            EXPECT_EQ(w.result(), 0);
        }
    }
}

TEST_F(SecuritySettings, AChangeIsAuditedWrittenAndReadBack)
{
    TGN902 w(nullptr, conn.get());
    w.Prepare();
    // The value goes in as the text a user would type, and the sheet turns it into a boolean.
    w.Row("AuditModuleAccess")->SetText(QStringLiteral("Si"));
    w.PressOk();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The comment holds the label and the old value, False; the new one is found only in
    // _Properties. The 7 is the session's user.
    EXPECT_EQ(AuditRows(), QStringList{QStringLiteral("<null>|7|ParametrosGenerales|1|Registrar Acceso a Módulos=False;|1")});
    EXPECT_EQ(Properties(), QStringLiteral("1|5|50|90|0|1"));
    // The session takes the new value at once, without a new ReadSecurityPolicy.
    EXPECT_TRUE(Session().AuditModuleAccess);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("ATENCIÓN: Para que los cambios sean aplicados")));
}

TEST_F(SecuritySettings, SeveralChangesAreNotedInTheirOrder)
{
    TGN902 w(nullptr, conn.get());
    w.Prepare();
    // The rows are changed in the reverse of the order in which the comment lists them, so the
    // note cannot simply follow the typing.
    w.Row("AuditModuleAccess")->SetText(QStringLiteral("Si"));
    w.Row("PasswordExpiryDays")->SetText(QStringLiteral("120"));
    w.Row("PasswordRequired")->SetText(QStringLiteral("No"));
    w.PressOk();
    // All three changes go into one audit row, each with its old value: True, 90 and False, where
    // the table then holds 0, 120 and 1.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Comment FROM _Audit")),
              QStringList{QStringLiteral("Uso obligatorio de Contraseñas=True;Días Caducidad de la Contraseña=90;"
                                         "Registrar Acceso a Módulos=False;")});
    EXPECT_EQ(Properties(), QStringLiteral("0|5|50|120|0|1"));
}

TEST_F(SecuritySettings, OkWithoutChangesWritesNothingAndWarnsOfNothing)
{
    TGN902 w(nullptr, conn.get());
    w.Prepare();
    // OK still closes the window as accepted, but with no change there is no audit row and no
    // message about applying changes.
    w.PressOk();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(AuditRows().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SecuritySettings, OnlyAdministratorsChangeThePolicy)
{
    Session().CurrentUserGroup = QStringLiteral("Ventas");
    TGN902 w(nullptr, conn.get());
    // The refusal comes from Prepare, before the window is shown.
    EXPECT_THROW(w.Prepare(), EkxException);
    // The writer refuses as well, whoever calls it.
    Session().MaxLoginAttempts = 9;
    try {
        WriteSecurityPolicy(*conn);
        // Reached only when the call returns without throwing, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "written by a user who is no administrator";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), kxNoPermissionMessage);
    }
    EXPECT_EQ(Properties(), QStringLiteral("1|5|50|90|0|0"));
}

TEST_F(SecuritySettings, Screenshot)
{
    TGN902 w(nullptr, conn.get());
    w.Prepare();
    w.show();
    QApplication::processEvents();
    const QImage shot = KxCheckedShot(&w);
    const QString file = KxTestFilePath(QStringLiteral("qzGN902.png"));
    ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    // The sheet and the two buttons show whole, with their texts drawn.
    QStringList buttons;
    QList<const QWidget*> controls{w.Sheet()};
    for (QPushButton* b : w.findChildren<QPushButton*>()) {
        buttons << b->text();
        controls << b;
    }
    // Sorted so that the check does not depend on the order in which the buttons are found.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Aceptar", "Cancelar"}));
    // Checked one at a time, so that a failure belongs to a single control.
    for (const QWidget* c : controls) EXPECT_EQ(KxControlsShownProblems(shot, &w, {c}), QString()) << file.toStdString();
    w.hide();
}
