// The product master (Productos): its data component with the rules every
// screen and process relies on (new-product defaults, calculated costs,
// margins and VAT-inclusive price, stamps, validation, the sale tariff
// recalculated from the margin and back, the kit test, the warnings shown
// before a product is used), the push of a posted or deleted product to the
// e-commerce service, and the seam of the kit VAT split.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"
#include "masters/mastersContributions.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <functional>
#include <memory>

class TkxFieldFilters;
class TkxQuery;

namespace masters {
class TdcTiposIVA;
}

namespace products {

class TdcProductosTarifas;

// ------------------------------------------------------------ seams

// The VAT-inclusive price of a mixed-VAT kit ("Lote"): the kit VAT split
// calculator (TCalculadoraIVALotes) answers it once it is built; until a
// factory is installed every kit price is 0.
class TPrecioConIVALote {
public:
    virtual ~TPrecioConIVALote() = default;
    // The VAT-inclusive price of the kit's tariff.
    virtual Money PrecioConIVA(const QString& kit, Money tarifa) = 0;
};
using TPrecioConIVALoteFactory = std::function<std::unique_ptr<TPrecioConIVALote>(TkxConnection* connection)>;
TPrecioConIVALoteFactory& PrecioConIVALoteFactory();

// The e-commerce article synchroniser, installed by the exchange library:
// whether the link is configured with its automatic synchronisation on, and
// the saving and removing of one article (errors are raised). Without it
// nothing is sent.
struct TProductoSyncLink {
    std::function<bool()> AutoSync;
    std::function<void(TkxConnection* connection, const QString& codigo)> Guardar;
    std::function<void(TkxConnection* connection, const QString& codigo, bool flag)> Borrar;
};
TProductoSyncLink& ProductoSyncLink();
// True when a link is installed and its automatic synchronisation is on.
bool ProductoSyncActivo();
// Sends / removes the product, with the status text and hourglass meanwhile;
// an error is shown as a warning ("Error Guardando Producto en vumo: " /
// "Error Borrando Producto en vumo: " + its message) and goes no further.
// Nothing without a link.
void SyncGuardarProducto(TkxConnection* connection, const QString& codigo);
void SyncBorrarProducto(TkxConnection* connection, const QString& codigo);
// The same for a calling component whose SincronizarECommerce switch is
// `sincronizar`: only when it and the link's automatic synchronisation
// are on.
void SyncGuardarProductoIf(bool sincronizar, TkxConnection* connection, const QString& codigo);
void SyncBorrarProductoIf(bool sincronizar, TkxConnection* connection, const QString& codigo);

// Whether the logged-in user lacks the right to restricted records
// (AccesoAreasRestingidas): restricted products are hidden from him and he
// may not change them.
bool SinAccesoRestringido();

// Selects into the component the rows of the current company whose field
// is one of the values (each bound as a parameter), and that meet the extra
// condition with its bound parameters when one is given, in that order.
// True when it found rows. Raises on a database error.
bool SelectWhereIn(TkxDataComponent& dc, const QString& field, const QStringList& values, const QString& orderBy,
                   const QString& extra = QString(), const QList<QPair<QString, Variant>>& extraParams = {});

// For the rows of a component ordered by the field: per value of the
// field, its first row (RecNo, from 1) and its row count.
QHash<QString, QPair<int, int>> IndexRowsBy(TkxDataComponent& dc, const QString& field);

// The name and attributes 1 to 4 of the product of that code and company
// (what masters' project rows show); nullopt when there is none.
std::optional<masters::TProductoDescrito> DescribeProducto(TkxConnection* connection, int company, const QString& codigo);

// ------------------------------------------------------------ the net cost

// The columns of a product the net cost is made of.
struct TCosteNetoColumnas {
    Money TCCosteEstandard, TCDto1, TCDto2, TCRecargo1, TCRecargo2, IPV;
};
// The net cost of a product: the standard cost after both purchase
// discounts in turn, plus both surcharges and, when the company treats it as
// a cost (TratarRAEEComoCoste), the special tax (IPV). The one definition
// of the net cost: the record's CALCosteNeto, a kit component's data, the
// kit VAT split and the kit costs all come from it.
Money CosteNetoProducto(const TCosteNetoColumnas& columnas);
// The same from a row that holds the six columns under their names.
Money CosteNetoProducto(const TDataSet& row);
// Those columns as a select list.
extern const QString kCosteNetoColumnas;

// A price as its field shows it, for a question that offers it: the
// display format's own text, and its first section where the format leaves
// a zero blank (the question shows the 0 it would write).
QString PrecioMostrado(const TField* field, Money value);

// ------------------------------------------------------------ the component

class TdcProductos : public TkxDataComponent {
public:
    TdcProductos(QObject* owner, TkxConnection* connection, const QString& name = QString());
    ~TdcProductos() override;

    // Posted products go to the e-commerce service (when the link's automatic
    // synchronisation is on); the product card and purchase documents set it.
    bool SincronizarECommerce = false;
    // Set by the synchroniser on its own component: posts keep Actualizado.
    bool DesdeSincronizacion = false;

    uint8_t GetTipoCalculoMargen() const;
    // TVBaseCalculo when in 0..3, else 0.
    uint8_t GetBaseCalculo() const;
    // 1 TCCosteEstandard, 2 CALCosteNeto, 3 GetCosteReferencia, else 0.
    Money GetCosteBase() const;
    // UltimoCoste when above 0, else CALCosteNeto.
    Money GetCosteReferencia() const;
    // VAT % of TipoIVA in TiposIVA; 0 for a blank type or one that TiposIVA
    // does not hold. The last type found is remembered.
    Money GetPctIVA();
    // TipoIVA is "Lote" (letter case ignored): a mixed-VAT kit.
    bool IsLote() const;
    // The kit-split VAT-inclusive price of TVTarifaVenta for a mixed-VAT kit;
    // 0 otherwise or while no calculator is installed.
    Money GetPrecioConIVALote();
    // At least one ProductosConjuntos row has the product as its kit.
    bool IsConjunto();
    // Those of the codes that are kits (of the current company), read at once.
    QSet<QString> ConjuntosEntre(const QStringList& codigos) const;

    // The sale tariff from the cost base and margin; asks first (confirm)
    // unless the record is being inserted; posts when post. True when it
    // wrote the tariff.
    bool RecalcTarifaVenta(bool confirm, bool post);
    // The margin from the sale tariff and the cost base.
    void RecalcMargen();
    // One of the two recalculations above is writing its field: a change it
    // makes sets off no recalculation of the other.
    bool Recalculando() const { return m_recalculandoTarifa || m_recalculandoMargen; }
    // Recalculates every special tariff row of the product; true when at
    // least one row existed and the recalculation went ahead. With confirm
    // it asks "¿Recalcular Tarifas Especiales?" first.
    bool RecalcTarifasEspeciales(bool confirm);
    // Reads at once the special tariff rows of these products, which the
    // RecalcTarifasEspeciales of each of them then walks instead of
    // selecting its own (a batch process's one read for many products). Any
    // other product, or a call of ClearTarifasEspecialesCargadas, goes back
    // to selecting its own rows.
    void CargarTarifasEspeciales(const QStringList& codigos);
    void ClearTarifasEspecialesCargadas();
    // The special tariff rows' component (created on first use).
    TdcProductosTarifas* TarifasEspeciales();
    // Refuses, with margin kind 2, a margin on sale of 100 or more.
    void ValidateMargenVenta();
    // Asks before keeping a tariff below the net or the last cost; aborts
    // silently unless answered Yes.
    void ConfirmCosteSobreTarifa();
    // Before the product is used: a blocked product stops (EStop), a
    // discontinued one or one with a warning text asks and aborts silently
    // (EAbort) when declined. Nothing inside a transaction.
    void ConfirmProductoWarnings();
    // The text editor on Comentario / MensajeAviso of the current record.
    void EditarComentario();
    void EditarMensajeAviso();

    // For a user without the right to restricted records: adds the filter
    // AccesoRestringido "<>1" on the table (default Productos). True when
    // added.
    static bool AddFiltroAccesoRestringido(TkxFieldFilters& filters, const QString& table = QStringLiteral("Productos"));

protected:
    // The component of TarifasEspeciales(), made on its first use.
    virtual TdcProductosTarifas* CrearTarifasEspeciales();
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforeEdit() override;
    void BeforePost() override;
    void AfterPost() override;
    void BeforeDelete() override;
    void AfterDelete() override;
    void OnCalcFields() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }

private:
    Money Currency(const QString& name) const;
    void CheckAccesoRestringido() const;
    // The fields the price rules read at every calculation, edit and post,
    // found by name once for each list of fields (a batch process runs
    // those rules for every product).
    struct TCamposReglas {
        uint64_t Version = ~uint64_t(0);
        TField *CosteEstandard, *Dto1, *Dto2, *Recargo1, *Recargo2, *IPV, *TarifaVenta, *UltimoCoste, *TipoIVA;
        TField *CosteNeto, *MargenCosteNeto, *MargenUltimoCoste, *IVA, *PrecioConIVA;
        TField *TVRecargo1, *TVRecargo2, *TVDto, *Codigo;
        QList<TField*> NoNegativos;
    };
    const TCamposReglas& Campos() const;
    // The stamps of BeforePost, found the same way.
    struct TCamposSellos {
        uint64_t Version = ~uint64_t(0);
        TField *TCActualizada, *TVActualizada, *Actualizado, *Operador;
    };
    const TCamposSellos& Sellos() const;
    mutable TCamposReglas m_campos;
    mutable TCamposSellos m_sellos;

    QString m_tipoIVA;
    Money m_pctIVA;
    bool m_hasIVA = false;
    Money m_oldCosteNeto, m_oldTarifa, m_oldRecargo1, m_oldRecargo2, m_oldDto;
    bool m_recalculandoTarifa = false;
    bool m_recalculandoMargen = false;
    QString m_codigoBorrado;
    masters::TdcTiposIVA* m_tiposIVA = nullptr;
    TdcProductosTarifas* m_tarifas = nullptr;
    // Of the loaded special tariff rows: per product, its first row (RecNo)
    // and its row count.
    QHash<QString, QPair<int, int>> m_tarifasCargadas;
    std::unique_ptr<TkxQuery> m_conjunto;
    mutable std::unique_ptr<TkxQuery> m_conjuntos; // ConjuntosEntre's
    std::unique_ptr<TPrecioConIVALote> m_lote;
};

// The product component of the columns its price rules read and write (the
// costs and the net cost's columns, the tariff, margin, rounding and base,
// the VAT type, the sale discounts and surcharges, the stamps and what a
// post checks), for a process that changes the prices of many products: a
// product row is about 150 columns, which such a process would otherwise
// read whole. Its rules, messages and class name are TdcProductos's; a
// process must fall back to TdcProductos when a customer's script runs on
// the products' (or their special tariffs') events, since a script may read
// any column.
class TdcProductosPrecios : public TdcProductos {
public:
    using TdcProductos::TdcProductos;
    // The columns read besides the company.
    static const QStringList& Columnas();
    const char* ClassName() const override { return "TdcProductos"; }

protected:
    void GetParams(TkxDCParams& params) override;
    TdcProductosTarifas* CrearTarifasEspeciales() override;
};

void RegisterProductos();

} // namespace products
