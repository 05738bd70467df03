// "Regularización Stocks" (PR320, Almacén › Regularizaciones › Entrar): the
// regularisation (CodDiario 1) on the design it ships
// (data/designs/PR320.xml): the counted stock is typed in "Stock Físico
// (Cant.)" or "Envases Stock Físico" and the rules make each line the entry
// or exit that brings the stock to the count. Menus: "Producto" and
// "Regularización" ("Nueva" F6, "Imprmir...", "Duplicar", "Importar del
// Lector", "Agregar Grupo Productos...", "Cambiar Precio de
// Valoración..."); the three bulk actions only while the regularisation is
// in edition. An unfinished regularisation is offered its finalisation
// before a new one, before navigating away and before the window closes; a
// No keeps it. The line price's button asks a new price.
#pragma once

#include "stock/ui/qzDiariosMovProductos.h"

class QAction;

namespace stock {

class TqzPR320 : public TqzDiarioMovProductos {
    Q_OBJECT
public:
    using TqzDiarioMovProductos::TqzDiarioMovProductos;
    void mfOnCreate() override;
    void Navigate(int kind) override;
    void AppendMainRecord() override;
    bool CloseQuery() override;

    void Nueva();
    void Imprimir();
    void ImportarLector();
    // The wizard's products (TqzPR320R) as lines of its warehouse.
    void AgregarGrupoProductos();
    // The valuation of every line at the chosen cost.
    void CambiarPrecioValoracion();
    // The finalisation question of an unfinished, numbered regularisation:
    // false when the user keeps it unfinished.
    bool Finalizar();

    QMenu* maRegularizacion = nullptr;
    QAction* actNueva = nullptr;
    QAction* actImprimir = nullptr;
    QAction* actDuplicar = nullptr;
    QAction* actImportarLector = nullptr;
    QAction* actAgregarGrupo = nullptr;
    QAction* actCambiarPrecio = nullptr;

protected:
    QString VentanaBuscar() const override { return QStringLiteral("TqzPR321"); }
    void ComprobarFechaDuplicado(const QDateTime& fecha) override;
    void ActualizarAcciones() override;
};

} // namespace stock
