// "Diario de Entradas/Salidas" (PR310, Almacén › Entradas/Salidas ›
// Entrar): the journal of free stock entries and exits (CodDiario 0), on
// the design it ships (data/designs/PR310.xml: the header's fields over the
// lines' grid). Menus: "Producto" (the line product's windows), "Acciones"
// ("Nuevo" F6, "Duplicar", "Importar Datos de Lector") and "Imprimir"
// ("Documento...", "Etiquetas..."). The rules are
// TpcEdicionDiariosMovProductos's (qzDiariosMovProductos.h).
#pragma once

#include "stock/ui/qzDiariosMovProductos.h"

class QAction;

namespace stock {

class TqzPR310 : public TqzDiarioMovProductos {
    Q_OBJECT
public:
    using TqzDiarioMovProductos::TqzDiarioMovProductos;
    void mfOnCreate() override;

    void Nuevo();
    void ImportarLector();
    // "Documento...": the print window (TqzPR310I) on the journal.
    void ImprimirDocumento();
    void ImprimirEtiquetas();

    QMenu* maAcciones = nullptr;
    QMenu* maImprimir = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actDuplicar = nullptr;
    QAction* actImportarLector = nullptr;
    QAction* actDocumento = nullptr;
    QAction* actEtiquetas = nullptr;

protected:
    QString VentanaBuscar() const override { return QStringLiteral("TqzPR311"); }
};

} // namespace stock
