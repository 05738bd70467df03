// The variants of one product laid out as an indented list in memory, the
// rules of the variant grids (prices, stock and the selector of quantities):
// the memory list TdcVariantes (one row per value of the dimension shown
// first, under it one per value of the second, under those one per value
// of the third; the lowest level that exists is the variant rows, the
// others group rows) and TpcVariantes, which loads it for a product in any
// order of the dimensions, joins each variant's own prices, EAN and
// reference (ProductosVariantesPrecios) and its stock, keeps the price and
// the VAT-inclusive price in step, saves a variant's data, gives variants
// new EAN-13 codes and checks typed ones. The stock comes from the reader
// the caller installs (the stock area's, so that this area names none of
// it).
#pragma once

#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TkxConnection;
class TField;

namespace masters {
class TdcContadores;
}

namespace products {

class TdcProductos;
class TdcProductosVariantes;
class TdcProductosVariantesPrecios;

// Modes of the variant grids.
enum TModoVariantes : int { kModoPrecios = 0, kModoStocks = 1, kModoSelector = 2 };

inline const QString kVarianteTotales = QStringLiteral("    T O T A L E S ..........");
inline const QString kPrefijoAlmacen = QStringLiteral("Almacen_");
inline const QString kSinVariantes = QStringLiteral("No tiene Variantes");
inline const QString kSustituirCodigo = QStringLiteral("¿Sustituir el Código Actual?");
inline const QString kGenerarCodigos = QStringLiteral("¿Generar Codigos de Barras?");
inline const QString kFaltaEANFabricante =
    QStringLiteral("Debe Asginar el \"Número EAN Fabricante\" en los parámetros de la empresa");

// The memory list: Clave, Master, V1..V3 (the values in display order),
// Variante (the indented label), CodBarras, Referencia, the prices and
// discounts, Unidades, StockTotal and, built with the warehouse flag, one
// "Almacen_" + code per active warehouse of the company by code.
class TdcVariantes : public TkxMemoryDataComponent {
public:
    TdcVariantes(QObject* owner, const QString& name, bool almacenes = false, TkxConnection* connection = nullptr);
    const QStringList& Almacenes() const { return m_almacenes; }

protected:
    void DefineFields() override;

private:
    QStringList m_almacenes;
};

// The stock the lists show: read once per load (Abrir), asked per cell
// (GetStock: an empty argument matches everything), then let go (Cerrar).
struct TStockVariantesReader {
    std::function<void(int empresa, const QString& producto)> Abrir;
    std::function<Money(const QString& almacen, const QString& a1, const QString& a2, const QString& a3)> GetStock;
    std::function<void()> Cerrar;
};

// A row the selector returns: the attribute values in attribute order
// (from the variant key, whatever the order shown) and the quantity.
struct TVarianteSeleccionada {
    QString Atributo1, Atributo2, Atributo3;
    double Unidades = 0;
};

// An entry of the view menu: its caption and the dimension it shows first.
struct TOpcionVer {
    QString Caption;
    int Dimension = 1;
};

// The number of dimensions of a product from its dimension names: 3 when
// the three are filled (trimmed), else 2 when the first two are, else 1
// when the first is, else 0.
int DimensionesVariantes(const QString& atributo1, const QString& atributo2, const QString& atributo3);
// Whether the product has values in ProductosVariantes.
bool TieneValoresVariantes(TkxConnection* connection, const QString& producto);
// Applies a template to the current product of the component: its
// dimension names become the product's Atributo1 to Atributo3 (posted) and
// its values are added to the product's own (values the product has are
// skipped); dimension 2 only when the template had values for dimension 1,
// dimension 3 only when it had some for dimension 2. An unknown template
// stops with the key-not-found message.
void AplicarPlantillaVariantes(TdcProductos* productos, const QString& plantilla);

class TpcVariantes : public QObject {
public:
    // The product component gives the product (its current record) and the
    // connection of the variant tables.
    TpcVariantes(QObject* owner, TdcProductos* productos);
    ~TpcVariantes() override;

    // Makes the memory list for the mode (with the warehouse columns in
    // modes 1 and 2) and wires its rules.
    void SetModo(int modo);
    int Modo() const { return m_modo; }
    TdcVariantes* Variantes() const { return m_variantes; }
    TDataSet* DataSet() const;
    TdcProductos* Productos() const { return m_productos; }

    // The dimension shown first (1 to 3).
    int PrimeraDimension() const { return m_primera; }
    void SetPrimeraDimension(int dimension);
    // Rebuilds the list for the current product (quantities typed in the
    // selector are kept by variant key).
    void CargarVariantes();
    // The values of a row in attribute order, from the values in display
    // order.
    std::array<QString, 3> AtributosDe(const QString& a, const QString& b, const QString& c) const;
    // The variant key of a row from its values in display order.
    QString GetClaveVariante(const QString& a, const QString& b, const QString& c) const;
    // The values of the dimensions shown first, second and third (of the
    // last load).
    const QStringList& Lista(int n) const { return m_listas[static_cast<size_t>(n)]; }

    // The view menu of the product and the caption bar of a view.
    QList<TOpcionVer> OpcionesVer() const;
    QString TextoVer(const QString& caption) const;

    // Mode 0: stores the current row in ProductosVariantesPrecios (a row
    // without prices, reference and EAN deletes it).
    void GuardarPreciosVariante();
    // A new EAN-13 code: the company's manufacturer number, the next item
    // number of counter 34 and the check digit.
    QString NuevoEANVariante();
    // A new code for the current row (asking before replacing one).
    void AsignarCodBarras();
    // A new code for every variant row without one (after the question).
    void GenerarCodigosBarras();

    // Selector: the line's values (attribute order) and quantity for the
    // first load.
    void SetDatosLinea(const QString& a1, const QString& a2, const QString& a3, double unidades);
    // The variant rows with a quantity, their values in attribute order.
    QList<TVarianteSeleccionada> Seleccion() const;

    // Changes refused: no edit of the list (the loads still write it).
    bool SoloLectura = false;
    bool Cargando() const { return m_cargando; }
    // Installed by the caller; without one the stock shows 0.
    TStockVariantesReader Stock;
    // The product that owns a barcode (empty: none), installed by the caller
    // (stock's barcode lookup); without one no other product's barcode is seen.
    std::function<QString(const QString& codigo)> ProductoDeCodBarras;

private:
    void AppendRow(const QString& a, const QString& b, const QString& c, bool master);
    void Wire();
    void PrecioVentaChanged();
    void PrecioConIVAChanged();
    void ValidarCodBarras(TField* field);
    void CheckModificable() const;
    QString CodigoProducto() const;

    TdcProductos* m_productos;
    TdcProductosVariantes* m_dcVariantes;
    TdcProductosVariantesPrecios* m_dcPrecios;
    TdcVariantes* m_variantes = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    int m_modo = -1;
    int m_primera = 1;
    std::array<QStringList, 3> m_listas;
    bool m_cargando = false;
    bool m_generando = false;
    bool m_enPrecio = false;
    bool m_enPrecioConIVA = false;
    QString m_fabricante;
    bool m_fabricanteLeido = false;
    QString m_presetA1, m_presetA2, m_presetA3;
    double m_presetUnidades = 0;
};

} // namespace products
