/*
 * Makes the number field of a remittance window a way to move between remittances.
 * InstalarNumeroRemesa puts a menu, a button and a change handler on the field, and these reach
 * the window's own work through copies of the callbacks. The change handler goes by the data set's
 * state: in edit it moves to the typed number or back, in insert it moves only when that number
 * exists.
 */
#include "treasury/ui/qzNumeroRemesa.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxUMFData.h"
#include "treasury/puRemesasCobros.h"

#include <QApplication>
#include <QMenu>
#include <memory>

namespace treasury {

namespace {

// Set while the window itself moves to the typed number: the cancel and the
// load change the field again.
struct TMoviendo {
    bool& flag;
    explicit TMoviendo(bool& f) : flag(f) { flag = true; }
    // Clearing in the destructor lets typed numbers through again however the handler ends, an
    // exception included.
    ~TMoviendo() { flag = false; }
};

} // namespace

// Cargar, Existe and Recargar must be set, as they are called without a test; an empty Asignar or
// Buscar just does nothing.
QMenu* InstalarNumeroRemesa(TkxMFData* window, TField* numero, const TNumeroRemesa& acciones)
{
    auto* menu = new QMenu(window);
    QAction* asignar = menu->addAction(QStringLiteral("Asignar Automático"), window, [acciones] {
        if (acciones.Asignar) acciones.Asignar();
    });
    menu->setDefaultAction(asignar);
    menu->addAction(QStringLiteral("Contadores..."), window, [window] {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzGN031"), window);
        if (!w) return;
        struct TLiberar {
            TkxModuleForm* w;
            ~TLiberar() { FreeModule(w); }
        } liberar{w};
        w->ShowModuleModal();
    });
    TkxFieldAnnex* annex = GetFieldAnnex(numero);
    annex->PopupMenu = menu;
    annex->LookupModule.clear();
    annex->OnEditButton = [acciones](TkxFieldAnnex*) {
        if (acciones.Buscar) acciones.Buscar();
    };
    // Shared because the handler outlives this function, so a reference to a local would dangle.
    auto moviendo = std::make_shared<bool>(false);
    numero->OnChange = [acciones, moviendo](TField* f) {
        if (*moviendo) return;
        TDataSet* ds = f->DataSet();
        // Read before Cancel, which puts the former number back in the field.
        const QString tecleado = f->AsString().trimmed();
        if (ds->State() == TDataSetState::Edit) {
            TMoviendo guarda(*moviendo);
            ds->Cancel();
            // With 12 on show and 15 typed, this is 12: if 15 cannot be loaded, 12 is loaded again
            // and the warning names 15.
            const QString anterior = f->AsString().trimmed();
            if (!acciones.Cargar(tecleado)) {
                acciones.Cargar(anterior);
                ShowWarning(kNumeroInexistente + tecleado);
            }
            acciones.Recargar();
        } else if (ds->State() == TDataSetState::Insert && !tecleado.isEmpty() && acciones.Existe(tecleado)) {
            // A number not yet in use never gets here and stays as the new remittance's number.
            TMoviendo guarda(*moviendo);
            ds->Cancel();
            acciones.Cargar(tecleado);
            acciones.Recargar();
        }
    };
    return menu;
}

bool NumeroRemesaEnFoco()
{
    // The focus may be on a widget inside the edit, so the parents are climbed up to the nearest
    // TkxMaskDBEdit, whose field decides.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* edit = dynamic_cast<TkxMaskDBEdit*>(w))
            return edit->DataField().compare(QStringLiteral("Numero"), Qt::CaseInsensitive) == 0;
    return false;
}

} // namespace treasury
