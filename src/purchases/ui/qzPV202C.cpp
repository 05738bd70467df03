#include "purchases/ui/qzPV202C.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/puServirDocumentosCompras.h"

namespace purchases {

namespace {
const QString kNumeroAlbaran = QStringLiteral("NumeroAlbaran");
const QString kFechaAlbaran = QStringLiteral("FechaAlbaran");
} // namespace

void TqzPV202C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Crear Albarán de Compras"));
    SetButtonsMode(1);
    // Two rows: a small window.
    resize(440, 170);
    OptionSheet->Add(QString::fromUtf8("Nº Albarán Proveedor"), kNumeroAlbaran, ntString);
    OptionSheet->Add(QString::fromUtf8("Fecha Albarán"), kFechaAlbaran, ntDate);
}

void TqzPV202C::Execute()
{
    if (!GetFechaAlbaran().isValid() || GetNumeroAlbaran().trimmed().isEmpty()) RaiseStop(QStringLiteral("Debe rellenar todos los campos"));
    SetModalResult(mrOk);
}

QString TqzPV202C::GetNumeroAlbaran() const { return OptionSheet->NodeByName(kNumeroAlbaran)->GetValue().ToString(); }

QDate TqzPV202C::GetFechaAlbaran() const
{
    const Variant v = OptionSheet->NodeByName(kFechaAlbaran)->GetValue();
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

QString RecibirPedidoConDialogo(QObject* caller, const QString& pedido, TkxConnection* como)
{
    auto* dialogo = dynamic_cast<TqzPV202C*>(CreateModule(QStringLiteral("TqzPV202C"), caller));
    if (!dialogo) return QString();
    const bool aceptado = dialogo->ShowModuleModal() == mrOk;
    const QString provAlbaran = dialogo->GetNumeroAlbaran();
    const QDate fecha = dialogo->GetFechaAlbaran();
    FreeModule(dialogo);
    if (!aceptado) return QString();
    const TResultadoServir r = RecibirPedido(pedido, provAlbaran, fecha, como);
    if (!r.Ok) return QString();
    // The note window, by its class name: its message when the program has
    // none, the note made all the same.
    try {
        TkxModuleForm* albaran = CreateModule(QStringLiteral("TqzPV302"));
        albaran->Link().InputValue = Variant(r.Numero);
        albaran->Link().SetInputKind(QStringLiteral("PK"));
        albaran->ShowModule();
    } catch (const std::exception& e) {
        ShowError(KxExceptionMessage(e));
    }
    return r.Numero;
}

} // namespace purchases
