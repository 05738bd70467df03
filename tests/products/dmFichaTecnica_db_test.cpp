// The code tables of the technical sheets on a real database, once per
// backend: the characteristics data file (header skipped, rows with a
// group that is no number left out, a position that is no number stored
// as 0, repeated keys skipped, a bad line refused with its number before
// anything is stored, a missing file reported) and the nine standard
// nutrition types with their positions.
#include "products/dmFichaTecnica.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "productsDatabase.h"
#include "support/kxTestConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace products;

namespace {

class FichaTecnica : public ProductsDatabase {
protected:
    // Writes the lines, joined by CR LF, in Windows-1252.
    QString WriteFile(const QStringList& lines)
    {
        const QString path = dir.filePath(QStringLiteral("caracteres.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray bytes;
        for (const QString& l : lines) bytes += l.toLatin1() + "\r\n";
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(FichaTecnica, CharacteristicsFileLoadsItsRowsAfterTheHeader)
{
    const QString file = WriteFile({
        QStringLiteral("1\tDato en la cabecera\t5"),  // the first line is always a header
        QStringLiteral(" 1 \t Aspecto \t 10"),
        QStringLiteral("1\tColor\t20"),
        QStringLiteral("x\tSin grupo\t30"),           // group that is no number: left out
        QStringLiteral("-1\tGrupo negativo\t40"),     // group below 0: left out
        QStringLiteral("2\tOlor\tdiez"),              // position that is no number: 0
        QStringLiteral(""),
        QStringLiteral("1\tColor\t99"),               // repeated key: skipped
        QStringLiteral("2\tSabor"),                   // no position: 0
        QString::fromUtf8("3\tPl\xC3\xA1stico\t5"),   // a Windows-1252 letter
    });
    auto dc = Make<TdcFichaTecnicaCaracteres>();
    dc->SelectAll(QStringLiteral("Grupo, Posicion"));
    EXPECT_EQ(dc->LoadFromFile(file), 5);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Grupo, Clave, Posicion FROM FichaTecnicaCaracteres ORDER BY Grupo, Posicion, Clave")),
              (QStringList{"1|Aspecto|10", "1|Color|20", "2|Olor|0", "2|Sabor|0", QString::fromUtf8("3|Pl\xC3\xA1stico|5")}));
    // The component shows the rows it stored.
    EXPECT_EQ(dc->DataSet()->RecordCount(), 5);
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
}

TEST_F(FichaTecnica, CharacteristicsFileWithABadLineStoresNothing)
{
    struct Case {
        const char* name;
        QStringList lines;
        const char* message;
    };
    const QString longKey(101, u'k');
    const Case cases[] = {
        {"no key", {QStringLiteral("Grupo\tClave\tPosicion"), QStringLiteral("1\tAspecto\t1"), QStringLiteral("2\t  \t3")},
         "Línea 3"},
        {"only a group", {QStringLiteral("Cabecera"), QStringLiteral("1\tAspecto\t1"), QStringLiteral("1\tColor\t2"),
                          QStringLiteral("7")},
         "Línea 4"},
        {"key too long", {QStringLiteral("Cabecera"), QStringLiteral("1\t") + longKey + QStringLiteral("\t1")}, "Línea 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dc = Make<TdcFichaTecnicaCaracteres>();
        dc->SelectAll();
        try {
            dc->LoadFromFile(WriteFile(c.lines));
            ADD_FAILURE() << "no error";
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FichaTecnicaCaracteres")), QStringList{"0"});
    }
}

TEST_F(FichaTecnica, MissingCharacteristicsFileIsReported)
{
    auto dc = Make<TdcFichaTecnicaCaracteres>();
    dc->SelectAll();
    EXPECT_THROW(dc->LoadFromFile(dir.filePath(QStringLiteral("no-existe.txt"))), EkxBase);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FichaTecnicaCaracteres")), QStringList{"0"});
}

TEST_F(FichaTecnica, StandardNutritionTypesGetPositionsByTens)
{
    auto dc = Make<TdcFichaTecnicaTiposAnalisisNutricional>();
    dc->SelectAll();
    EXPECT_EQ(dc->SeedStandardTypes(), 9);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posicion, Clave, ValorIRAdultos FROM FichaTecnicaTiposAnalisisNutricional "
                                  "ORDER BY Posicion")),
              (QStringList{QString::fromUtf8("10|Valor energ\xC3\xA9tico (kJ)|0"),
                           QString::fromUtf8("20|Valor energ\xC3\xA9tico (kCal)|2000"), "30|Grasas (g)|70",
                           "40|Grasas saturadas (g)|20", "50|Hidratos de carbono (g)|260",
                           QString::fromUtf8("60|Az\xC3\xBA" "cares (g)|90"), "70|Fibra alimentaria (g)|0",
                           "80|Proteinas (g)|50", "90|Sal (g)|6"}));
}

TEST_F(FichaTecnica, TechnicalSheetTablesAreSharedByEveryCompany)
{
    auto normas = Make<TdcFichaTecnicaNormas>();
    normas->SelectAll();
    normas->Append();
    normas->FieldByName(QStringLiteral("Grupo"))->SetAsInteger(1);
    normas->FieldByName(QStringLiteral("Clave"))->SetAsString(QStringLiteral("ISO 22000"));
    normas->FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("Seguridad alimentaria"));
    normas->Post();
    Session().CurrentCompany = 2;
    auto other = Make<TdcFichaTecnicaNormas>();
    EXPECT_TRUE(other->SelectAll());
    EXPECT_EQ(other->FieldByName(QStringLiteral("Clave"))->AsString(), QStringLiteral("ISO 22000"));
}

} // namespace
