// "Documentos Vivos" (ZEV533): the open items of the lines the account
// statement has loaded: its lines grouped by document, showing only the
// documents whose debits and credits do not cancel out ("Solo Documentos
// Vivos") or every line ("Todos"), sorted by document, amount, date,
// concept or sign (menu "&Orden"). A read-only grid of "Fecha;Concepto;
// Documento;Debe;Haber"; the caption carries the account and its title. A
// double click on a journal line opens its entry (TqzZEV521); the
// navigation commands only beep. The window reads no lines from the
// database: it works on the copy it was handed.
#pragma once

#include "framework/windows/kxModulGrid.h"

class QAction;
class QWidget;
class TDataSet;
class TkxConnection;

namespace accounting {

class TdcZEVAsientosCab;
class TdcZEVAsientosLin;
class TdcZEVCuentas;
class TpcDocumentosVivos;

class TqzZEV533 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    // Creates the window with the statement's account component as its
    // link component, hands it the statement's lines, shows it modally and
    // frees it.
    static void Mostrar(QWidget* parent, TdcZEVCuentas* cuentas, TDataSet* lineas);

    void mfOnCreate() override;
    void GridDblClick() override;
    void Navigate(int kind) override;

    // Copies the lines and shows their open items.
    void SetLineas(TDataSet* lineas);
    // "Solo Documentos Vivos" (true) or "Todos" (false).
    void SetSoloVivos(bool soloVivos);
    // The orders of TpcDocumentosVivos (0 Documento ... 4 Signo).
    void SetOrden(int orden);

    TdcZEVCuentas* dcZEVCuentas = nullptr;
    TpcDocumentosVivos* documentos = nullptr;
    QAction* actSoloVivos = nullptr;
    QAction* actTodos = nullptr;
    QAction* actOrden[5] = {};

private:
    void Decorar(TDataSet* tabla);

    TkxConnection* m_connection = nullptr;
    TdcZEVAsientosCab* m_cab = nullptr;
    TdcZEVAsientosLin* m_lin = nullptr;
};

} // namespace accounting
