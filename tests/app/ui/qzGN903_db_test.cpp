// The window that deletes a company's movements: the button waits for a
// series, a connection that fails stops before any question, the questions
// in turn, and what one series deletes.
#include "app/ui/qzGN903.h"

#include "app/ui/backupWindowsFixture.h"
#include "framework/windows/kxModulsFactory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace app;

namespace {

// Declares a small table with the two columns that tell whose a movement is, Empresa and Serie. ID
// alone is the key, so rows of different companies and series can be told apart by it after a
// deletion.
TkxTableDecl Table(const char* name)
{
    TkxTableDecl t;
    t.Name = QString::fromLatin1(name);
    t.Columns = {NotNull(SchemaColumn("ID", TFieldType::Integer)), SchemaColumn("Empresa", TFieldType::Smallint),
                 SchemaColumn("Serie", TFieldType::Smallint)};
    t.PrimaryKey = {QStringLiteral("ID")};
    return t;
}

// Both tables get the same three rows: 1 is series 1 of company 1, 2 is series 2 of company 1, and
// 3 is series 2 of company 2. Row 3 shares its series with row 2, so a deletion that forgot the
// company would take it too.
class ResetWindow : public WindowsOnDatabase {
protected:
    void SetUp() override
    {
        WindowsOnDatabase::SetUp();
        // OpenModule makes the window from its name, so the class has to be registered first.
        RegisterModuleClass<TqzGN903>(QStringLiteral("TqzGN903"));
        CreateTables(*conn, {Table("Efectos"), Table("AlbaranesVentasCab")});
        for (const char* table : {"Efectos", "AlbaranesVentasCab"})
            conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (ID, Empresa, Serie) VALUES (1, 1, 1), (2, 1, 2), (3, 2, 2)")
                                    .arg(QString::fromLatin1(table)));
    }
    TqzGN903* Open()
    {
        auto* w = dynamic_cast<TqzGN903*>(OpenModule(QStringLiteral("TqzGN903")));
        // A window of another class and one without a sub-window both give null, so the tests need
        // only one check.
        return w && w->SubWindow() ? w : nullptr;
    }
    QStringList Ids(const char* table)
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(QString::fromLatin1(table)));
    }
    // The first question of each run that gets as far as asking.
    const QString kBackup = QStringLiteral("¿Ha efectuado una copia de seguridad?");
};

} // namespace

TEST_F(ResetWindow, OneSeriesAfterBothQuestions)
{
    TqzGN903* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SubWindow()->windowTitle(), QStringLiteral("Puesta a cero"));
    // "Todas" and the 26 letters. With "Todas" at index 0, the index of a letter is also its
    // series number, from A = 1 to Z = 26.
    ASSERT_EQ(w->cmbSerie->count(), 27);
    EXPECT_EQ(w->cmbSerie->itemText(0), QStringLiteral("Todas"));
    EXPECT_EQ(w->cmbSerie->itemText(26), QStringLiteral("Z"));
    // Nothing can be deleted until a series has been chosen.
    EXPECT_FALSE(w->btnBorrar->isEnabled());
    EXPECT_EQ(w->edtClau->echoMode(), QLineEdit::Password);
    w->cmbSerie->setCurrentIndex(2); // "B", series 2
    EXPECT_TRUE(w->btnBorrar->isEnabled());

    // No to the backup question ends it.
    answers = {mrNo};
    w->btnBorrar->click();
    EXPECT_EQ(messages, QStringList{kBackup});
    EXPECT_EQ(Ids("Efectos"), (QStringList{"1", "2", "3"}));

    messages.clear();
    // The third answer is for the closing message, which passes through the same presenter as the
    // questions.
    answers = {mrYes, mrYes, mrOk};
    w->btnBorrar->click();
    EXPECT_EQ(messages, (QStringList{kBackup, QStringLiteral("¿Borrar todos los momimientos de la Serie: B?"),
                                     QStringLiteral("Proceso Finalizado.")}));
    // Series B of company 1 only.
    for (const char* table : {"Efectos", "AlbaranesVentasCab"}) EXPECT_EQ(Ids(table), (QStringList{"1", "3"})) << table;
}

TEST_F(ResetWindow, AllSeriesQuestion)
{
    TqzGN903* w = Open();
    ASSERT_TRUE(w);
    // "Todas" has to be chosen as well; it is not taken for granted when nothing is selected.
    w->cmbSerie->setCurrentIndex(0);
    answers = {mrYes, mrYes, mrOk};
    w->btnBorrar->click();
    EXPECT_EQ(messages, (QStringList{kBackup, QStringLiteral("¿Borrar todos los momimientos?"), QStringLiteral("Proceso Finalizado.")}));
    // All series means those of company 1, rows 1 and 2. Row 3 belongs to company 2 and stays.
    for (const char* table : {"Efectos", "AlbaranesVentasCab"}) EXPECT_EQ(Ids(table), QStringList{"3"}) << table;
}

TEST_F(ResetWindow, AConnectionThatFailsStopsBeforeAnyQuestion)
{
    // The window's connection names a server (or file) that cannot be reached.
    if (Sqlite()) DBSettings().DatabaseName = QStringLiteral("/nonexistent-folder-of-tests/none");
    else DBSettings().ServerName = QStringLiteral("/nonexistent-socket-folder-of-tests");
    // Opened after the settings are changed, so that the window works with the bad ones.
    TqzGN903* w = Open();
    ASSERT_TRUE(w);
    w->cmbSerie->setCurrentIndex(0);
    w->btnBorrar->click();
    // The whole list is compared, so a backup question asked before or after the error would fail
    // the test.
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Error de conexión con el Servidor. Asegurese de que la contraseña que ha escrito sea correcta?")});
    // conn was opened in the set-up, before the settings changed, and can still read the tables.
    EXPECT_EQ(Ids("Efectos"), (QStringList{"1", "2", "3"}));
}
