// The binding of the tax agency's library, against stand-ins of
// libveltrix.so that log every call: loaded once, by absolute path only,
// a failed load or binding retried at the next operation, the version
// checked, the error text winning over the result, texts passed whole.
#include "framework/data/kxExceptions.h"
#include "tax/siiLibreria.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace tax;

// Stands in the global namespace, where QString lives, because GoogleTest finds PrintTo by
// argument-dependent lookup; inside the unnamed namespace below it would not be found. A failed
// comparison then shows the text itself.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString Fake(const char* kind)
{
    return QStringLiteral(KX_VELTRIX_FAKES "/%1/libveltrix.so").arg(QLatin1String(kind));
}

// The loaded library and the environment variables belong to the whole process, so they are reset
// before and after each test.
class SIILibreria : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A library left loaded would be reused, and the path set below would have no effect.
        UnloadSIILibrary();
        m_log = m_dir.filePath(QStringLiteral("calls.log"));
        qputenv("VELTRIX_FAKE_LOG", m_log.toUtf8());
        qunsetenv("VELTRIX_FAKE_ERROR");
        qunsetenv("VELTRIX_FAKE_RESULT");
        Use(Fake("normal"));
    }
    void TearDown() override
    {
        // The library must go before the fixture's members do: one test loads a copy from the
        // temporary folder, which is deleted with m_dir.
        UnloadSIILibrary();
        qunsetenv("KX_VELTRIX_LIBRARY");
        qunsetenv("VELTRIX_FAKE_LOG");
        qunsetenv("VELTRIX_FAKE_ERROR");
        qunsetenv("VELTRIX_FAKE_RESULT");
    }
    static void Use(const QString& path) { qputenv("KX_VELTRIX_LIBRARY", path.toUtf8()); }
    // The lines the stand-ins logged so far.
    QStringList Calls() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Exceptions outside EkxBase pass through and fail the test. The marker text tells "nothing
    // raised" from an error with an empty message.
    static QString ErrorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }
    QString Dir(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_log;
};

int Consulta() { return CallLRFacturasEmitidasConsulta("N", "T", "C", "P", "F", 2026, 3, false); }

TEST_F(SIILibreria, TheFirstOperationLoadsTheLibraryAndTheNextOnesReuseIt)
{
    EXPECT_FALSE(SIILibraryLoaded());
    EXPECT_EQ(Consulta(), 0);
    EXPECT_TRUE(SIILibraryLoaded());
    EXPECT_EQ(Consulta(), 0);
    // Loading by hand does nothing while the library is loaded, so two queries and this call still
    // leave a single Init in the log.
    LoadSIILibrary();
    EXPECT_EQ(Calls().filter(QStringLiteral("Init")), QStringList{"Init|1.5"});
    EXPECT_EQ(Calls().filter(QStringLiteral("LRFacturasEmitidasConsulta")).size(), 2);
}

// Every failure of the load leaves the library unloaded; the next operation
// tries the whole load again.
TEST_F(SIILibreria, AFailedLoadOrBindingIsTriedAgainAtTheNextOperation)
{
    struct Case {
        const char* what;
        QString path;
        const char* message;
        // 2 means that both attempts got as far as Init, 0 that neither did. The row with the
        // missing export has 2, as Init runs before the binding fails.
        int inits; // Init calls of the two attempts
    } const cases[] = {
        {"missing", Dir(QStringLiteral("nowhere/libveltrix.so")), "Error Loading Library\": libveltrix.so", 0},
        // Found from the working folder, but not an absolute path.
        {"relative path", QStringLiteral("normal/libveltrix.so"), "Error Loading Library\": libveltrix.so", 0},
        {"version refused", Fake("refuse"), "Versión Incorrecta de libveltrix.so", 2},
        {"export missing", Fake("without"), "Error llamando funcion Externa: LRCobrosMetalico", 2},
    };
    const QString cwd = QDir::currentPath();
    // Makes "normal/libveltrix.so" a file that can be found from the working folder, so that its
    // row fails for being relative and not for being absent.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(KX_VELTRIX_FAKES)));
    for (const Case& c : cases) {
        QFile::remove(Dir(QStringLiteral("calls.log")));
        Use(c.path);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(ErrorOf([] { Consulta(); }), QString::fromUtf8(c.message)) << c.what;
            EXPECT_FALSE(SIILibraryLoaded()) << c.what;
        }
        EXPECT_EQ(Calls().filter(QStringLiteral("Init|")).size(), c.inits) << c.what;
        EXPECT_TRUE(Calls().filter(QStringLiteral("Consulta")).isEmpty()) << c.what;
    }
    QDir::setCurrent(cwd);
    // The missing library put in place later is loaded by the next operation.
    const QString later = Dir(QStringLiteral("later/libveltrix.so"));
    ASSERT_TRUE(QDir().mkpath(Dir(QStringLiteral("later"))));
    Use(later);
    // The path is set once and not touched again: it fails, the file is copied there, and the next
    // call succeeds, so a failure is not remembered.
    EXPECT_EQ(ErrorOf([] { Consulta(); }), u"Error Loading Library\": libveltrix.so");
    ASSERT_TRUE(QFile::copy(Fake("normal"), later));
    EXPECT_EQ(ErrorOf([] { Consulta(); }), u"<no error>");
    EXPECT_TRUE(SIILibraryLoaded());
}

TEST_F(SIILibreria, WithoutSettingTheLibraryIsTheOneInTheProgramsFolder)
{
    qunsetenv("KX_VELTRIX_LIBRARY");
    EXPECT_EQ(SIILibraryPath(), QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("libveltrix.so"));
    EXPECT_TRUE(QDir::isAbsolutePath(SIILibraryPath()));
}

// Each routine calls its own export with its arguments in order; the
// library's error text is raised unchanged and the result dropped.
TEST_F(SIILibreria, EachRoutineCallsItsExportAndTheErrorTextWinsOverTheResult)
{
    QString nombre = QStringLiteral("sin tocar");
    struct Case {
        // The numbers after the name are arguments that are not text. The sending routines log
        // their flag last, false as 0 and true as 1; the queries log year and month.
        // LRCobrosMetalicoConsulta takes no month and logs 0 in its place.
        const char* line; // what the export logged
        std::function<int()> call;
    } const cases[] = {
        {"ValidarNIF|B1|Nom|TIT|C|P", [&] { return int(CallValidarNIF("B1", "Nom", "TIT", "C", "P", nombre)); }},
        {"ValidarNIF_IVA|FR1|Nom|TIT|C|P",
         [&] { return int(CallValidarNIF_IVA("FR1", "Nom", "TIT", "C", "P", nombre)); }},
        {"LRFacturasEmitidas:0:0|N|T|C|P|F", [] { return CallLRFacturasEmitidas(0, "N", "T", "C", "P", "F", false); }},
        {"LRFacturasRecibidas:1:0|N|T|C|P|F", [] { return CallLRFacturasRecibidas(1, "N", "T", "C", "P", "F", false); }},
        {"LRCobrosMetalico:2:0|N|T|C|P|F", [] { return CallLRCobrosMetalico(2, "N", "T", "C", "P", "F", false); }},
        {"LRCobrosEmitidas:0:1|N|T|C|P|F", [] { return CallLRCobrosEmitidas(0, "N", "T", "C", "P", "F", true); }},
        {"LRPagosRecibidas:0:0|N|T|C|P|F", [] { return CallLRPagosRecibidas(0, "N", "T", "C", "P", "F", false); }},
        {"LRFacturasEmitidasConsulta:2026:3|N|T|C|P|F", [] { return Consulta(); }},
        {"LRFacturasRecibidasConsulta:2025:12|N|T|C|P|F",
         [] { return CallLRFacturasRecibidasConsulta("N", "T", "C", "P", "F", 2025, 12, false); }},
        {"LRCobrosMetalicoConsulta:2024:0|N|T|C|P|F",
         [] { return CallLRCobrosMetalicoConsulta("N", "T", "C", "P", "F", 2024, false); }},
    };
    const QString error = QStringLiteral("ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).\r\rDetalle error:\rcaído");
    for (const Case& c : cases) {
        QFile::remove(Dir(QStringLiteral("calls.log")));
        qputenv("VELTRIX_FAKE_RESULT", "1");
        qunsetenv("VELTRIX_FAKE_ERROR");
        EXPECT_EQ(c.call(), 1) << c.line;
        // value() returns an empty text for an index outside the list, so an empty log fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(Calls().value(Calls().size() - 1), QString::fromUtf8(c.line));
        // The result variable stays at 1, so the second call has both an error and a result to
        // report.
        qputenv("VELTRIX_FAKE_ERROR", error.toUtf8());
        // A failed call must leave the caller's name as it was, so the name goes back to a known
        // text first; the successful call may have changed it.
        nombre = QStringLiteral("sin tocar");
        EXPECT_EQ(ErrorOf([&] { c.call(); }), error) << c.line;
        EXPECT_EQ(nombre, u"sin tocar") << c.line;
        EXPECT_TRUE(SIILibraryLoaded()) << c.line;
    }
    qunsetenv("VELTRIX_FAKE_ERROR");
    EXPECT_TRUE(CallValidarNIF("B12345674", "X", "T", "C", "P", nombre));
    EXPECT_EQ(nombre, u"NOMBRE DE B12345674");
}

// Texts cross whole as UTF-8, however long: the names and the file, and the
// library's message back.
TEST_F(SIILibreria, LongTextsCrossWhole)
{
    // 300 "Ñ" take 600 bytes in UTF-8, so a length counted in characters would cut the name short.
    const QString nombre = QStringLiteral("CAÑADA ÁLVAREZ, JOSÉ ") + QString(300, u'Ñ');
    const QString fichero = QStringLiteral("/tmp/") + QString(400, u'a') + QStringLiteral("/SII_1.tmp");
    CallLRFacturasEmitidas(0, "12345678Z", nombre, "C", "P", fichero, false);
    EXPECT_EQ(Calls().filter(QStringLiteral("LRFacturasEmitidas")).value(0),
              QStringLiteral("LRFacturasEmitidas:0:0|12345678Z|") + nombre + QStringLiteral("|C|P|") + fichero);
    // 40,000 bytes of "é" come before the key, so a message cut short anywhere would lose the end
    // of the key.
    const QString error = QString(20000, u'é') + QStringLiteral(" {Clave:2026|1|7}");
    qputenv("VELTRIX_FAKE_ERROR", error.toUtf8());
    EXPECT_EQ(ErrorOf([&] { CallLRFacturasEmitidas(0, "N", nombre, "C", "P", fichero, false); }), error);
}

} // namespace
