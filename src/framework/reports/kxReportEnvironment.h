// The report engine's global expression environment: the named functions
// that every report's expressions can call, one table for the whole
// process. So far it holds constant expressions only (the open company's
// name and address, set when a company is opened); the report engine reads
// them by name. Names are matched without regard to letter case.
#pragma once

#include <QString>
#include <optional>

// Removes the function of that name (nothing when there is none).
void RemoveReportFunction(const QString& name);
// Adds (or replaces) the function of that name as a constant expression,
// such as 'Mi Empresa, S.L.' or 21.
void AddReportConstant(const QString& name, const QString& expression);
// The expression of the function of that name; nullopt when there is none.
std::optional<QString> FindReportFunction(const QString& name);

// A text as a string constant of the report expressions: between single
// quotes, each single quote inside doubled ("D'Ors" gives 'D''Ors').
QString ReportTextLiteral(const QString& text);
