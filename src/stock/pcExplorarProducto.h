// The figures of the product explorer: for one product (narrowed, when
// given, to a warehouse, a lot and variant values) or for one lot, the
// stock, the minimum, what open orders will serve and receive, what
// launched production orders will bring in and take out, the shortfall,
// and the movements added up by origin (count, net units, net amount, last
// date). The statements are built from the filters given, each value bound.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TkxConnection;

namespace stock {

struct TFiltroExplorar {
    QString Producto;
    QString Almacen;
    QString Lote;
    QString Atributo1, Atributo2, Atributo3;
    bool TieneVariante() const { return !Atributo1.isEmpty() || !Atributo2.isEmpty() || !Atributo3.isEmpty(); }
};

// One line of the summary. Unidades, Registros, Importe and Fecha are empty
// where the line shows none.
struct TLineaExplorar {
    int Codigo = 0;
    QString Descripcion;
    bool ConRegistros = false;
    qint64 Registros = 0;
    bool ConUnidades = false;
    Money Unidades;
    bool ConImporte = false;
    Money Importe;
    QDateTime Fecha;
};

struct TResultadoExplorar {
    QString NombreProducto; // empty without a product
    QList<TLineaExplorar> Lineas;
    // "No se ha definido el Origen: " and the code, once per group of
    // movements whose origin has no line.
    QStringList Avisos;
    const TLineaExplorar* Linea(int codigo) const;
};

// The message of a run with neither product nor lot, and of a product that
// does not exist (or that the user may not see).
extern const QString kExplorarSinFiltro;  // "Debe rellenar el Código del Producto o el Número de Lote"
extern const QString kExplorarNoExiste;   // "No existe este Producto"
extern const QString kExplorarSinOrigen;  // "No se ha definido el Origen: "

// Raises EkxException with one of the two messages above; the values are
// taken trimmed.
TResultadoExplorar ExplorarProducto(TkxConnection& connection, int empresa, const TFiltroExplorar& filtro);

// How a line is drawn: headings and the blank line plain, a detail line
// without any figure grey, a stock line (11 to 17) below zero red.
enum class TColorExplorar { Normal, Gris, Rojo };
TColorExplorar ColorLineaExplorar(int codigo, const QString& descripcion, qint64 registros, Money importe, Money unidades);

} // namespace stock
