/*
 * Lists the currencies in a grid and opens a second, modal window on the current row. Both windows
 * work on dcMonedas, so it has to outlive the modal one.
 */
#include "masters/ui/qzGN012.h"

#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliares.h"

namespace masters {

void TqzGN012::mfOnCreate()
{
    dcMonedas = CreateDataComponent<TdcMonedas>(this, Connection());
    SetTitle(QStringLiteral("Tabla de Monedas"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;Simbolo;DecimalesImportes"));
    DataSets().Add(dcMonedas->Query());
    SetDataSet(dcMonedas->Query());
    QMenu* menu = AddMenu(QStringLiteral("Monedas"), QStringLiteral("mnuMonedas"));
    actFracciones = AddAction(QStringLiteral("Fracciones"), menu, 0, QStringLiteral("actFracciones"), QString(),
                              [this] { ShowFractions(); });
}

void TqzGN012::OpenData()
{
    dcMonedas->SelectAll(QStringLiteral("Codigo"));
}

void TqzGN012::ShowFractions()
{
    // Passing dcMonedas as the caller makes the new window use this row instead of reading a
    // currency by key.
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzGN012A"), dcMonedas);
    // The destructor frees the window on leaving the scope, also when ShowModuleModal throws.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    window->ShowModuleModal();
}

} // namespace masters
