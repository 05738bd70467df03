// "Plan Contable" (ZEV500): the chart of accounts of the open company. The
// tree holds the group accounts (a code whose parent one character shorter
// is missing is left out); a click in it lists the group. The list shows
// the accounts of every level that match the search: a number lists the
// codes that begin with it ("43.1" the sub-account 43000001), any other
// text the accounts whose title, tax identifier, trade name or free texts
// match it, as it begins or anywhere ("Modo de Búsqueda", kept for all
// users); "Estatus" limits the list to active or cancelled accounts.
//
// Enter or a double click opens the account's card; "Insertar Nueva" (F6)
// opens the card on a new account, proposing the next free code under the
// parent of the selected one; "Borrar Cuenta" deletes the selected account
// unless accounts lie below it. "Extracto" (F3) and "Cartera" (F7) open the
// statement and the bills of a sub-account, "Saldos" (Ctrl+S) the monthly
// balances of the last fiscal year created against the year before;
// "Utilidades" exports and imports the chart as a text file.
//
// Every other window is opened by class name, given on its link:
//   TqzZEV511  modally; InputValue the code, input kind "PK". For a new
//              account Command "NuevaCuenta" and InputValue the proposed
//              code; on closing, ResultValue holds the code saved (empty
//              when cancelled).
//   TqzZEV531, TqzZEV511R  as MDI children; InputValue the sub-account,
//              input kind "PK"; the bills window gets the window's accounts
//              component as its caller.
//   TqzZEV511S as an MDI child; InputValue the array (account, first year,
//              second year, "S").
//   TqzZEV511E, TqzZEV511I  modally.
#pragma once

#include "accounting/ui/qzZEV500pc.h"
#include "accounting/zevBuscarCuentas.h"

#include <functional>

class TkxConnection;
class TkxDataSheetNode;
class TkxQueryMaker;

namespace accounting {

class TdcZEVCuentas;
class TNURBuscarCuentaLibreSiguiente;
class TNURBuscarCuentaSiguiente;
class TNURBuscarUltimoEjercicioCreado;
class TNURGruposContables;

class TqzZEV500 : public TqzZEV500pc {
    Q_OBJECT
public:
    using TqzZEV500pc::TqzZEV500pc;

    // The "Estatus" row: 0 "Todas", 1 "Solo Activas", 2 "Solo Bajas".
    enum TEstatus { Todas = 0, SoloActivas = 1, SoloBajas = 2 };

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void ModuleShown() override;

    void Buscar(const QString& text) override;
    void AbrirSeleccion() override;
    void ArbolClick() override;
    void Refrescar() override;
    void Navegar(int direction) override;
    void AbrirCuenta() override;
    void NuevaCuenta() override;
    void BorrarCuenta() override;

    // Refills the tree with the group accounts.
    void CargarArbol();
    // The code of the list's current row; empty when the list is closed or empty.
    QString CuentaSeleccionada() const;
    // Moves the list to the code; false when it is not listed.
    bool IrACuenta(const QString& cuenta);

    // The menu actions.
    void Extracto();
    void Saldos();
    void Cartera();
    void Exportar();
    void Importar();

    TEstatus Estatus() const;
    void SetEstatus(TEstatus value);
    TModoBusquedaCuentas ModoBusqueda() const;
    void SetModoBusqueda(TModoBusquedaCuentas value);

    // How the window creates the windows it opens (the factory's
    // CreateModule by default).
    std::function<TkxModuleForm*(const QString& className, QObject* caller)> CrearModulo;

    TdcZEVCuentas* dcCuentas = nullptr;
    TkxQueryMaker* QueryMaker = nullptr;
    QAction* actExtracto = nullptr;
    QAction* actSaldos = nullptr;
    QAction* actCartera = nullptr;
    QAction* actInsertar = nullptr;
    QAction* actBorrar = nullptr;
    QAction* actExportar = nullptr;
    QAction* actImportar = nullptr;

private:
    // Finds the selected account by key in the accounts component; its code.
    QString SeleccionarCuenta();
    // A sub-account, else the information box and false.
    bool RequiereSubcuenta(const QString& cuenta);
    void OpcionCambiada();

    TkxConnection* m_connection = nullptr;
    TNURGruposContables* m_grupos = nullptr;
    TNURBuscarCuentaSiguiente* m_siguiente = nullptr;
    TNURBuscarCuentaLibreSiguiente* m_libre = nullptr;
    TNURBuscarUltimoEjercicioCreado* m_ultimoEjercicio = nullptr;
    int m_ejercicio = 0;
    TkxDataSheetNode* m_estatus = nullptr;
    TkxDataSheetNode* m_modo = nullptr;
};

} // namespace accounting
