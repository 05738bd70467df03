// The customers of a promotion (code VE082, "Promoción a Clientes") and,
// on the same base, its products (VE083, qzVE083.h): grid windows over the
// rows of one promotion, which is the caller's promotion component when the
// link hands one (shared), else one of their own reading the promotion the
// link names. Navigation moves the promotion (a failed move beeps). The
// button of the key column picks many customers (VE010) or products
// (PR010) at once; those not yet listed are added in one transaction.
// Docked in another window (the products in the promotion's record window),
// a grid's keys (Ctrl+G, F4...) act on it only while the focus is in it.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/windows/kxModulGrid.h"

namespace sales {

class TdcPromociones;

// What both grids share: the promotion and the rows that follow it.
class TqzPromocionGrid : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcPromociones* dcPromociones = nullptr;

protected:
    // Sets up the promotion and the detail component dc (whose rows
    // LoadRows reads) with the window's title and default columns.
    void SetUp(TkxDataComponent* dc, const QString& title, const QString& columns);
    virtual void LoadRows(const QString& codigo) = 0;
    // The promotion's code ("" without one).
    QString Codigo() const;

private:
    bool m_ownMaster = false;
};

class TdcPromocionesClientes;

class TqzVE082 : public TqzPromocionGrid {
public:
    using TqzPromocionGrid::TqzPromocionGrid;
    void mfOnCreate() override;
    // The customers picked in the customer search, added.
    void AgregarClientes();
    // "Incluir Grupo de Clientes": the customers the selection wizard
    // (VE012) chose, added.
    void IncluirGrupo();
    // "Excluir todos los Clientes", after the question.
    void ExcluirTodos();

    TdcPromocionesClientes* dcClientes = nullptr;

protected:
    void LoadRows(const QString& codigo) override;

private:
    void Add(const QStringList& keys);
};

} // namespace sales
