// Typed access to one key of the user's settings, in the registry-like form in
// which the program keeps its per-profile values. The settings are one INI
// file of the user (see ApplicationSettingsFile); a key path such as
// "\Software\VAVAZ\ZIZIZUVI\DB_Default" becomes the group
// "Software/VAVAZ/ZIZIZUVI/DB_Default" of that file.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QRect;

// The application's settings file: "ZIZIZUVI.ini" in the user's
// configuration folder of organisation "VAVAZ", application "ZIZIZUVI"
// ($XDG_CONFIG_HOME/VAVAZ/ZIZIZUVI, whatever names the running program
// carries).
QString ApplicationSettingsFile();

class TkxApplicationRegistry {
public:
    // Access to the key `keyPath` of the application's settings file.
    explicit TkxApplicationRegistry(const QString& keyPath);
    // The same on another INI file.
    TkxApplicationRegistry(const QString& keyPath, const QString& settingsFile);
    ~TkxApplicationRegistry();
    TkxApplicationRegistry(const TkxApplicationRegistry&) = delete;
    TkxApplicationRegistry& operator=(const TkxApplicationRegistry&) = delete;

    // The key path given at creation.
    const QString& RootPath() const;

    // Values are addressed by a name relative to RootPath; the name may carry
    // sub-keys before the value name ("MonitorSQL\Position").

    // The text, or `def` when the value is missing or binary.
    QString ReadString(const QString& name, const QString& def = {}) const;
    // The bytes of a binary value (at most 65535); empty when missing or not
    // binary.
    QByteArray ReadBinaryString(const QString& name) const;
    // The integer, or `def` when missing or not a number.
    int ReadInteger(const QString& name, int def) const;
    // ReadInteger; then, unless min and max are both 0, `def` when the value
    // lies outside min..max.
    int ReadIntegerInRange(const QString& name, int min, int max, int def) const;

    // Writes go to the file at once; a file that cannot be written raises
    // EkxException.
    void WriteString(const QString& name, const QString& text);
    void WriteInteger(const QString& name, int value);
    void WriteBinary(const QString& name, const QByteArray& data);
    // The first 255 bytes of `text` as a binary value.
    void WriteStringAsBinary(const QString& name, const QByteArray& text);

    // False for an empty name or a missing value.
    bool ValueExists(const QString& name) const;

    // When "Position" exists, sets `bounds` from it (the text "left top width
    // height") and returns true; otherwise leaves `bounds` and returns false.
    bool LoadFormPosition(QRect& bounds) const;
    // Writes "Position" from `bounds` unless the window is maximised or
    // minimised.
    void SaveFormPosition(const QRect& bounds, bool maximizedOrMinimized);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
