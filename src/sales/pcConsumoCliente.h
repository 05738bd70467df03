// The products a customer has bought in delivery notes, for the picker
// "Seleccionar Productos Consumidos por el Cliente" (TqzVE508): per product
// the quantities, units and amount summed over a period, the amount in the
// company's currency through each note's exchange rate, and the date of the
// last sale. The search is a query maker over Clientes, Productos and
// ProductosCategorias joined with those sums as the derived table ESTAD_A.
#pragma once

#include <QString>
#include <QStringList>

class TkxDialect;
class TkxQueryCols;
class TkxQueryMaker;
class TkxSQLParamList;

namespace sales {

// The name of the derived table of the sums.
extern const QString kConsumoTabla;

// The user's filter texts a search carries (each empty when absent).
struct TConsumoClienteFiltros {
    QString Periodo;  // on the note's date
    QString Cliente;  // the customer filter (Clientes.Codigo)
    QString Producto; // the product looked up (Productos.Codigo)
};

// The five columns of the sums: CAL_CANTIDAD, CAL_CANTIDAD_FACTURADA,
// CAL_UNIDADES, CAL_IMPORTE_NETO_DL and FechaUltVenta.
void AddConsumoClienteColumnas(TkxQueryCols& columnas);

// The sub-select of the derived table; the company and the filters' values
// go to params. A filter text the parser refuses stops with its message
// (EStop).
QString ConsumoClienteEstadistica(const TkxDialect& dialect, const TConsumoClienteFiltros& filtros, TkxSQLParamList& params);

// Sets up the search on a maker whose sources are Clientes, Productos and
// ProductosCategorias and whose columns and user filters are in place: the
// product key as result, the joins, the company filters, and the
// restricted products hidden unless `verRestringidos`.
void PrepararConsumoCliente(TkxQueryMaker& q, const TConsumoClienteFiltros& filtros, bool verRestringidos);

// The product codes of the calling document from the link value (codes
// joined with "|", blanks around them and empty ones skipped), sorted,
// each once.
QStringList ConsumoProductosDocumento(const QString& valor);

// The picker's answer from the marked keys: one gives the kind "PK" and
// that key, several "MS" and the keys joined with "|"; none stops with
// "Debe seleccionar al menos un Producto".
struct TConsumoEleccion {
    QString Tipo;
    QString Valor;
};
TConsumoEleccion ConsumoClienteEleccion(const QStringList& marcados);

} // namespace sales
