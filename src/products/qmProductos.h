// Prepared single-row readers of a product of the open company, for
// calculated fields that grids fill once per visible row: a product's name
// and attributes, and a kit component's data (name, attributes, costs,
// sale tariff, VAT type, weights and volume). Each keeps its query prepared
// and the values of its last Execute.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>
#include <array>

class TkxConnection;
class TkxQuery;

namespace products {

// A product's name and its attributes 1 to 4. Without a connection it
// makes one of its own.
class TqzGetNombreProducto : public QObject {
public:
    explicit TqzGetNombreProducto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetNombreProducto() override;

    // False for a blank code or a product that does not exist (the values
    // are then empty); true and the values otherwise.
    bool Execute(const QString& producto);
    const QString& Nombre() const { return m_nombre; }
    // Attribute n (1 to 4).
    const QString& Atributo(int n) const { return m_atributos.at(n - 1); }

private:
    TkxQuery* m_query;
    QString m_nombre;
    std::array<QString, 4> m_atributos;
};

// What a kit line shows of its component. The net cost is the standard
// cost after both purchase discounts in turn, plus both purchase
// surcharges. The attributes are read only for a product without variant
// dimensions. Without a connection it makes one of its own.
class TqzGetDatosConjunto : public QObject {
public:
    explicit TqzGetDatosConjunto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetDatosConjunto() override;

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
    TkxQuery* m_query;
    QString m_nombre, m_tipoIVA;
    std::array<QString, 4> m_atributos;
    int m_dimVariantes = 0;
    Money m_costeNeto, m_ultimoCoste, m_tarifaVenta;
    double m_pesoBruto = 0, m_pesoNeto = 0, m_volumen = 0;
};

} // namespace products
