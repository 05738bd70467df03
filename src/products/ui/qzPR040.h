// The bulk raise of the products' tariffs (module code PR040, "Aumentar
// Tarifas Productos"): the user filters the products, ticks those to
// change and, on the options page, picks what to raise (the standard cost,
// the sale tariff, the quantity prices or one of the company's special
// tariffs), the percentage, the rounding and whether the kits' costs are
// recomputed; "Finalizar" runs TpuAumentarTarifas over the ticked products
// under the progress window, in one transaction on the window's own
// connection, and tells how many products changed.
//
// Refused, when opened and when run, to a user whose products permission
// is not 0 or who may not change prices; a user without the right to
// restricted records does not see the restricted products.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

class TkxConnection;
class TkxProcessUnit;
class TkxQueryMaker;

namespace products {

class TdcProductos;

inline const QString kTablaProductos = QStringLiteral("Productos");

// For a user without the right to restricted records, the filter
// AccesoRestringido "<>1" on Productos in the query.
void FiltroAccesoRestringido(TkxQueryMaker& q);
// Opens a product window by class name on the product's code (the key).
void AbrirVentanaProducto(const QString& className, const QString& codigo, QObject* caller);

// What both raise windows share: the rights check, the window's own
// connection, and the run of a process unit under the progress window with
// its final message.
class TqzAumentarTarifasBase : public TkxModuleQueryWizard {
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;

    TkxConnection* Conexion() const { return m_connection; }
    // The count of the last run's final message; -1 when it did not commit.
    int UltimoCambiados = -1;

protected:
    // Checks the rights and opens the window's connection.
    void CrearConexion();
    // The value of a finish option (empty Variant when none).
    Variant Opcion(const QString& name) const;
    // The ticked rows' values of the fields, in the selection's order.
    QList<QStringList> FilasMarcadas(const QStringList& fields);
    // Runs the unit with one step per row (hourglass, progress, cancel);
    // when committed, the message with the changed count. The filter page
    // comes back in every case.
    void Ejecutar(TkxProcessUnit& unit, int steps, const std::function<int()>& cambiados);
    // The product card on the code.
    void AbrirFicha(const QString& codigo);

private:
    TkxConnection* m_connection = nullptr;
};

class TqzPR040 : public TqzAumentarTarifasBase {
public:
    using TqzAumentarTarifasBase::TqzAumentarTarifasBase;
    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;

    TdcProductos* dcProductos = nullptr;
};

} // namespace products
