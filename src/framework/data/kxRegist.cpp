/*
 * Reads and writes typed values in an INI file through QSettings, turning registry-style backslash
 * paths into slash-separated groups. Each lookup by name goes through Private::KeyOf, and each
 * write ends in Private::Write, which flushes to disk and throws on failure. Binary and text
 * values are told apart by the type of the variant read, so a text or integer read of a binary
 * value yields the default. Window positions are kept as ordinary text under one fixed name.
 */
#include "framework/data/kxRegist.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"

#include <QDir>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr int kMaxBinaryRead = 65535;
constexpr int kMaxStringAsBinary = 255;
const QString kPositionValue = QStringLiteral("Position");
// Settings keys cannot be empty: the key's unnamed value lives under this name.
const QString kUnnamedValue = QStringLiteral("(Default)");

// "\Software\VAVAZ\ZIZIZUVI\DB_x" -> "Software/VAVAZ/ZIZIZUVI/DB_x".
QString GroupOf(const QString& keyPath)
{
    // Skipping empty parts drops leading and doubled separators, so differently written paths
    // reach the same group; a path of separators alone gives an empty group.
    QStringList parts = QString(keyPath).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    return parts.join(u'/');
}

} // namespace

QString ApplicationSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/VAVAZ/ZIZIZUVI/ZIZIZUVI.ini");
}

struct TkxApplicationRegistry::Private {
    QString rootPath;
    QString group;
    QSettings settings;

    Private(const QString& keyPath, const QString& file)
        : rootPath(keyPath), group(GroupOf(keyPath)), settings(file, QSettings::IniFormat)
    {
    }

    // The settings key of a value named relative to the root: the last element
    // of root + "\" + name is the value name, the rest the key path.
    QString KeyOf(const QString& name) const
    {
        // With root "\Software\VAVAZ\ZIZIZUVI\DB_x" and name "MonitorSQL\Position", the value name
        // is "Position" and the key "Software/VAVAZ/ZIZIZUVI/DB_x/MonitorSQL/Position".
        QString full = rootPath;
        if (!full.endsWith(u'\\')) full += u'\\';
        full += name;
        const qsizetype sep = full.lastIndexOf(u'\\');
        QString valueName = full.mid(sep + 1);
        if (valueName.isEmpty()) valueName = kUnnamedValue;
        const QString keyGroup = GroupOf(full.left(sep));
        return keyGroup.isEmpty() ? valueName : keyGroup + u'/' + valueName;
    }

    void Write(const QString& name, const QVariant& value)
    {
        // setValue alone changes only memory; a failed write shows in status() after sync() has
        // tried the file.
        settings.setValue(KeyOf(name), value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw EkxException(QStringLiteral("No se pudo guardar el valor \"%1\" en el archivo de configuración \"%2\".")
                                   .arg(name, settings.fileName()));
    }
};

TkxApplicationRegistry::TkxApplicationRegistry(const QString& keyPath)
    : TkxApplicationRegistry(keyPath, ApplicationSettingsFile())
{
}

TkxApplicationRegistry::TkxApplicationRegistry(const QString& keyPath, const QString& settingsFile)
    : d(std::make_unique<Private>(keyPath, settingsFile))
{
}

// Defined here because unique_ptr needs the complete Private to delete it.
TkxApplicationRegistry::~TkxApplicationRegistry() = default;

const QString& TkxApplicationRegistry::RootPath() const
{
    return d->rootPath;
}

QString TkxApplicationRegistry::ReadString(const QString& name, const QString& def) const
{
    const QVariant v = d->settings.value(d->KeyOf(name));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return def;
    return v.toString();
}

QByteArray TkxApplicationRegistry::ReadBinaryString(const QString& name) const
{
    const QVariant v = d->settings.value(d->KeyOf(name));
    if (v.typeId() != QMetaType::QByteArray) return {};
    return v.toByteArray().left(kMaxBinaryRead);
}

int TkxApplicationRegistry::ReadInteger(const QString& name, int def) const
{
    const QVariant v = d->settings.value(d->KeyOf(name));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return def;
    // Text that is not a whole number, or a number too large for int, leaves ok false and gives
    // def.
    bool ok = false;
    // INI files keep every value as text: "12" reads back as a string.
    const int value = v.toString().trimmed().toInt(&ok);
    return ok ? value : def;
}

// With 1..10 and def 3, a stored 50 gives 3. def itself is not checked, so it may lie outside the
// range.
int TkxApplicationRegistry::ReadIntegerInRange(const QString& name, int min, int max, int def) const
{
    const int value = ReadInteger(name, def);
    if (min == 0 && max == 0) return value;
    return value < min || value > max ? def : value;
}

void TkxApplicationRegistry::WriteString(const QString& name, const QString& text)
{
    d->Write(name, text);
}

void TkxApplicationRegistry::WriteInteger(const QString& name, int value)
{
    d->Write(name, value);
}

void TkxApplicationRegistry::WriteBinary(const QString& name, const QByteArray& data)
{
    // A QByteArray is kept as "@ByteArray(...)", which reads back as binary.
    d->Write(name, QVariant(data));
}

void TkxApplicationRegistry::WriteStringAsBinary(const QString& name, const QByteArray& text)
{
    WriteBinary(name, text.left(kMaxStringAsBinary));
}

bool TkxApplicationRegistry::ValueExists(const QString& name) const
{
    // Without this test an empty name would be looked up as the unnamed value.
    if (name.isEmpty()) return false;
    return d->settings.contains(d->KeyOf(name));
}

bool TkxApplicationRegistry::LoadFormPosition(QRect& bounds) const
{
    // Tested first because ReadString cannot tell a missing value from its default; the current
    // bounds remain the fallback for a binary value.
    if (!ValueExists(kPositionValue)) return false;
    bounds = RestoreFormBounds(ReadString(kPositionValue, FormBoundsToText(bounds)), bounds);
    return true;
}

void TkxApplicationRegistry::SaveFormPosition(const QRect& bounds, bool maximizedOrMinimized)
{
    // Returning here keeps the last normal position stored earlier.
    if (maximizedOrMinimized) return;
    WriteString(kPositionValue, FormBoundsToText(bounds));
}
