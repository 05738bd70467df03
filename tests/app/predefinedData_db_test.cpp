// The basic tables of a new database: the files the program ships, read
// back through their loaders; each step's warning when it cannot load, the
// next step running all the same; the audit of data changes off while it
// loads and back afterwards.
#include "usersFixture.h"

#include "app/kxBDScript.h"
#include "app/qzStartup.h"
#include "framework/data/qmAudit.h"

#include <QDir>
#include <QTemporaryDir>

using namespace app;

namespace {

// The models come with the accounting library, which these tests do not
// register (its load is tested with it).
const QString kModelsMissing = QStringLiteral("Esta versión del programa no importa modelos contables");

class PredefinedData : public Users {
protected:
    void SetUp() override
    {
        Users::SetUp();
        CreateAuditComponent();
        AuditWriter()->SetConnection(conn.get());
        Session().AuditDataChanges = true;
        SetProgramDataFolder(QStringLiteral(KX_DATA_FOLDER));
        progress.Task = [this](const QString& text) { tasks << text; };
        progress.Step = [this] { ++steps; };
    }
    void TearDown() override
    {
        SetProgramDataFolder(QString());
        FreeAuditComponent();
        Users::TearDown();
    }

    TPredefinedDataProgress progress;
    QStringList tasks;
    int steps = 0;
};

// What the program ships: every country with its Spanish name, the Spanish
// provinces by the first two digits of their postcodes, and no bank (no
// source may be shipped): an empty table, with no warning, since there is
// nothing the user could do about it.
TEST_F(PredefinedData, TheShippedFilesLoadTheCountriesAndTheProvinces)
{
    LoadPredefinedData(*conn, progress);

    EXPECT_EQ(tasks, (QStringList{"Cargando Informes Contables", "Cargando Modelos Asientos", "Cargando Tabla de Paises"}));
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("No ha sido posible cargar los Modelos de Informes Contables Predefinidos\r\n\r\n") + kModelsMissing,
                           QStringLiteral("No ha sido posible cargar los Modelos de Asiento Contables Predefinidos\r\n\r\n") + kModelsMissing}));

    // ISO 3166-1: 249 countries.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Paises")), QStringLiteral("249"));
    EXPECT_EQ(Column(QStringLiteral("SELECT Codigo || '=' || Descripcion FROM Paises WHERE Codigo IN ('ES', 'PT', 'DE', 'CI') "
                                    "ORDER BY Codigo")),
              (QStringList{"CI=Costa de Marfíl", "DE=Alemania", "ES=España", "PT=Portugal"}));
    // 50 provinces, Ceuta and Melilla.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM CodigosPostales WHERE Pais = 'ES'")), QStringLiteral("52"));
    EXPECT_EQ(Column(QStringLiteral("SELECT Codigo || '=' || Estado FROM CodigosPostales WHERE Codigo IN ('01', '08', '28', '41', '52') "
                                    "ORDER BY Codigo")),
              (QStringList{"01=Álava", "08=Barcelona", "28=Madrid", "41=Sevilla", "52=Melilla"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM BancosBIC")), QStringLiteral("0"));

    // Loaded without an audit row, and the audit is back on afterwards.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM _Audit")), QStringLiteral("0"));
    EXPECT_TRUE(Session().AuditDataChanges);
}

// Without the files every table's step warns with its own text and the
// steps after it still run; the load itself does not fail.
TEST_F(PredefinedData, AStepThatFailsWarnsAndTheNextOneRuns)
{
    QTemporaryDir empty;
    SetProgramDataFolder(empty.path());
    // Only the postcodes are there.
    ASSERT_TRUE(QDir(empty.path()).mkpath(QStringLiteral("ZEV")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_FOLDER "/ZEV/CodigosPostales.txt"),
                            empty.filePath(QStringLiteral("ZEV/CodigosPostales.txt"))));
    // Their country is in the database already.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo) VALUES ('ES')"));

    LoadPredefinedData(*conn, progress);

    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("No ha sido posible cargar la tabla de Paises\r\n\r\n"))) << messages[2].toStdString();
    EXPECT_GT(messages[2].size(), QStringLiteral("No ha sido posible cargar la tabla de Paises\r\n\r\n").size());
    EXPECT_TRUE(messages[3].startsWith(QStringLiteral("No ha sido posible cargar la tabla de Bancos BIC\r\n\r\n"))) << messages[3].toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Paises")), QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM CodigosPostales")), QStringLiteral("52"));
    EXPECT_EQ(steps, 5);
}

// The audit comes back on even when the load stops half way.
TEST_F(PredefinedData, TheAuditComesBackWhenTheLoadStops)
{
    progress.Task = [](const QString& text) {
        if (text == QLatin1String("Cargando Tabla de Paises")) throw EAbort(QString());
    };
    EXPECT_THROW(LoadPredefinedData(*conn, progress), EAbort);
    EXPECT_TRUE(Session().AuditDataChanges);
}

} // namespace
