// "Crear Orden de Producción" (VE202OP): turns the current line of a sales
// order, whose product is a kit, into a production order. Opened by the
// order's editing component with [order number, line, order's Almacen] as
// link value. Options: "Fecha OP" (today at every opening) and "Almacen"
// (the order's warehouse). "Aceptar" makes the order on a connection of
// its own in one transaction (TpcOrdenProduccionPedido), then opens the
// production order's window on it, or says "No hay Conjuntos Pendientes de
// Producir para esta OP"; an error is shown and the window stays open.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>
#include <QString>

namespace sales {

class TqzVE202OP : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;

    // The inputs, from the link value.
    QString NumeroPedido;
    int Linea = 0;
    // The options on the sheet.
    QDate FechaOP() const;
    QString Almacen() const;
    // The production order made by the last run; empty when none.
    const QString& NumeroOP() const { return m_numeroOP; }

private:
    QString m_numeroOP;
};

} // namespace sales
