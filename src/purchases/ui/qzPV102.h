// "Presupuesto Compra" (PV102, Compras › Presupuestos › Entrar): the record
// window of one purchase quote (TqzPV200Docs). Its menu "&Presupuesto"
// makes a new quote (F6), prints it ("Imprimir Presupuesto", Ctrl+I),
// turns it into an order ("Crear Pedido...", Ctrl+F) and moves it to
// history and back (Alt+F9); "&Líneas" inserts a line (Ctrl+Insert) and
// copies another quote's lines. The quantities to order are "Cant. a
// Pedir" and "Unid. a Pedir".
#pragma once

#include "purchases/ui/qzPV200Docs.h"

namespace purchases {

class TqzPV102 : public TqzPV200Docs {
    Q_OBJECT
public:
    using TqzPV200Docs::TqzPV200Docs;

    void mfOnCreate() override;
    int TipoDocumento() const override { return 1; }

protected:
    QString Titulo() const override { return QStringLiteral("Presupuesto Compra"); }
    QString ClaseBuscador() const override { return QStringLiteral("TqzPV101"); }
    QString TextoCopiarLineas() const override { return QStringLiteral("Copiar de Otro Presupuesto..."); }
    QString TextoMenuDocumento() const override { return QStringLiteral("&Presupuesto"); }
    QString TextoCrear() const override { return QStringLiteral("Crear Pedido..."); }
    void Imprimir() override;
    void Crear() override;
};

} // namespace purchases
