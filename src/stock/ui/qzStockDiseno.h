// The stored design ("Form" of type 1) of the stock windows that show a
// header record above a grid of lines (or above a docked window): the header's fields in rows of
// labelled edits (each label the field's caption) and the grid panel
// beneath with its default columns; and its storing when the database has
// none, so that a new database shows the window as shipped.
#pragma once

#include <QList>
#include <functional>
#include <QString>

class TDataSet;
class TkxConnection;

namespace stock {

// A field of a header row and its edit's width.
struct TCampoDiseno {
    const char* Campo;
    int Ancho;
};
using TFilasDiseno = QList<QList<TCampoDiseno>>;

// The design of `clase`: `filas` of the header's fields (a field the
// dataset lacks is skipped) and the grid of `lineas` showing `columnas`.
QString DisenoCabeceraLineas(const QString& clase, int ancho, TDataSet* cabecera, const TFilasDiseno& filas, TDataSet* lineas,
                             const QString& columnas);
// The design of `clase`: the header's `filas` above and the window of class
// `modulo` docked beneath.
QString DisenoCabeceraVentana(const QString& clase, int ancho, TDataSet* cabecera, const TFilasDiseno& filas, const QString& modulo);
// Stores the design `diseno` makes as the class's when the database has
// none. Looked at once per database and class while the program runs (the
// window reads its design itself each time it opens); the text is made
// only when it is stored.
void AsegurarDisenoStock(TkxConnection* connection, const QString& clase, const std::function<QString()>& diseno);

} // namespace stock
