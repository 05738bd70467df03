// Structure files of text imports read back: a Fields section with a gap
// and a key that is not a position, out-of-range numbers falling back to
// their defaults, the date format of each order, the OEM origin and the
// decimal character, and a missing file named in its message.
#include "framework/data/kxEDD.h"

#include "framework/data/kxClassRecord.h"
#include "framework/data/kxExceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Write(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("estructura.edd"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

QStringList Names(const TkxRecord& r)
{
    QStringList names;
    for (int i = 0; i < r.Fields().Count(); ++i) names << r.Fields()[i]->FieldName() + u':' + QString::number(r.Fields()[i]->Width);
    return names;
}

TEST(ExternalDefinitionData, FieldsFollowTheirPositionsAndOutOfRangeNumbersTakeTheirDefaults)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;
        const char* fields;     // name:width of each column
        int delimiter;          // the record's delimiter
        int startRow;
        int origin;
        const char* dateFormat;
        QChar decimal;
    };
    const Case cases[] = {
        // Three keys: 0 and 2 named, the third not a position.
        {"[Structure]\r\nOrigin=1\r\n[Fields]\r\n0=Codigo,0\r\n2=Precio,0\r\nX=Otro,4\r\n", "Codigo:0 :0 Precio:0", 9, 1, 1,
         "dd/mm/yyyy", QLatin1Char('.')},
        {"[Structure]\r\nFieldDelimiter=0\r\nStartRow=150\r\nOrigin=7\r\nDecimalChar=,\r\n[Fields]\r\n0=Codigo,0\r\n", "Codigo:0", 9, 1, 0,
         "dd/mm/yyyy", QLatin1Char(',')},
        {"[Structure]\r\nFieldDelimiter=59\r\nStartRow=3\r\nDateOrder=1\r\nDateDelimiter=-\r\nLongYear=0\r\nDelimiterType=1\r\n"
         "[Fields]\r\n0=Codigo,6\r\n1=Nombre,30\r\n",
         "Codigo:6 Nombre:30", 59, 3, 0, "yy-mm-dd", QLatin1Char('.')},
        {"[Structure]\r\nDateOrder=2\r\nDateDelimiter=\r\n[Fields]\r\n", "", 9, 1, 0, "mmddyyyy", QLatin1Char('.')},
    };
    for (const Case& c : cases) {
        TkxExternalDefinitionData d;
        d.FileName = Write(dir, c.text);
        d.LoadFromFile();
        EXPECT_EQ(Names(*d.DataRecord()).join(u' ').toStdString(), c.fields) << c.text;
        EXPECT_EQ(d.DataRecord()->Delimiter, QString(QChar(c.delimiter))) << c.text;
        EXPECT_EQ(d.StartRow, c.startRow) << c.text;
        EXPECT_EQ(d.Origin, c.origin) << c.text;
        EXPECT_EQ(d.GetDateFormat().toStdString(), c.dateFormat) << c.text;
        EXPECT_EQ(d.DecimalChar, c.decimal) << c.text;
    }
}

TEST(ExternalDefinitionData, AMissingFileIsNamedInItsMessage)
{
    TkxExternalDefinitionData d;
    d.FileName = QStringLiteral("/no/existe.edd");
    try {
        d.LoadFromFile();
        FAIL() << "no error";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message().toStdString(), "/no/existe.edd: Fichero Fichero no encontrado.");
    }
}

} // namespace
