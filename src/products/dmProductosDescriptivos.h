// What describes a product rather than prices it, and the small masters the
// product record points to: the note (ProductosNotas), picture
// (ProductosImagenes), linked documents (ProductosVinculos) and names in
// other languages (ProductosTraducciones) of a product, its lots
// (ProductosLotes) with the history of their blocks
// (ProductosLotesMotivosBloqueo), its manufacturing phases
// (ProductosFasesFabricacion), allergens (ProductosAlergenos) and
// phytosanitary classes (ProductosClasificacionFitosanitarios); the
// manufacturers (ProductosFabricantes), product types (ProductosTipos) and
// seasons (ProductosTemporadas) with their drop-down lists, and the list of
// the free texts the company's products already use in LibreTexto1.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <functional>
#include <memory>

namespace products {

// A product's note. A posted or deleted note sends its product to the
// e-commerce service again, when SincronizarECommerce is on and the link's
// automatic synchronisation too (SyncGuardarProducto).
class TdcProductosNotas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    bool SincronizarECommerce = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void AfterPost() override;
    void BeforeDelete() override;
    void AfterDelete() override;

private:
    QString m_deleted; // the product of the note being deleted
};

class TdcProductosImagenes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Tipo: 0 " ", 1 "Documento", 2 "EMail", 3 "WEB Internet"; Vinculo holds the
// file path, address or web link.
class TdcProductosVinculos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The product's name (Nombre) in a language (Idioma); Codigo is the product.
class TdcProductosTraducciones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// One row per lot with its current block state, date and reason (written by
// the stock's lot blocking). Every row written writes, in the same
// transaction, its history row in ProductosLotesMotivosBloqueo (product,
// lot, expiry, Fecha, Bloqueado, Motivo and the current user) unless an
// identical one is there: the insert inside its bracket, a change by a
// statement of its own (the key columns are never changed). A deleted lot
// writes one more, stamped now, unblocked, with the reason "Lote eliminado";
// the history outlives the lot.
class TdcProductosLotes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void AfterCreate() override;

private:
    void EscribirHistorial(const TRowValues& values);
};

// One row per lot and date with the block state and its reason; a new row
// names the current user (Usuario).
class TdcProductosLotesMotivosBloqueo : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

// The instructions of a product's manufacturing phase, answered by the
// phase-instruction finder (TBuscarInstruccionesFasesFabricacion) once it is
// built and its factory installed; without a factory there are none.
class TInstruccionesFase {
public:
    virtual ~TInstruccionesFase() = default;
    virtual QString Instrucciones(const QString& producto, const QString& fase) = 0;
};
using TInstruccionesFaseFactory = std::function<std::unique_ptr<TInstruccionesFase>(TkxConnection* connection)>;
TInstruccionesFaseFactory& InstruccionesFaseFactory();

// The manufacturing phases of a product, in Orden. A new phase applies
// (Aplicacble 1). Every post stamps Actualizado and ActualizadoPor (the
// current user); the first also FechaCreado and CreadoPor, which stay.
// CALInstrucciones is empty unless CalcInstrucciones is on: then it shows
// the phase's instructions (the finder made on first use, on the program's
// connection).
class TdcProductosFasesFabricacion : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    bool CalcInstrucciones = false;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void OnCalcFields() override;

private:
    std::unique_ptr<TInstruccionesFase> m_instrucciones;
};

class TdcProductosAlergenos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcProductosClasificacionFitosanitarios : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcProductosFabricantes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A new product type is a resource (EsRecurso 1).
class TdcProductosTipos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

// A season runs from DiaMesInicio to DiaMesFin (day/month texts).
class TdcProductosTemporadas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Manufacturers by code, on a read-only connection of their own.
class TluProductosFabricantes : public TkxDataComponentLookUpList {
public:
    explicit TluProductosFabricantes(QObject* owner = nullptr);
};
// Product types by code, on a read-only connection of their own.
class TluProductosTipos : public TkxDataComponentLookUpList {
public:
    explicit TluProductosTipos(QObject* owner = nullptr);
};
// Seasons by code, on the program's connection.
class TluProductosTemporadas : public TkxDataComponentLookUpList {
public:
    explicit TluProductosTemporadas(QObject* owner = nullptr);
};
// The distinct free texts (LibreTexto1) of the company's products.
class TluProductosLibreTexto1 : public TkxLookUpListFieldDistinct {
public:
    using TkxLookUpListFieldDistinct::TkxLookUpListFieldDistinct;

protected:
    void GetParams(QString& listTableName, QString& listColumn) override;
};

// Registers the components and lists of this unit by name.
void RegisterProductosDescriptivos();

// The derived table of the phytosanitary classes of each product (Empresa,
// Producto, ClasificacionFitosanitario: its classes in alphabetical order,
// each followed by ";") as a LEFT JOIN on the table Productos, aliased
// `alias`.
QString JoinClasificacionFitosanitario(const QString& alias);

} // namespace products
