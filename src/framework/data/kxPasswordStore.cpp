/*
 * Keeps database passwords and other named secrets, in the desktop keyring when it answers and
 * otherwise in a JSON file per kind that only its owner may read. The public functions pick the
 * kind and pass to Load, Save or Forget, which hold one mutex for the whole operation. Loading
 * falls back to the file when the keyring has no entry, and saving to the keyring removes the
 * file's copy. File changes read the whole object, alter one entry and write it all back.
 */
#include "framework/data/kxPasswordStore.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLazyLibrary.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef KX_HAVE_LIBSECRET
// GLib's headers use "signals" as a member name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")
#endif

namespace {

const QString kFileName = QStringLiteral("database-passwords.json");
const QString kSecretsFileName = QStringLiteral("secrets.json");

// Database passwords are found by profile, other secrets by name; each kind
// has its own keyring schema and its own file.
enum class Kind { DatabasePassword, Secret };

const QString& FileNameOf(Kind kind)
{
    return kind == Kind::Secret ? kSecretsFileName : kFileName;
}

// Guards g_folder and each read-change-write of the files within this process. It is not
// recursive: Load, Save and Forget take it, so the helpers they call must not.
std::mutex g_mutex;
QString g_folder;

QString SystemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// ---------------------------------------------------------------------------
// Desktop keyring

#ifdef KX_HAVE_LIBSECRET
// libsecret (and GLib's error type through it), loaded when the keyring is
// first asked (kxLazyLibrary.h).
#define KX_SECRET_FUNCTIONS(X)                                                                                           \
    X(secret_password_lookup_sync) X(secret_password_store_sync) X(secret_password_clear_sync) X(secret_password_free)   \
    X(g_error_free)

KX_LAZY_API(TSecretApi, Secret, KX_SECRET_FUNCTIONS, KX_SONAME_SECRET, "el llavero del escritorio")

const SecretSchema* Schema(Kind kind)
{
    // Static because libsecret is handed a pointer to it. The attribute name has to match the
    // "profile" passed in the lookup, store and clear calls, and the null name ends the list. Both
    // kinds use that attribute, so the schema name is what keeps a secret and a database password
    // of the same name apart.
    static const SecretSchema database = {
        "es.vavaz.zizizuvi.DatabasePassword",
        SECRET_SCHEMA_NONE,
        {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    static const SecretSchema secret = {
        "es.vavaz.zizizuvi.Secret",
        SECRET_SCHEMA_NONE,
        {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return kind == Kind::Secret ? &secret : &database;
}

// Without a D-Bus session there is no Secret Service to ask, and asking would
// only wait for a time-out; without libsecret installed there is nothing
// to ask with. Either way the user-only file serves.
bool KeyringReachable()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return false;
    // Loading is tried once and the outcome kept for the life of the process, whereas the bus
    // address above is read on each call.
    static const bool loaded = [] {
        try {
            Secret();
            return true;
        } catch (const EkxException&) {
            return false;
        }
    }();
    return loaded;
}

// True when the keyring answered; `found` and `password` say what it holds.
bool KeyringLookup(Kind kind, const QString& profile, bool& found, QString& password)
{
    if (!KeyringReachable()) return false;
    GError* error = nullptr;
    const QByteArray p = profile.toUtf8();
    // The trailing arguments are attribute name and value pairs closed by a null. A null result
    // without an error means that the keyring answered but holds no such entry.
    gchar* secret = Secret().secret_password_lookup_sync(Schema(kind), nullptr, &error, "profile", p.constData(), nullptr);
    if (error) {
        Secret().g_error_free(error);
        return false;
    }
    found = secret != nullptr;
    if (secret) {
        password = QString::fromUtf8(secret);
        Secret().secret_password_free(secret);
    }
    return true;
}

bool KeyringStore(Kind kind, const QString& profile, const QString& password)
{
    if (!KeyringReachable()) return false;
    GError* error = nullptr;
    const QByteArray p = profile.toUtf8();
    const QByteArray label = (kind == Kind::Secret ? QStringLiteral("Clave de ZIZIZUVI: %1")
                                                   : QStringLiteral("Contraseña de la base de datos del perfil %1"))
                                 .arg(profile)
                                 .toUtf8();
    QByteArray secret = password.toUtf8();
    const gboolean ok = Secret().secret_password_store_sync(Schema(kind), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(),
                                                   nullptr, &error, "profile", p.constData(), nullptr);
    // Overwrites the UTF-8 copy before either return below.
    secret.fill('\0');
    if (error) {
        Secret().g_error_free(error);
        return false;
    }
    return ok;
}

void KeyringForget(Kind kind, const QString& profile)
{
    if (!KeyringReachable()) return;
    GError* error = nullptr;
    const QByteArray p = profile.toUtf8();
    Secret().secret_password_clear_sync(Schema(kind), nullptr, &error, "profile", p.constData(), nullptr);
    if (error) Secret().g_error_free(error);
}
#else
// Built without libsecret, these answer "not reached", so Load and Save go straight to the file.
bool KeyringLookup(Kind, const QString&, bool&, QString&) { return false; }
bool KeyringStore(Kind, const QString&, const QString&) { return false; }
void KeyringForget(Kind, const QString&) {}
#endif

// ---------------------------------------------------------------------------
// User-only file: a JSON object that maps profile names to passwords.

QString StoreFolder()
{
    // An empty g_folder means the standard data folder. Callers hold g_mutex.
    if (!g_folder.isEmpty()) return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/VAVAZ/ZIZIZUVI");
}

QString StoreFile(Kind kind = Kind::DatabasePassword)
{
    return StoreFolder() + u'/' + FileNameOf(kind);
}

QJsonObject ReadStoreFile(Kind kind)
{
    const QString name = StoreFile(kind);
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link, which ends in the
    // exception below.
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message may change errno. Only a missing file counts
        // as an empty store: if other failures did too, the next Save would write a file holding
        // just its own entry and lose the rest.
        const int err = errno;
        if (err == ENOENT) return {};
        throw EkxException(QStringLiteral("No se puede leer el archivo de contraseñas \"%1\": %2").arg(name, SystemError(err)));
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor, so the exceptions below close it; when it
    // fails the descriptor must be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EkxException(QStringLiteral("No se puede leer el archivo de contraseñas \"%1\".").arg(name));
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the checks apply to the very file that is then
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EkxException(QStringLiteral("El archivo de contraseñas \"%1\" no es un archivo normal.").arg(name));
    // Any group or other permission bit is refused: 0640 leaves 0040 under the mask, 0600 leaves
    // nothing.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw EkxException(QStringLiteral("El archivo de contraseñas \"%1\" es accesible para otros usuarios; "
                                          "no se usará hasta que solo su propietario pueda leerlo (chmod 600).")
                               .arg(name));
    const QByteArray data = file.readAll();
    // A blank file is an empty store, not a damaged one.
    if (data.trimmed().isEmpty()) return {};
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw EkxException(QStringLiteral("El archivo de contraseñas \"%1\" está dañado.").arg(name));
    return doc.object();
}

// Replaces the file with `store` (removes it when empty). The content goes to
// a new file created with mode 0600 before anything is written to it, which
// then takes the place of the old one.
void WriteStoreFile(Kind kind, const QJsonObject& store)
{
    const QString name = StoreFile(kind);
    const QByteArray path = QFile::encodeName(name);
    if (store.isEmpty()) {
        // A file that is already gone is the wanted result, so ENOENT is no error.
        if (::unlink(path.constData()) != 0 && errno != ENOENT) {
            const int err = errno;
            throw EkxException(QStringLiteral("No se puede borrar el archivo de contraseñas \"%1\": %2").arg(name, SystemError(err)));
        }
        return;
    }
    if (!QDir().mkpath(StoreFolder()))
        throw EkxException(QStringLiteral("No se puede crear la carpeta \"%1\".").arg(StoreFolder()));

    // The temporary name lies in the same folder as the target, so the rename below stays within
    // one file system and replaces the old file in a single step. mkostemp writes the chosen name
    // back into this buffer.
    QByteArray tmpl = path + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw EkxException(QStringLiteral("No se puede crear el archivo de contraseñas \"%1\": %2").arg(name, SystemError(err)));
    }
    QByteArray data = QJsonDocument(store).toJson(QJsonDocument::Compact);
    // From here the first failure is kept in err and the later steps are skipped, so that the
    // descriptor is closed and the temporary file removed in one place.
    int err = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
    for (qsizetype done = 0; !err && done < data.size();) {
        // A write may take only part of the data: of 100 bytes, 60 may go first and the next turn
        // sends 40 from offset 60. An interrupted call leaves err at 0 and is repeated, while a
        // result of 0 becomes EIO so the loop can't spin forever.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            err = EIO;
        else if (errno != EINTR)
            err = errno;
    }
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (!err && ::fsync(fd) != 0) err = errno;
    data.fill('\0');
    // Closes even after a failure, but its own error counts only when there was none before.
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmpl.constData(), path.constData()) != 0) err = errno;
    // The rename is the last step, so on failure the previous file is still in place and only the
    // temporary one has to go.
    if (err) {
        ::unlink(tmpl.constData());
        throw EkxException(QStringLiteral("No se puede guardar el archivo de contraseñas \"%1\": %2").arg(name, SystemError(err)));
    }
}

void RemoveFromFile(Kind kind, const QString& profile)
{
    QJsonObject store = ReadStoreFile(kind);
    // Nothing is written when the name is absent, so a missing file is not created either.
    if (!store.contains(profile)) return;
    store.remove(profile);
    WriteStoreFile(kind, store);
}

QString Load(Kind kind, const QString& name)
{
    std::lock_guard lock(g_mutex);
    bool found = false;
    QString value;
    // An unreachable keyring and one without the entry both lead to the file, where a value saved
    // without a keyring would be.
    if (KeyringLookup(kind, name, found, value) && found) return value;
    // A name that is not there yields an empty string, so callers can't tell it from a stored
    // empty value.
    return ReadStoreFile(kind).value(name).toString();
}

void Save(Kind kind, const QString& name, const QString& value)
{
    std::lock_guard lock(g_mutex);
    if (KeyringStore(kind, name, value)) {
        // A copy left in the file from a time without keyring goes away.
        RemoveFromFile(kind, name);
        return;
    }
    // The whole object is read first because WriteStoreFile replaces the file, and entries left
    // out of it would be lost.
    QJsonObject store = ReadStoreFile(kind);
    store.insert(name, value);
    WriteStoreFile(kind, store);
}

void Forget(Kind kind, const QString& name)
{
    std::lock_guard lock(g_mutex);
    // Both places are cleared, since Load would otherwise still find a copy in the other one.
    KeyringForget(kind, name);
    RemoveFromFile(kind, name);
}

} // namespace

QString LoadDatabasePassword(const QString& profile)
{
    return Load(Kind::DatabasePassword, profile);
}

void SaveDatabasePassword(const QString& profile, const QString& password)
{
    Save(Kind::DatabasePassword, profile, password);
}

void ForgetDatabasePassword(const QString& profile)
{
    Forget(Kind::DatabasePassword, profile);
}

QString LoadSecret(const QString& name)
{
    return Load(Kind::Secret, name);
}

void SaveSecret(const QString& name, const QString& value)
{
    Save(Kind::Secret, name, value);
}

void ForgetSecret(const QString& name)
{
    Forget(Kind::Secret, name);
}

void SetPasswordStoreFolder(const QString& folder)
{
    std::lock_guard lock(g_mutex);
    // Applies to both kinds from the next operation on; an empty folder brings back the standard
    // one. Entries in the previous folder are not moved.
    g_folder = folder;
}

QString PasswordStoreFile()
{
    std::lock_guard lock(g_mutex);
    // The default kind makes this the path of the database passwords, not of the other secrets.
    return StoreFile();
}
