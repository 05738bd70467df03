// The small lookups of product facts that windows, document lines and the
// calculated fields of grids run once per row: a product's name and
// attributes, a category's description, a kit component's data (name,
// attributes, costs, sale tariff, VAT type, weights and volume), a
// product's phytosanitary classes, the instructions of a manufacturing
// phase; and the products changed since a time, which the e-commerce
// synchroniser walks. Each keeps one query, prepared once, and runs it again
// for every value, in the current company (RerunQuery: a failed re-run
// closes and opens once more); a blank code reads nothing. "Not found" is
// false or an empty text, never an error; a database error reaches the
// caller. Without a connection a lookup makes one of its own.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <initializer_list>
#include <utility>

class TkxConnection;
class TkxQuery;

namespace products {

// What the lookups share: their query, and how it runs.
class TqzProductoLookup : public QObject {
public:
    TkxQuery* Query() const { return m_query; }

protected:
    TqzProductoLookup(QObject* owner, TkxConnection* connection, const QStringList& lines);
    ~TqzProductoLookup() override;
    // False, reading nothing, when a value is blank; else sets the current
    // company and the named values, runs the query again and says whether a
    // row came back.
    bool Run(std::initializer_list<std::pair<const char*, QString>> values);
    // The rows' first column joined by "; "; with a limit, the joining stops
    // after the first text that makes the result longer than it.
    QString JoinFirstColumn(int limit = 0) const;
    QString Text(const char* name) const;
    Money Amount(const char* name) const;

    TkxQuery* m_query;
};

// A product's name and its attributes 1 to 4.
class TqzGetNombreProducto : public TqzProductoLookup {
public:
    explicit TqzGetNombreProducto(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Clears the values; false for a blank code or a product that does not
    // exist, else true with its values.
    bool Execute(const QString& producto);
    const QString& Nombre() const { return m_nombre; }
    // Attribute n (1 to 4).
    const QString& Atributo(int n) const { return m_atributos.at(n - 1); }

private:
    QString m_nombre;
    std::array<QString, 4> m_atributos;
};

// What a kit line shows of its component. The net cost is the product's
// (CosteNetoProducto, dmProductos.h). The attributes are read only for a
// product without variant dimensions.
class TqzGetDatosConjunto : public TqzProductoLookup {
public:
    explicit TqzGetDatosConjunto(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Clears the values; false for a blank code or a product that does not
    // exist, else true with its values.
    bool Execute(const QString& producto);
    const QString& Nombre() const { return m_nombre; }
    const QString& Atributo(int n) const { return m_atributos.at(n - 1); }
    int DimVariantes() const { return m_dimVariantes; }
    Money CosteNeto() const { return m_costeNeto; }
    Money UltimoCoste() const { return m_ultimoCoste; }
    Money TVTarifaVenta() const { return m_tarifaVenta; }
    const QString& TipoIVA() const { return m_tipoIVA; }
    double PesoBruto() const { return m_pesoBruto; }
    double PesoNeto() const { return m_pesoNeto; }
    double Volumen() const { return m_volumen; }

private:
    QString m_nombre, m_tipoIVA;
    std::array<QString, 4> m_atributos;
    int m_dimVariantes = 0;
    Money m_costeNeto, m_ultimoCoste, m_tarifaVenta;
    double m_pesoBruto = 0, m_pesoNeto = 0, m_volumen = 0;
};

// A category's description.
class TqzGetDescripcionCategoriaProducto : public TqzProductoLookup {
public:
    explicit TqzGetDescripcionCategoriaProducto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // Empty for a blank code or a category that does not exist.
    QString Execute(const QString& categoria);
};

// A product's phytosanitary classes.
class TqpProductosClasficacionFitosanitario : public TqzProductoLookup {
public:
    explicit TqpProductosClasficacionFitosanitario(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // The classes joined by "; " in code order; empty when it has none.
    QString Execute(const QString& producto);
};

// The instructions of a manufacturing phase of a product.
class TBuscarInstruccionesFasesFabricacion : public TqzProductoLookup {
public:
    explicit TBuscarInstruccionesFasesFabricacion(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // The descriptions joined by "; ", stopping after the first that makes
    // the text longer than 100 characters; empty when there are none.
    QString Execute(const QString& producto, const QString& fase);
};

// The products of the current company changed since a time, for the
// e-commerce article synchroniser, which walks the rows of Query().
class TdcProductosSync : public QObject {
public:
    explicit TdcProductosSync(QObject* owner = nullptr);
    ~TdcProductosSync() override;
    void SetConnection(TkxConnection* connection);
    // Opens Codigo and Actualizado of every product of the company, or of
    // those updated at or after since when it is valid (bound as a
    // parameter, never written into the text).
    void Abrir(const QDateTime& since);
    TkxQuery* Query() const { return m_query; }
    // The current row's.
    QString Codigo() const;
    QDateTime Actualizado() const;

private:
    TkxQuery* m_query;
};

} // namespace products
