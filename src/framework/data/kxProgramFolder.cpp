/*
 * Holds one process-wide folder setting in a function-local static; while it is empty, every read
 * asks Qt for the application's directory, so nothing is cached.
 */
#include "framework/data/kxProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& DataFolderSetting()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramDataFolder()
{
    return DataFolderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : DataFolderSetting();
}

void SetProgramDataFolder(const QString& folder)
{
    DataFolderSetting() = folder;
}

QString ProgramZEVFile(const QString& name)
{
    return QDir(ProgramDataFolder()).filePath(QStringLiteral("ZEV/") + name);
}
