/*
 * Lets the user give quantities to the variants of a product and hands the chosen ones back for a
 * document line. ElegirVariantesLinea drives it: it creates the window, sets the product and the
 * line's values, shows it modally and copies the selection. Inside, PostPendingChanges saves and
 * then calls Aceptar, which sets the result and closes.
 */
#include "products/ui/qzPR002VU.h"

#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

#include <QAction>

namespace products {

void TqzPR002VU::mfOnCreate()
{
    TqzPR002BaseV::mfOnCreate();
    SetTitle(QStringLiteral("Selector de Variantes"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetDefaultColumns(QStringLiteral("Variante;Unidades"));
    SetModo(kModoSelector);
}

void TqzPR002VU::LoadUserSettings()
{
    TqzPR002BaseV::LoadUserSettings();
    // Added after the stored layout is read, so that a layout without these columns does not hide
    // them.
    AddColumnasAlmacenes();
}

void TqzPR002VU::SetDatosLinea(const QString& a1, const QString& a2, const QString& a3, double unidades)
{
    Variantes()->SetDatosLinea(a1, a2, a3, unidades);
}

void TqzPR002VU::CargarVariantes()
{
    TqzPR002BaseV::CargarVariantes();
    if (actSaveAndClose) actSaveAndClose->setEnabled(true);
    // The quantity is what the user types.
    try {
        // Keeps the current row and moves only to the quantity column, which is index 1 in the
        // default layout. A failure here is ignored, as the variants are already loaded.
        TDBGridColumns& columns = Grid()->Columns();
        for (int i = 0; i < columns.Count(); ++i)
            if (columns.Item(i)->FieldName() == QStringLiteral("Unidades")) Grid()->setCurrentIndex(Grid()->model()->index(Grid()->currentIndex().row(), i));
    } catch (const std::exception&) {
    }
}

void TqzPR002VU::PostPendingChanges()
{
    TqzPR002BaseV::PostPendingChanges();
    Aceptar();
}

void TqzPR002VU::Aceptar()
{
    SetModalResult(1);
    close();
}

QList<TVarianteSeleccionada> TqzPR002VU::Seleccion() const { return Variantes()->Seleccion(); }

bool ElegirVariantesLinea(QObject* caller, const QString& producto, const TVarianteSeleccionada& linea,
                          QList<TVarianteSeleccionada>& variantes)
{
    auto* w = dynamic_cast<TqzPR002VU*>(CreateModule(QStringLiteral("TqzPR002VU"), caller));
    if (!w) return false;
    // Frees the window on each return below, after the selection has been copied out.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    w->Link().InputValue = Variant(producto);
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->SetDatosLinea(linea.Atributo1, linea.Atributo2, linea.Atributo3, linea.Unidades);
    // On any other result the caller's list is left as it was; after OK it is replaced, even by an
    // empty one.
    if (w->ShowModuleModal() != mrOk) return false;
    variantes = w->Seleccion();
    return !variantes.isEmpty();
}

} // namespace products
