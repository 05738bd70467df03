/*
 * Keeps the price and the margin of a tariff row in step through field events, and posts the
 * product before its rows change. Two flags stop the events from answering each other:
 * m_recalculando while the price is being computed, m_reposting while the product is being posted
 * again. Both are set for one scope only, by TFlag.
 */
#include "products/ui/qzPR006.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "products/dmProductos.h"
#include "products/dmProductosTarifas.h"

namespace products {

namespace {

// Sets the flag for the scope.
struct TFlag {
    // A reference, so the flag must outlive the scope. The value found is put back rather than
    // false, which keeps nested scopes right, and the destructor does so when an exception leaves
    // the scope too.
    bool& flag;
    bool saved;
    TFlag(bool& f, bool value) : flag(f), saved(f) { flag = value; }
    ~TFlag() { flag = saved; }
};

} // namespace

QString AvisoPrecioCero(const TField* precio) { return precio->DisplayLabel() + QStringLiteral(" es cero. "); }

void TqzPR006::mfOnCreate()
{
    dcTarifas = CreateDataComponent<TdcProductosTarifas>(this, ConexionPropia());
    SetUp(dcTarifas, QStringLiteral("Tarifas Especiales"), QStringLiteral("Tarifa;BaseCalculo;Margen;PrecioVenta;"),
          QStringLiteral("Codigo"));
    SoloConProductoAbierto = true;
    dcTarifas->SetProductos(dcProductos);
    dcTarifas->SincronizarECommerce = true;
    // The rows of the product, but not again while the product is re-posted.
    dcTarifas->OnMasterChange = [this](TkxDataComponent*) {
        // Posting the product can signal a master change; reading the rows again at that moment
        // would disturb the row about to be inserted, edited or deleted.
        if (!m_reposting) LoadRows(Codigo());
    };
    for (const char* name : {"Margen", "BaseCalculo", "Redondeo"})
        dcTarifas->FieldByName(QString::fromLatin1(name))->OnChange = [this](TField*) { RecalcularPrecio(); };
    dcTarifas->FieldByName(QStringLiteral("Margen"))->OnValidate = [this](TField*) { dcTarifas->ValidateMargenVenta(); };
    TField* precio = dcTarifas->FieldByName(QStringLiteral("PrecioVenta"));
    precio->OnChange = [this](TField*) {
        // Only a price set from outside RecalcularPrecio changes the margin. Without the test, a
        // new margin would compute a price and that price would in turn rewrite the margin.
        if (!m_recalculando) dcTarifas->RecalcMargen();
    };
    precio->OnValidate = [this](TField*) {
        if (!m_recalculando) dcTarifas->ConfirmCosteSobreTarifa();
    };

    TDataSet* ds = dcTarifas->Query();
    for (auto* event : {&ds->BeforeInsert, &ds->BeforeEdit, &ds->BeforeDelete})
        Antes(*event, [this](TDataSet*) { RepostProducto(); });
    Antes(ds->BeforePost, [this](TDataSet*) {
        PostProducto();
        TField* precio = dcTarifas->FieldByName(QStringLiteral("PrecioVenta"));
        if (precio->AsCurrency().IsZero()) ShowWarning(AvisoPrecioCero(precio));
    });

    // The products check stands first, so it runs in every case; the right to change prices is
    // looked at only when that check returns false.
    if (!SoloLecturaSinPermisoProductos() && Session().UserLoggedIn && !Session().UserCanChangePrices) {
        SetGridMode(1);
        SetReadOnly(1);
    }
}

void TqzPR006::NuevoDetalle()
{
    dcTarifas->FieldByName(QStringLiteral("Redondeo"))->SetAsInteger(dcProductos->FieldByName(QStringLiteral("TVRedondeo"))->AsInteger());
    dcTarifas->FieldByName(QStringLiteral("BaseCalculo"))->SetAsInteger(dcProductos->FieldByName(QStringLiteral("TVBaseCalculo"))->AsInteger());
    // Each of the three fields recomputes the price when it changes, so the price that stays is
    // the one computed after the last assignment, with all three values in place.
    dcTarifas->FieldByName(QStringLiteral("Margen"))->SetAsCurrency(dcProductos->FieldByName(QStringLiteral("TVMargen"))->AsCurrency());
}

void TqzPR006::LoadRows(const QString& codigo) { dcTarifas->SelectOfProduct(codigo); }

void TqzPR006::RepostProducto()
{
    TFlag reposting(m_reposting, true);
    // The product's e-commerce synchronization is off for this post only and gets its former value
    // back when the method ends.
    TFlag sync(dcProductos->SincronizarECommerce, false);
    dcTarifas->RepostMaster();
}

void TqzPR006::RecalcularPrecio()
{
    TFlag recalculando(m_recalculando, true);
    dcTarifas->RecalcPrecioVenta(false);
}

} // namespace products
