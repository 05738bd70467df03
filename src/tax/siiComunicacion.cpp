/*
 * Provides what the senders to the SII have in common. A sender loads the holder's data and the
 * country codes, takes the company's lock for as long as it sends, and runs its blocking calls
 * through LlamarLibreria. Country codes go through GetCodigoPaisSII, whose empty result stands for
 * Spain and decides how PonerContraparteSII identifies the other party. The call executor is
 * shared by the whole process, while the holder's data and the country table belong to each
 * sender. Temporary files and the lock are released by the destructors of their objects.
 */
#include "tax/siiComunicacion.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "tax/dmFacturasSII.h"

#include <QDir>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace tax {

namespace {

// The static is created on first use, so it does not depend on the order in which other static
// objects are built. It returns a reference because SetEjecutorLlamadas assigns through it.
std::function<int(const std::function<int()>&)>& Ejecutor()
{
    static std::function<int(const std::function<int()>&)> ejecutor;
    return ejecutor;
}

} // namespace

bool TienePermisoSII()
{
    if (!Session().UserLoggedIn || IsAdministrator()) return true;
    const TkxModule* modulo = ModulesCollection().Find(QStringLiteral("ZEV576"));
    // A module that is missing from the collection counts as no access.
    return modulo && modulo->Access != 0;
}

// Returns the key that a message carries in the form " {Clave:...}", or an empty text when the
// mark is absent. "Error {Clave:AB12} fin" gives "AB12", and "Error {Clave:AB12" gives "AB1". Only
// the first mark is looked at, and at most 100 characters after it.
QString ExtraerClaveSII(const QString& mensaje)
{
    const QString marca = QStringLiteral(" {Clave:");
    const qsizetype i = mensaje.indexOf(marca);
    if (i < 0) return QString();
    QString clave = mensaje.mid(i + marca.size(), 100);
    // The key ends at its brace; text after it (a message that goes on) is
    // not part of the key. Without a brace the last character is dropped.
    const qsizetype cierre = clave.indexOf(u'}');
    if (cierre >= 0) return clave.left(cierre);
    clave.chop(1);
    return clave;
}

// ------------------------------------------------------------ the temporary file

QString TArchivoTemporalSII::Carpeta()
{
    // The user's number is part of the name, so each user of the machine has a separate folder:
    // user 1000 gets "kx-sii-1000".
    const QString carpeta = QDir(QDir::tempPath()).filePath(QStringLiteral("kx-sii-%1").arg(::getuid()));
    const QByteArray nativa = QFile::encodeName(carpeta);
    // A folder left by an earlier run is accepted here and examined below. Creating first and
    // checking afterwards puts new and existing folders through the same test.
    if (::mkdir(nativa.constData(), 0700) != 0 && errno != EEXIST)
        throw EkxException(QStringLiteral("No se puede crear la carpeta temporal ") + carpeta);
    // lstat describes a link itself and not its target, so a link fails the directory test. The
    // mask 0077 covers the permissions of group and others: mode 0750 leaves 0050 and is refused,
    // 0700 leaves 0 and passes.
    struct stat st {};
    // Another user's folder, a link, or one others may enter is refused: the
    // files hold the company's tax data.
    if (::lstat(nativa.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        throw EkxException(QStringLiteral("La carpeta temporal no es privada: ") + carpeta);
    return carpeta;
}

TArchivoTemporalSII::TArchivoTemporalSII()
{
    // QTemporaryFile makes the file with permissions 0600.
    QTemporaryFile file(QDir(Carpeta()).filePath(QStringLiteral("SII_XXXXXX.tmp")));
    // The file has to outlive this local object, which would otherwise delete it at the end of the
    // constructor. From here on the destructor of TArchivoTemporalSII is what removes it.
    file.setAutoRemove(false);
    if (!file.open()) throw EkxException(QStringLiteral("No se puede crear el fichero temporal: ") + file.errorString());
    // The final name, with the X's replaced, exists only once the file has been opened.
    m_nombre = file.fileName();
    file.close();
}

TArchivoTemporalSII::~TArchivoTemporalSII()
{
    if (!m_nombre.isEmpty()) QFile::remove(m_nombre);
}

// ------------------------------------------------------------ the base

TqzZEVBaseComunicacionSII::TqzZEVBaseComunicacionSII(TkxConnection* connection) : m_connection(connection) {}

TqzZEVBaseComunicacionSII::~TqzZEVBaseComunicacionSII() = default;

// Reads the name, NIF and certificate of the current company. The members are emptied first and
// filled only after the checks, so a refusal does not leave the data of a company loaded earlier.
void TqzZEVBaseComunicacionSII::LoadDatosTitular()
{
    ReiniciarCancelacion();
    m_titularNombre.clear();
    m_titularNIF.clear();
    m_ficheroCertificado.clear();
    m_contrasenya.clear();
    const masters::TqzParametrosEmpresa parametros(m_connection);
    std::unique_ptr<masters::TdcEmpresa> empresa(
        CreateDataComponent<masters::TdcEmpresa>(nullptr, m_connection));
    empresa->SelectByPKOrRaise(Variant(CurrentCompany()));
    QString nombre;
    if (parametros.GetTipoFiscal() == 1)
        nombre = (parametros.GetPersonaFisicaApellido2() + QLatin1Char(' ') + parametros.GetPersonaFisicaApellido1() +
                  QLatin1Char(' ') + parametros.GetPersonaFisicaNombre())
                     .trimmed();
    // The name falls back in steps: the person's name for fiscal type 1, then the fiscal name,
    // then the company's own name. The trim above matters, because three blank parts would
    // otherwise leave two spaces and stop the fallback.
    if (nombre.isEmpty()) nombre = parametros.GetNombreFiscal();
    if (nombre.isEmpty()) nombre = empresa->FieldByName(QStringLiteral("Nombre"))->AsString().trimmed();
    const QString nif = empresa->FieldByName(QStringLiteral("NIF"))->AsString().trimmed();
    empresa->Close();
    if (nif.isEmpty()) throw EStop(QStringLiteral("Es necesario rellenar el campo NIF en los parámetros de la empresa"));
    if (!TienePermisoSII()) throw EStop(QStringLiteral("No tiene permiso para enviar datos al sistema SII"));
    m_titularNombre = nombre;
    m_titularNIF = nif;
    m_ficheroCertificado = parametros.GetCertificadoDigital();
    m_contrasenya = parametros.GetCertificadoContrasenya();
}

void TqzZEVBaseComunicacionSII::CargarPaises()
{
    std::unique_ptr<masters::TdcPaises> paises(CreateDataComponent<masters::TdcPaises>(nullptr, m_connection));
    // The table is built apart and moved in at the end, so a read that fails halfway leaves the
    // previous one untouched.
    QHash<QString, QString> codigos;
    if (paises->SelectAll()) {
        TField* codigo = paises->FieldByName(QStringLiteral("Codigo"));
        TField* fiscal = paises->FieldByName(QStringLiteral("CodigoFiscal"));
        for (paises->First(); !paises->Eof(); paises->Next())
            codigos.insert(codigo->AsString().trimmed().toUpper(), fiscal->AsString().trimmed().toUpper());
    }
    paises->Close();
    m_paises = std::move(codigos);
}

// Needs CargarPaises to have run; with an empty table each foreign code comes back as it is. Blank
// and " es " give an empty text, and "de" gives its CodigoFiscal, or "DE" when that is blank.
QString TqzZEVBaseComunicacionSII::GetCodigoPaisSII(const QString& pais) const
{
    const QString codigo = pais.trimmed().toUpper();
    if (codigo.isEmpty() || codigo == QLatin1String("ES")) return QString();
    const QString fiscal = m_paises.value(codigo);
    return fiscal.isEmpty() ? codigo : fiscal;
}

int TqzZEVBaseComunicacionSII::LlamarLibreria(const std::function<int()>& llamada)
{
    // Without an executor the call runs directly in the caller's thread. With one, the executor
    // decides how to run it and must hand back the call's result.
    if (Ejecutor()) return Ejecutor()(llamada);
    return llamada();
}

void TqzZEVBaseComunicacionSII::SetEjecutorLlamadas(std::function<int(const std::function<int()>&)> ejecutor)
{
    // Replaces the executor for all senders; passing an empty function goes back to direct calls.
    Ejecutor() = std::move(ejecutor);
}

// ------------------------------------------------------------ what senders share

TBloqueoEnvioSII::TBloqueoEnvioSII(TqzZEVBaseComunicacionSII& emisor, bool esperar)
    : m_connection(*emisor.Connection()), m_nombre(Nombre(CurrentCompany()))
{
    constexpr int kPaso = 200;
    // A lock time-out of 0 waits without limit.
    const int espera = m_connection.LockTimeout();
    bool avisado = false;
    // Tries at once and then after each pause. With a time-out of 1000 it tries at 0, 200 and so
    // on up to 1000, and the sixth failure raises. The count adds up the pauses only, not the time
    // the attempts take. When the constructor raises, the destructor does not run, so a lock that
    // was never obtained is not released.
    for (int esperado = 0; !m_connection.Driver().TryLockNamed(m_nombre); esperado += kPaso) {
        if (!esperar || (espera > 0 && esperado >= espera) || emisor.Cancelado())
            throw EStop(QStringLiteral("Otro usuario está enviando datos de esta empresa al sistema SII. "
                                       "Vuelva a intentarlo cuando termine."));
        // The waiting notice is given once, not on every round.
        if (!avisado && emisor.Progreso().Tarea)
            emisor.Progreso().Tarea(QStringLiteral("Esperando a que termine otro envío al sistema SII"));
        avisado = true;
        // The pause also goes through LlamarLibreria, so an installed executor handles it like any
        // other blocking call.
        emisor.LlamarLibreria([] {
            QThread::msleep(kPaso);
            return 0;
        });
    }
}

TBloqueoEnvioSII::~TBloqueoEnvioSII()
{
    // An exception leaving a destructor would end the program, so a failed release is swallowed.
    try {
        m_connection.Driver().UnlockNamed(m_nombre);
    } catch (...) {
        // A lost session has freed it already.
    }
}

// The company's number is part of the name, so two companies can send at the same time while two
// senders of one company cannot.
QString TBloqueoEnvioSII::Nombre(int empresa) { return QStringLiteral("sii_envio_%1").arg(empresa); }

QDateTime UltimaFechaEnvioSII(TkxConnection* connection)
{
    TkxQuery ultimo;
    ultimo.SetConnection(connection);
    ultimo.SetSQLText(QStringLiteral("SELECT MAX(FechaEnvio) AS Ultimo FROM ZEVFacturasSIILog WHERE Empresa = :Empresa"));
    ultimo.SetColumnTypes({TFieldType::DateTime});
    ultimo.ParamByName(QStringLiteral("Empresa")).SetAsInteger(CurrentCompany());
    ultimo.Open();
    const Variant v = ultimo.IsEmpty() ? Variant() : ultimo.Fields().value(0)->Value();
    // MAX over no records still returns one row, with a null in it, so the empty test alone would
    // not catch a company that has never sent.
    if (v.IsNull()) return QDateTime();
    const QDateTime t = v.ToDateTime();
    // Drops the fraction of a second: 10:15:30.750 becomes 10:15:30.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// Writes the other party's name and one of three forms of identification. Fields of the forms not
// chosen keep whatever the record holds.
void PonerContraparteSII(TDataSet* registro, const QString& nombre, int tipoNIF, const QString& nif,
                         const QString& paisSII)
{
    const auto poner = [registro](const char* campo, const QString& valor) {
        registro->FieldByName(QString::fromLatin1(campo))->SetValue(Variant(valor));
    };
    poner("ContraParteNombre", PlainVowelsText(nombre));
    // Type 7 takes this form only without a foreign country. With "FR" it falls to the next
    // branch, which writes that country and the code from TipoIDSII.
    if (tipoNIF == 7 && paisSII.isEmpty()) {
        poner("ContraPartePais", QStringLiteral("ES"));
        poner("ContraParteTipoID", QStringLiteral("07"));
        poner("ContraParteOtroID", nif);
    } else if (tipoNIF > 1 || !paisSII.isEmpty()) {
        poner("ContraPartePais", paisSII);
        poner("ContraParteTipoID", TipoIDSII(tipoNIF));
        poner("ContraParteOtroID", nif);
    } else {
        // Reached only with a type of 1 or less and no foreign country, where the NIF alone
        // identifies the party.
        poner("ContraParteNIF", nif);
    }
}

} // namespace tax
