// The limits every XML import keeps: a table of hostile files and the
// refusal each one meets, with the well-behaved files that still read.
#include "framework/data/kxXmlImport.h"

#include "framework/data/kxExceptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray Nested(int depth)
{
    return "<?xml version='1.0'?>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

// Reads the whole file; the refusal, "<xml error>" for an error of the XML
// itself, or "" when it reads.
QString ReadAll(const QString& path, qint64 maxBytes = kxXmlMaxFileBytes)
{
    try {
        TkxXmlImportReader reader(path, maxBytes);
        QString text;
        while (!reader.AtEnd())
            if (reader.ReadNext() == QXmlStreamReader::Characters) text += reader.Xml().text();
        return reader.Xml().hasError() ? QStringLiteral("<xml error>") : QString();
    } catch (const EkxException& e) {
        return e.Message();
    }
}

} // namespace

TEST(kxXmlImport, HostileFilesAreRefusedWithTheirReason)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* refusal; // a part of the message; empty: the file reads
    } cases[] = {
        {"deep.xml", Nested(kxXmlMaxDepth + 1), "(línea 1): sus elementos se anidan a más de 64 niveles."},
        {"deepest.xml", Nested(kxXmlMaxDepth), ""},
        {"external.xml",
         "<?xml version='1.0'?>\n<!DOCTYPE a [\n<!ENTITY e SYSTEM 'file:///etc/hostname'>\n]>\n<a>x&e;y</a>",
         "declara la entidad externa \"e\", y no se admiten entidades externas."},
        {"public.xml", "<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e PUBLIC '-//x//y' 'http://x/y'>]>\n<a>&e;</a>",
         "declara la entidad externa \"e\""},
        {"internal.xml", "<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e 'zz'>]>\n<a>x&e;y</a>", ""},
        {"utf8-as-latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>\n<b>Nombre</b>\n<b>Raz\xc3\xb3n</b></a>",
         "(línea 4): declara la codificación ISO-8859-1 pero su texto está en UTF-8"},
        {"utf8-as-cp1252.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xe2\x82\xac</a>",
         "declara la codificación windows-1252 pero su texto está en UTF-8"},
        {"latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><a>Raz\xf3n \xc3</a>", ""},
        {"utf8.xml", "<?xml version='1.0' encoding='UTF-8'?><a>Raz\xc3\xb3n</a>", ""},
        {"ascii-as-latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><a>Razon</a>", ""},
    };
    for (const auto& c : cases) {
        const QString path = Write(dir, QString::fromLatin1(c.name), c.bytes);
        const QString outcome = ReadAll(path);
        if (*c.refusal == '\0') {
            EXPECT_EQ(outcome, QString()) << c.name;
        } else {
            EXPECT_TRUE(outcome.startsWith(QStringLiteral("El fichero ") + path)) << c.name << ": " << outcome.toStdString();
            EXPECT_TRUE(outcome.contains(QString::fromUtf8(c.refusal))) << c.name << ": " << outcome.toStdString();
        }
    }
}

// A file over the limit is refused before it is read; a folder, a FIFO
// (without waiting for a writer) and a missing file are not read at all.
TEST(kxXmlImport, OnlyRegularFilesWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    const QString big = Write(dir, QStringLiteral("big.xml"), "<a>" + QByteArray(2000, 'x') + "</a>");
    EXPECT_EQ(ReadAll(big, 2007), QString());
    EXPECT_EQ(ReadAll(big, 2006), QStringLiteral("El fichero %1 ocupa 0.0 MB y no se importan ficheros de más de 0.0 MB.").arg(big));

    const QString fifo = dir.filePath(QStringLiteral("tuberia.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ReadAll(fifo), fifo + QStringLiteral(" no es un fichero normal (es una carpeta, una tubería o un dispositivo): no se lee."));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(ReadAll(dir.path()),
              dir.path() + QStringLiteral(" no es un fichero normal (es una carpeta, una tubería o un dispositivo): no se lee."));
    EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("no.xml"))).startsWith(QStringLiteral("No se puede leer el fichero ")));
}
