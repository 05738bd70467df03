// The rules of the small windows that hang off a product and of the minor
// product masters: opening a product's stored link by its kind, where the
// attach dialog of a link starts, the product types a company starts with,
// the manufacturing phases a product starts with, and the check that a
// code typed in a product's allergens or phytosanitary classes exists in
// its master.
#pragma once

#include <QList>
#include <QString>

class TField;
class TkxDataComponent;

namespace products {

class TdcProductosTipos;
class TdcProductosFasesFabricacion;

// The refusal of a web link that is not an http or https address.
QString WebLinkRefusal(const QString& vinculo);

// The web address a stored web link opens (WebAddressOf of kxExecut), or an
// empty text when it is not an http or https address: a link naming
// another scheme ("javascript:", "file:", "ftp://", "httpx://") is refused,
// a bare host ("www.x.es", "x.es:8080/a") gets "http://".
QString DireccionWebVinculo(const QString& vinculo);

// Opens a product's link by its kind (Tipo): 1 a document with its program
// (a program only after the user's yes), 2 an e-mail to the address, 3 a
// web address, only http or https (another one stops with WebLinkRefusal).
// An empty link or another kind does nothing.
void AbrirVinculoProducto(int tipo, const QString& vinculo);

// Where the attach dialog starts: the link's own file when the row already
// names one (its folder, the file preselected), else the company's folder
// of linked files.
QString InicioAdjuntarDocumento(const QString& vinculo);

// The product types a company starts with, in order.
const QStringList& TiposProductosIniciales();
// Writes the five types through the component (Codigo and Descripcion both
// the word) when the company has none; returns how many were written. The
// component is left on all the company's types in Codigo order.
int CrearTiposProductosIniciales(TdcProductosTipos& dc);

struct TFaseInicial {
    int Orden;
    QString Codigo;
    QString Nombre;
    QString TipoProductos;
};
// The four phases a product starts with, in order.
const QList<TFaseInicial>& FasesFabricacionIniciales();
// Selects the product's phases in Orden through the component; when it has
// none, appends and posts the four initial phases and goes to the first.
// Returns how many were written.
int CargarFasesFabricacion(TdcProductosFasesFabricacion& dc, const QString& producto);

// Makes the field refuse a non-empty value that the master component (keyed
// by that code) does not hold, with the master's not-found error; the
// field's own validation runs first.
void ExigirCodigoEnMaestro(TField* field, TkxDataComponent* maestro);

} // namespace products
