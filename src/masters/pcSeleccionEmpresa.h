// What the company chooser (window TqzGN900) shows and remembers, without
// the window: the companies a group may open that match the text typed,
// and the company opened at the next start.
#pragma once

#include <QString>

class TkxConnection;
class TkxQuery;

namespace masters {

// The condition that hides companies from a group: a SELECT of the
// numbers of the companies denied to the group :PARAM_GRUPO. The library
// that keeps the rights of groups registers it; without one no company is
// hidden.
void SetDeniedCompaniesQuery(const QString& sql);
const QString& DeniedCompaniesQuery();

// Opens `query` (on `connection`) on the companies, columns ID, Nombre and
// NIF, ordered by ID, at most `maxRows` rows (0: all). A text whose first
// character is a digit lists the companies from that number up (a text
// that is no number lists none); another non-blank text the companies
// whose name contains it, letter case ignored; a blank text all. Unless
// `group` is the administrators' group, the companies denied to it are
// left out. The text typed and the group reach the SQL as bound values.
void SearchCompanies(TkxConnection& connection, TkxQuery& query, const QString& text, const QString& group,
                     int maxRows);

// Writes the company opened at the next start: the value "EmpresaActiva"
// of the open profile's key.
void SaveActiveCompany(int company);

} // namespace masters
