// What the senders share without a database: the "Fecha Registro" texts,
// the identification kinds, the key in a message, the enrolment check and
// the private temporary file of a record set.
#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "tax/dmFacturasSII.h"
#include "tax/siiComunicacion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tax;

// Stays in the global namespace, outside the unnamed one below, because GoogleTest finds PrintTo
// by argument-dependent lookup through QString. With it, a failed comparison prints readable UTF-8
// text between quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Turns the outcome of f into a string, so a table of cases can hold success ("<no error>") and
// refusals in the same column. Exceptions not derived from EkxBase pass through and fail the test.
QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// The tests change two pieces of program-wide state, the active company's record and the clock.
// The fixture copies the record before each test and puts it back afterwards, so no test depends
// on the order in which they run.
class SIIComun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_registro = masters::RegistroEmpresaActiva();
        // Fixes today as 20 May 2026, on which the relative texts depend: "hasta ayer" must end on
        // the 19th and "Hasta hace 4 días" on the 16th.
        SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(9, 0)));
    }
    // GoogleTest calls this even after a failed ASSERT, so the shared record is restored then too.
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        masters::RegistroEmpresaActiva() = m_registro;
    }

private:
    masters::TqzRegistroEmpresaActiva m_registro;
};

TEST_F(SIIComun, FechaRegistroTextsGiveTheirRange)
{
    // The lower limit expected from the "Hasta ..." texts. Explicit ranges ignore it:
    // "..31/3/2020" leaves the start null, and "1/1/2020.." runs to the far end date below.
    masters::RegistroEmpresaActiva().SII_FechaInicio = QDate(2017, 7, 1);
    const QDate fin(9999, 12, 31);
    struct Case {
        QString texto;
        QDate desde, hasta;
    } const cases[] = {
        {"", {}, fin},
        {"   ", {}, fin},
        {"Hasta Hoy", {2017, 7, 1}, {2026, 5, 20}},
        {"hasta ayer", {2017, 7, 1}, {2026, 5, 19}},
        {" Hasta hace 4 días ", {2017, 7, 1}, {2026, 5, 16}},
        {"HASTA HACE 8 DÍAS", {2017, 7, 1}, {2026, 5, 12}},
        {"1/1/2020..", {2020, 1, 1}, fin},
        {"..31/3/2020", {}, {2020, 3, 31}},
        {"1-2-2026..28-2-2026", {2026, 2, 1}, {2026, 2, 28}},
        {"15-03-2026", {2026, 3, 15}, {2026, 3, 15}},
        {QStringLiteral("1/1/2020..") + QString(233, u' ') + QStringLiteral("31/12/2020"), {}, fin}, // 253: the defaults
    };
    for (const Case& c : cases) {
        // Both start with a date that no case expects. A default QDate is null, so it would match
        // the cases with an open start even if the parser never wrote to it.
        QDate desde(1, 1, 1), hasta(1, 1, 1);
        ParseFechaRegistro(c.texto, desde, hasta);
        EXPECT_EQ(desde, c.desde) << c.texto.toStdString();
        EXPECT_EQ(hasta, c.hasta) << c.texto.toStdString();
    }
    // Nine options make 8 the last index, so the next check reads the end of the list.
    EXPECT_EQ(OpcionesFechaRegistroSII().size(), 9);
    EXPECT_EQ(OpcionesFechaRegistroSII().value(8), u"Hasta hace 8 días");
}

TEST_F(SIIComun, IdentificationKindsBothWays)
{
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, ""}, {2, "02"}, {3, "03"}, {4, "04"},
                                                 {5, "05"}, {6, "06"}, {7, "07"}, {8, ""}, {-1, ""}};
    for (const auto& [tipo, id] : cases) {
        EXPECT_EQ(TipoIDSII(tipo), QString::fromLatin1(id)) << tipo;
        // Kinds 0, 1, 8 and -1 share the empty text, which therefore cannot lead back to its kind;
        // only 2 to 7 make the round trip.
        if (*id) EXPECT_EQ(TipoNIFDeTipoIDSII(QString::fromLatin1(id)), tipo);
    }
    // The code must match exactly: neither "7" without its zero nor " 07" with a blank is accepted
    // as "07", and whatever is unknown gives 0.
    for (const char* other : {"", "01", "08", "7", " 07", "xx"}) EXPECT_EQ(TipoNIFDeTipoIDSII(QString::fromLatin1(other)), 0) << other;
}

TEST_F(SIIComun, KeyOfAMessage)
{
    // The key runs from after the mark to the closing brace, with at most 99 characters: 120 nines
    // come back as 99. A missing mark or an empty key gives an empty text.
    const std::pair<QString, QString> cases[] = {
        {"Hay demasiadas bases imponibles. El máximo son 4\r\n Documento: F-1 - Pepe {Clave:2026|0|17}", "2026|0|17"},
        {"Fallo {Clave:1|1|1} y {Clave:2|2|2}", "1|1|1"}, // the first key, up to its brace
        {"Sin clave", ""},
        {"{Clave:2026|0|17}", ""}, // the blank before the brace is part of the mark
        {" {Clave:" + QString(120, u'9') + "}", QString(99, u'9')},
        {" {Clave:}", ""},
    };
    for (const auto& [mensaje, clave] : cases) EXPECT_EQ(ExtraerClaveSII(mensaje), clave) << mensaje.toStdString();
}

TEST_F(SIIComun, EnrolmentNeedsTheSwitchAndTheStartDate)
{
    const QString noInscrita = QStringLiteral(
        "Empresa no Inscrita en el sistema SII. Para activar esta opción vaya a los parámetros de la empresa en el "
        "apartado de Contabilidad");
    const QString sinFecha = QStringLiteral(
        "Debe Indicar la Fecha de Inicio de la inscripción en el Sistema SII. Para activar esta opción vaya a los "
        "parámetros de la empresa en el apartado de Contabilidad");
    // The switch is checked before the date: with both missing, the message is the one about
    // enrolment.
    struct Case {
        bool activo;
        QDate inicio;
        QString error;
    } const cases[] = {
        {false, {2017, 7, 1}, noInscrita},
        {false, {}, noInscrita},
        {true, {}, sinFecha},
        {true, {2017, 7, 1}, "<no error>"},
    };
    for (const Case& c : cases) {
        masters::RegistroEmpresaActiva().SII_Activo = c.activo;
        masters::RegistroEmpresaActiva().SII_FechaInicio = c.inicio;
        EXPECT_EQ(ErrorOf([] { ComprobarInscripcionSII(); }), c.error) << c.activo;
    }
    // ErrorOf sees only the base class, so the concrete type is checked here. The refusal must be
    // an EStop; another type would escape this catch and fail the test.
    try {
        masters::RegistroEmpresaActiva().SII_Activo = false;
        ComprobarInscripcionSII();
        ADD_FAILURE() << "not refused";
    } catch (const EStop&) {
    }
}

// The record set's file: this user's alone, in a folder of this user alone,
// gone with the object whatever happened. (The system's temporary folder is
// one of this test's, so that the folder made open for a moment is no other
// program's.)
TEST_F(SIIComun, TemporaryFileIsPrivateAndAlwaysDeleted)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray tmpAntes = qgetenv("TMPDIR");
    // Must come before the first call to Carpeta, so that the folder is created under this test's
    // directory.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    EXPECT_TRUE(TArchivoTemporalSII::Carpeta().startsWith(tmp.path()));
    // Declared outside the try, since the name is needed once the object that gave it is gone.
    QString nombre;
    try {
        TArchivoTemporalSII archivo;
        nombre = archivo.Nombre();
        EXPECT_TRUE(QFileInfo(nombre).fileName().startsWith(u"SII_"));
        EXPECT_EQ(QFileInfo(nombre).absolutePath(), TArchivoTemporalSII::Carpeta());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(nombre).constData(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(QFile::encodeName(TArchivoTemporalSII::Carpeta()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
        QFile f(nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("datos");
        f.close();
        // Created while the first is still alive, so two record sets in progress cannot share a
        // file.
        TArchivoTemporalSII otro;
        EXPECT_NE(otro.Nombre(), nombre);
        // Leaves the block as a failed sending would: unwinding destroys both objects before the
        // catch is entered, with data already written to the first file.
        throw EkxException(QStringLiteral("fallo del envío"));
    } catch (const EkxException&) {
    }
    // The catch above would also swallow an EkxException from the constructor. The name would then
    // be empty, and the check that the file no longer exists would pass without proving anything.
    EXPECT_FALSE(nombre.isEmpty());
    EXPECT_FALSE(QFile::exists(nombre));
    // A folder others may enter is not used.
    const QByteArray carpeta = QFile::encodeName(TArchivoTemporalSII::Carpeta());
    // 0755 lets group and others list and enter the folder, which is enough for the constructor to
    // refuse it.
    ASSERT_EQ(::chmod(carpeta.constData(), 0755), 0);
    const QString error = ErrorOf([] { TArchivoTemporalSII a; });
    // The private mode is put back before the message is compared, so the folder does not stay
    // open whatever that comparison gives.
    ASSERT_EQ(::chmod(carpeta.constData(), 0700), 0);
    EXPECT_EQ(error, QStringLiteral("La carpeta temporal no es privada: ") + QFile::decodeName(carpeta));
    // qgetenv gives an empty array for a variable that was not set, so in that case it is removed
    // rather than left defined as empty.
    if (tmpAntes.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmpAntes);
}

} // namespace
