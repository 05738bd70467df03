// The measures dialog of the installations that name their products by
// measures: four amounts "Medida 1" to "Medida 4"; "Aceptar" closes it with
// OK and the text of the measures (TextoMedidas, products/pcMedidas.h) as
// the link's result. The product finder puts that text in its name filter,
// the product card (without ">=") in the name.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulOptions.h"

#include <QList>

class TkxModuleViewsForm;

namespace products {

class TqzPR010E : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    // "Aceptar": the text as the link's result, closed with OK.
    void Execute() override;
    // The four measures as the rows hold them.
    QList<Money> Medidas() const;
    // The text of the measures.
    QString Texto() const;
};

// F3 of the product queries with the installation's measure search: when
// the window's selected filter row is the name of the products (table
// `tabla`, field Nombre), opens the measures dialog modally and on OK puts
// its text in that row. False, with nothing opened, on any other row.
bool FiltroPorMedidas(TkxModuleViewsForm& ventana, const QString& tabla);

} // namespace products
