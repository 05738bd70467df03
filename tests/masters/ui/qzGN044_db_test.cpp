// The banks by BIC window: the banks by BIC in the default columns, a bank
// added (typed in lower case, stored in capitals), edited and deleted
// through the main window's commands, and "Acciones" / "Importar", which
// asks for the file of banks and for confirmation, loads it and shows a bad
// line by its number without storing anything of the file.
#include "masters/ui/qzGN044.h"
#include "masters/dmAuxiliaresBancos.h"
#include "masters/ui/qzImportarZEV.h"
#include "bankWindowsFixture.h"

#include <QFile>

using namespace masters;

namespace {

class BicWindow : public BankWindows {
protected:
    void SetUp() override
    {
        BankWindows::SetUp();
        savedDialog = ImportFileDialog();
        ImportFileDialog() = [this](const QString& preset) {
            presets << preset;
            return chosen;
        };
    }
    void TearDown() override
    {
        ImportFileDialog() = savedDialog;
        BankWindows::TearDown();
    }
    QString File(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    TImportFileDialog savedDialog;
    QStringList presets;
    QString chosen;
};

TEST_F(BicWindow, BanksWindowAddsEditsAndDeletesBanks)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs, Nombre) VALUES "
                                       "('CAIXESBBXXX', '2100', 'CaixaBank'), ('BBVAESMMXXX', '0182', 'BBVA')"));
    auto* w = Open<TqzGN044>(QStringLiteral("TqzGN044"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla Bancos (BIC)"));
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"CodigoBIC", "CodigoEntidadEs", "Nombre"}));
    TDataSet* ds = w->BancosBIC()->DataSet();
    EXPECT_EQ(Column(ds, "CodigoBIC"), (QStringList{"BBVAESMMXXX", "CAIXESBBXXX"}));

    Command("actDataSetInsert");
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName(QStringLiteral("CodigoBIC"))->SetText(QStringLiteral("bschesmm"));
    ds->FieldByName(QStringLiteral("CodigoEntidadEs"))->SetText(QStringLiteral("0049"));
    Command("actDataSetPost");
    EXPECT_EQ(Rows(QStringLiteral("SELECT CodigoBIC, CodigoEntidadEs FROM BancosBIC WHERE CodigoEntidadEs = '0049'")),
              QStringList{"BSCHESMM|0049"});

    ds->Edit();
    ds->FieldByName(QStringLiteral("Nombre"))->SetText(QStringLiteral("Banco Santander"));
    Command("actDataSetPost");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM BancosBIC WHERE CodigoBIC = 'BSCHESMM'")), QStringList{"Banco Santander"});

    answers = {mrYes};
    Command("actDataSetDelete");
    EXPECT_EQ(Rows(QStringLiteral("SELECT CodigoBIC FROM BancosBIC ORDER BY CodigoBIC")),
              (QStringList{"BBVAESMMXXX", "CAIXESBBXXX"}));
}

TEST_F(BicWindow, ImportAsksForTheFileAndConfirmationAndLoadsIt)
{
    auto* w = Open<TqzGN044>(QStringLiteral("TqzGN044"));
    ASSERT_NE(w, nullptr);
    QAction* importar = w->findChild<QAction*>(QStringLiteral("actImportar"));
    ASSERT_NE(importar, nullptr);
    EXPECT_EQ(importar->text(), QStringLiteral("Importar"));

    // Cancelled dialog: no question, nothing stored.
    importar->trigger();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_TRUE(presets[0].endsWith(QStringLiteral("/ZEV/BIC.txt"))) << presets[0].toStdString();
    EXPECT_TRUE(asked.isEmpty());

    // Declined confirmation: nothing stored.
    chosen = File("bic.txt", "CAIXESBBXXX\t2100\tCAIXABANK\r\n\t9999\tSIN BIC\r\nBSCHESMM\t0049\tSANTANDER\r\n");
    importar->trigger();
    EXPECT_EQ(asked, QStringList{"¿Confirma la Importación?"});
    EXPECT_TRUE(Column(w->BancosBIC()->DataSet(), "CodigoBIC").isEmpty());

    answers = {mrYes};
    importar->trigger();
    EXPECT_EQ(Column(w->BancosBIC()->DataSet(), "CodigoBIC"), (QStringList{"BSCHESMM", "CAIXESBBXXX"}));

    // A failing line rolls the whole file back and is shown by its number.
    chosen = File("mal.txt", "DEUTDEFFXXX\t\tDEUTSCHE BANK\r\nCAIXESBBXXX\t2100\tOTRA VEZ\r\n");
    answers = {mrYes};
    asked.clear();
    importar->trigger();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Línea 2: "))) << asked[1].toStdString();
    EXPECT_EQ(Column(w->BancosBIC()->DataSet(), "CodigoBIC"), (QStringList{"BSCHESMM", "CAIXESBBXXX"}));
}

} // namespace
