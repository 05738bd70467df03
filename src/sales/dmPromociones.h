// Sales promotions (Promociones): a price, discounts or free units on the
// products listed in PromocionesProductos, between two dates, for every
// customer or for those listed in PromocionesClientes; the numbering of new
// promotions from document counter 47; the adding of many customers or
// products at once.
#pragma once

#include "framework/data/kxDBComponent.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace masters {
class TdcContadores;
}

namespace sales {

// Kinds of promotion (TipoPromocion) and of free units (MostrarMensajeAviso).
enum TTipoPromocion : int { kPromocionPrecio = 0, kPromocionUnidades = 1, kPromocionTodo = 2 };
enum TTipoUnidadesRegalo : int { kRegaloRestar = 0, kRegaloAgregar = 1 };
// The document counter that numbers promotions (series 0).
inline constexpr int kContadorPromociones = 47;

// A promotion. A new one is of kind "Precio", for every customer, active,
// with zero amounts. Every post stamps the modification date-time and user,
// and the creation ones when empty. Refused: a start later than the end;
// kinds 0 and 2 without price or discount; kinds 1 and 2 without base units
// or with free units not below the base units. Navigation steps by code.
class TdcPromociones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Whether PromocionesClientes lists a customer for the promotion.
    bool TieneClientes(const QString& codigo);
    // Sets Clientes from the customer list of the current promotion: 1
    // ("Selección") when it lists customers and Clientes was 0, 0 ("Todos")
    // when it lists none and Clientes was 1; a change is posted at once.
    void SincronizarClientes();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void Validate() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

// A customer of a promotion; the customer must exist and his name is kept
// in ClienteNombre. Each post stamps FechaCreado and CreadoPorUsuario.
class TdcPromocionesClientes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The customers of a promotion by customer code.
    bool SelectOfPromocion(const QString& codigo);
    // Adds each customer (codes not above 0 skipped) not yet listed, all in
    // one transaction: an error rolls every addition back and raises.
    // Returns how many were added.
    int AgregarClientes(const QString& codigo, const QList<int>& clientes);
    // Deletes every customer of the promotion in one transaction.
    void ExcluirTodos(const QString& codigo);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
};

// A product of a promotion, narrowed to variant values by the attributes
// given; the product must exist and its name is kept in NombreProducto.
class TdcPromocionesProductos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    bool SelectOfPromocion(const QString& codigo);
    // Adds each product (trimmed, blanks skipped) not yet listed, in one
    // transaction. Returns how many were added.
    int AgregarProductos(const QString& codigo, const QStringList& productos);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
};

// The numbering of new promotions from counter 47, series 0, at today's
// date: the number taken is remembered until it is used or given back.
class TNumeracionPromociones {
public:
    TNumeracionPromociones(QObject* owner, TkxConnection* connection);

    // Numbers the new records of the component: a number on each new record
    // and before the post of an inserted one left without code; given back
    // after a cancel, or after a post under another code.
    void Seguir(TdcPromociones& promociones);

    // The next number for a new promotion. When a promotion has that code
    // already, the counter is brought to the last promotion's code and the
    // next number taken again.
    QString Tomar();
    // After a cancel: the number goes back to the counter.
    void Cancelado();
    // After a post with the promotion's code: a number not used goes back.
    void Guardado(const QString& codigo);
    const QString& Tomado() const { return m_tomado; }

private:
    bool Existe(const QString& codigo);
    void Devolver();
    TkxConnection* m_connection;
    masters::TdcContadores* m_contadores;
    QString m_tomado;
};

// The warning of every promotion window when promotions are off in the
// company; empty when they are on.
QString AvisoPromocionesInactivas();

} // namespace sales
