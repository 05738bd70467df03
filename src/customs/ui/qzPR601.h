// "Depositos Aduana" (PR601, Almacén › Depositos Aduana › Entrar): the
// customs deposit's header above the grid of its batch entries and exits,
// on the design the program ships; the rules are those of its
// TpcEdicionDepositoAlmacen, the window answers its hooks (the information
// bar, the beep, the invoicing dialog "Facturar Deposito", the delivery-note
// window) and hands it find, navigation and the delete question. Beside
// the lines, the panel of its "Variables" (the sum of the amounts, the
// product figures of the line being edited). Menus "Cliente" and
// "Producto" (the items of the customer's and the line product's pop-up
// menus: "Ficha", "Consumo Ventas", "Histórico Ventas" or
// "Histórico Ventas/Compras"); the number's pop-up "Asignar Automático"
// (Ctrl+Space, while a new deposit is typed) and "Contadores...". Menu
// "Acciones": "Nuevo" (F6), "Insertar Línea..." (Ctrl+Insert), "Imprimir
// Etiquetas..." (Ctrl+I), "Imprimir Cartas..." (Ctrl+T), "Facturar..."
// (Ctrl+F), "Cerrar..." and "Retroceder..." (Alt+F9).
#pragma once

#include "framework/data/kxVariant.h"
#include "framework/windows/kxUMFData.h"

class QAction;

namespace customs {

class TpcEdicionDepositoAlmacen;

// The window's design as first shipped: the header above the lines' grid,
// without "Variables". A database that still holds it gets the current
// one; a design the user changed is kept.
QString DisenoDepositoInicial(TkxConnection* connection);

class TqzPR601 : public TkxMFData {
    Q_OBJECT
public:
    using TkxMFData::TkxMFData;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void ReloadData() override;
    void Find() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void Navigate(int kind) override;
    void UpdateEditActions() override;
    void DataChanged() override;
    void StateChanged() override;

    QString Numero() const;
    void AbrirDeposito(const QString& numero);
    void Nuevo();
    void InsertarLinea();
    void ImprimirEtiquetas();
    void ImprimirCartas();
    void Facturar();
    void Cerrar();
    void Retroceder();

    TpcEdicionDepositoAlmacen* Edicion = nullptr;

private:
    void ActualizarAcciones();
    QAction* m_insertar = nullptr;
    QAction* m_facturar = nullptr;
    QAction* m_cerrar = nullptr;
    QAction* m_retroceder = nullptr;
    QAction* m_asignarAutomatico = nullptr;
};

} // namespace customs
