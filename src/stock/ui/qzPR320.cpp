/*
 * Drives the stock regularisation window: its menu actions, and the check that stands between an
 * unfinished regularisation and leaving it. Finalizar is that check; moving, adding a record and
 * closing all pass through it and stop when it answers false. The stock rules themselves are in
 * Edicion, which the actions call after gathering what the user chose. Estado 0 means still in
 * edition, and it decides both the check and which bulk actions are enabled.
 */
#include "stock/ui/qzPR320.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsFactory.h"
#include "stock/dmDiarios.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/ui/qzPR320R.h"
#include "stock/ui/qzPR322.h"

#include <QAction>
#include <QMenu>

namespace stock {

void TqzPR320::mfOnCreate()
{
    Preparar(1, QStringLiteral("Regularización Stocks"), QStringLiteral("Numero;Motivo;Estado"));
    GetFieldAnnex(Edicion->Lin()->Query()->FieldByName(QStringLiteral("Precio")))->OnEditButton = [this](TkxFieldAnnex*) {
        Edicion->ModificarPrecio();
    };
    QMenu* m = maRegularizacion = AddMenu(QStringLiteral("Regularización"), QStringLiteral("maRegularizacion"));
    actNueva = AddAction(QStringLiteral("Nueva"), m, 0, QStringLiteral("actNueva"), QStringLiteral("F6"), [this] { Nueva(); });
    AddMenuSeparator(m);
    actImprimir = AddAction(QStringLiteral("Imprmir..."), m, 0, QStringLiteral("actImprimir"), QString(), [this] { Imprimir(); });
    AddMenuSeparator(m);
    actDuplicar = AddAction(QStringLiteral("Duplicar"), m, 0, QStringLiteral("actDuplicar"), QString(), [this] { Duplicar(); });
    actImportarLector = AddAction(QStringLiteral("Importar del Lector"), m, 0, QStringLiteral("actImportarLector"), QString(),
                                  [this] { ImportarLector(); });
    AddMenuSeparator(m);
    actAgregarGrupo = AddAction(QStringLiteral("Agregar Grupo Productos..."), m, 0, QStringLiteral("actAgregarGrupo"), QString(),
                                [this] { AgregarGrupoProductos(); });
    AddMenuSeparator(m);
    actCambiarPrecio = AddAction(QStringLiteral("Cambiar Precio de Valoración..."), m, 0, QStringLiteral("actCambiarPrecio"), QString(),
                                 [this] { CambiarPrecioValoracion(); });
}

void TqzPR320::ActualizarAcciones()
{
    // The action created last in mfOnCreate: once it exists, the other two in the loop do as well,
    // so an earlier call does nothing.
    if (!actCambiarPrecio) return;
    const bool edicion = Estado() == 0;
    for (QAction* a : {actImportarLector, actAgregarGrupo, actCambiarPrecio}) a->setEnabled(edicion);
}

// Nothing to ask without a number or when Estado is already other than 0. Otherwise the answer is
// read back from Estado after FinalizarRegularizacion, so a finalisation that leaves Estado at 0
// also counts as not finished.
bool TqzPR320::Finalizar()
{
    if (Numero().isEmpty() || Estado() != 0) return true;
    Edicion->FinalizarRegularizacion();
    return Estado() != 0;
}

void TqzPR320::Navigate(int kind)
{
    if (!Finalizar()) return;
    TqzDiarioMovProductos::Navigate(kind);
}

void TqzPR320::AppendMainRecord()
{
    // Tested before the base adds anything, so a No leaves the current regularisation on screen.
    if (!Finalizar()) return;
    TqzDiarioMovProductos::AppendMainRecord();
    ActualizarAcciones();
}

bool TqzPR320::CloseQuery()
{
    // The base goes first: if it refuses to close, the finalisation question is not asked.
    if (!TqzDiarioMovProductos::CloseQuery()) return false;
    return Finalizar();
}

void TqzPR320::Nueva()
{
    // AppendMainRecord does not test the read-only mode itself, so the action does it here.
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
}

void TqzPR320::Imprimir()
{
    // The report reads through its own connection, so pending edits are posted before it is
    // opened.
    Edicion->PostPending();
    auto* w = CrearVentana<TqzPR320I>(this);
    w->SetNumero(Numero());
    w->ShowModule();
}

void TqzPR320::ImportarLector()
{
    Edicion->PostPending();
    Edicion->ImportLector();
}

void TqzPR320::ComprobarFechaDuplicado(const QDateTime& fecha) { Edicion->CheckFechaRegularizacion(fecha); }

void TqzPR320::AgregarGrupoProductos()
{
    auto* w = dynamic_cast<TqzPR320R*>(CreateModule(QStringLiteral("TqzPR320R"), this));
    if (!w) return;
    // Frees the wizard on each way out, including a cancel; the products are read from it before
    // that happens.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    // Replaces the current date set by the wizard's mfOnCreate, so that stocks are worked out at
    // the regularisation's date.
    w->SetFecha(Edicion->Cab()->FieldByName(QStringLiteral("Fecha"))->AsDateTime());
    if (w->ShowModuleModal() != mrOk) return;
    Edicion->AgregarGrupoProductos(w->Productos(), w->Almacen(), w->Seleccion() == TSeleccionRegularizar::Todos);
}

void TqzPR320::CambiarPrecioValoracion()
{
    TkxOptionsRequest pregunta;
    pregunta.message = QStringLiteral("Escoja el precio con el que desea valorar TODOS los productos de esta regularización");
    pregunta.caption = DisplayTitle();
    pregunta.options = QStringList{QStringLiteral("&Ultimo Coste"), QStringLiteral("&Coste Neto Actual")};
    pregunta.optionIndex = 0;
    const int opcion = AskOptions(pregunta);
    // The index follows the order of the options: 0 is the last cost, 1 the current net cost. Any
    // other answer changes nothing.
    if (opcion < 0 || opcion > 1) return;
    Edicion->CambiarPrecioValoracion(opcion);
}

} // namespace stock
