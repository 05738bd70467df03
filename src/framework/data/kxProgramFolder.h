// The folder of the program's data files (the database script, the shipped
// designs and document formats, the ZEV folder of basic tables, chart and
// models): the program's own folder, or the one set (empty: back to the
// program's folder). Tests point it at the sources' data folder.
#pragma once

#include <QString>

QString ProgramDataFolder();
void SetProgramDataFolder(const QString& folder);
// A file of the ZEV folder: ProgramDataFolder()/ZEV/name.
QString ProgramZEVFile(const QString& name);
