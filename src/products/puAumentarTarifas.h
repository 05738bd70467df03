// The bulk raises of prices by a percentage, as process units (one
// transaction on the caller's connection, progress, cancel): TpuAumentarTarifas
// raises the standard cost, the sale tariff, the quantity prices or one
// special tariff of a list of products; TpuAumentarTarifasProveedores the
// costs of a list of product-supplier rows. Every row is posted through its
// data component, so the product and sub-table rules hold for each; the
// rows are read in batches, not one select per product. A failure or a
// cancel half way rolls the whole run back, and the incidence names the
// product that failed.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxProcessUnit.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <cstdint>
#include <functional>

class TkxConnection;
class TkxDataComponent;

namespace products {

class TdcProductos;
class TdcProductosDtosVenta;
class TdcProductosProveedores;
class TdcProductosTarifas;

inline const QString kTarifasCambiadas = QStringLiteral("Se han cambiado las tarifas de ");
inline const QString kTarifasCambiadasProductos = QStringLiteral(" Productos");
// "Se han cambiado las tarifas de " + count + " Productos".
QString TarifasCambiadasText(int count);

// What TpuAumentarTarifas raises: the pick list's index (3 and above: a
// special tariff, whose code is the text between the entry's first pair of
// double quotes).
enum TTarifaAumentar : int {
    kAumentarCosteEstandard = 0, // Productos.TCCosteEstandard, kits left out
    kAumentarTarifaVenta = 1,    // Productos.TVTarifaVenta
    kAumentarPreciosCantidad = 2, // ProductosDtosVenta.PrecioVenta other than 0
    kAumentarTarifaEspecial = 3,  // ProductosTarifas.PrecioVenta of one tariff
};
// The pick list: "Tarifa Coste Estandard", "Tarifa Venta Estandard",
// "Tarifa Venta en Tabla Precios por Cantidad", then "Tarifa Venta \"<code>\""
// for each tariff of the current company (Tarifas, in the table's order).
QStringList OpcionesTarifaAumentar(TkxConnection* connection);
// The text between the first pair of double quotes; empty when there is none.
QString TarifaDeOpcion(const QString& entry);
// The rounding choices of the suppliers' costs: "No", "0 Decimales",
// "1 Decimal", "2 Decimales", "3 Decimales", "4 Decimales".
const QStringList& OpcionesRedondeoProveedor();

// v × (1 + p / 100) stored to 0.0001 (halves to even), then rounded by the
// sale-tariff rounding mode (RoundByMode of ClampRedondeo(mode)).
Money AumentarTarifa(Money value, Money percent, int mode);
// The same, then for a choice i > 0 rounded to i - 1 decimals (RoundCurr);
// "No" and "4 Decimales" keep the four decimals.
Money AumentarCosteProveedor(Money value, Money percent, int choice);

// Raises, for a logged-in user whose products permission is not 0 (read
// only) or who lacks the right to change prices, the refusal of the tariff
// windows and processes.
void CheckPermisoCambiarTarifas();
inline const QString kSinPermisoProductos = QStringLiteral("No tiene permiso para modificar Productos");
inline const QString kSinPermisoPrecios = QStringLiteral("No tiene permiso para cambiar Precios");

// The procedure that recomputes the costs of the kits containing an element.
inline const QString kRecalcularCosteConjuntosDelElemento = QStringLiteral("RecalcularCosteConjuntosDelElemento");

class TpuAumentarTarifas : public TkxProcessUnit {
public:
    // Works on the connection given (the window's own).
    TpuAumentarTarifas(QObject* owner, TkxConnection* connection);

    // The inputs: the product codes in tick order and the options.
    QStringList Productos;
    int Tarifa = kAumentarCosteEstandard; // TTarifaAumentar, or its pick-list index
    QString CodigoTarifa;                 // the special tariff (Tarifa >= 3)
    Money Porcentaje;
    int Redondeo = 0;
    bool RecalcularEscandallos = false;
    // Products read and written per batch.
    int BatchSize = 500;
    // The code of the product being processed, for the task text.
    std::function<void(const QString& codigo)> OnProducto;

    // The products changed by the last run (its final message's count).
    int Cambiados() const { return m_cambiados; }

protected:
    void BeforeProcess() override;
    void ProcessStep() override;

private:
    void ProcessBatch(const QStringList& codigos);
    void Raise(TkxDataComponent& dc, const QString& field);
    bool RaiseRows(TkxDataComponent& dc, const QHash<QString, QPair<int, int>>& rows, const QString& codigo, bool skipZero);

    TdcProductos* m_productos = nullptr;
    TdcProductosDtosVenta* m_dtosVenta = nullptr;
    TdcProductosTarifas* m_tarifas = nullptr;
    int m_cambiados = 0;
};

class TpuAumentarTarifasProveedores : public TkxProcessUnit {
public:
    TpuAumentarTarifasProveedores(QObject* owner, TkxConnection* connection);

    // The (product, supplier) rows in tick order and the options.
    QList<QPair<QString, int>> Filas;
    Money Porcentaje;
    int Redondeo = 0;
    std::function<void(const QString& task)> OnFila;

    int Cambiados() const { return m_cambiados; }

protected:
    void BeforeProcess() override;
    void ProcessStep() override;

private:
    TdcProductosProveedores* m_proveedores = nullptr;
    int m_cambiados = 0;
};

} // namespace products
