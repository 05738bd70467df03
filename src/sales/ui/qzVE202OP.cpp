/*
 * Asks for a date and a warehouse and makes a production order from one sales order line.
 * BeforeShowModule fills the inputs from the link value, and Execute copies them with the options
 * into the process, runs it and then opens the order made. Errors inside the run are kept as text
 * and shown once the run's objects are gone.
 */
#include "sales/ui/qzVE202OP.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "products/dmAlmacenes.h"
#include "sales/pcOrdenProduccionPedido.h"
#include "sales/ui/qzVE202Vinculo_p.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

#include <memory>

namespace sales {

namespace {
const QString kFechaOP = QStringLiteral("FechaOP");
const QString kAlmacen = QStringLiteral("Almacen");
} // namespace

void TqzVE202OP::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Crear Orden de Producción"));
    SetButtonsMode(1);
    resize(420, 200);
    OptionSheet->Add(QStringLiteral("Fecha OP"), kFechaOP, ntDate)->SetValue(Variant(QDateTime(CurrentDate(), QTime(0, 0))));
    TkxDataSheetNode* almacen = OptionSheet->Add(QStringLiteral("Almacen"), kAlmacen, ntString);
    almacen->LookupListClass = [](QObject* owner) { return new products::TluAlmacenes(owner); };
}

void TqzVE202OP::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    TVinculoLineaPedido vinculo;
    // When the link value is no array the inputs stay at their defaults and the warehouse option
    // is left empty.
    if (!LeerVinculoLineaPedido(Link().InputValue, vinculo)) return;
    NumeroPedido = vinculo.Numero;
    Linea = vinculo.Linea;
    OptionSheet->NodeByName(kAlmacen)->SetValue(Variant(vinculo.Tercero));
}

QDate TqzVE202OP::FechaOP() const { return OptionSheet->NodeByName(kFechaOP)->GetValue().ToDateTime().date(); }

QString TqzVE202OP::Almacen() const
{
    const Variant v = OptionSheet->NodeByName(kAlmacen)->GetValue();
    // Blanks around the code are dropped, so " 01 " is passed on as "01"; an empty option gives an
    // empty string.
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

void TqzVE202OP::Execute()
{
    // Cleared first, so that a failed run does not leave the number of an earlier one behind.
    m_numeroOP.clear();
    QString error;
    {
        TkxHourglass reloj;
        // A connection of its own: the run is one transaction, alone.
        std::unique_ptr<TkxConnection> propia(NewConnectionLike(*Connection()));
        try {
            propia->Open();
            // Declared after the connection and inside the try, so the process is destroyed before
            // the connection it uses, also when an exception is thrown.
            TpcOrdenProduccionPedido op(nullptr, propia.get());
            op.NumeroPedido = NumeroPedido;
            op.Linea = Linea;
            op.FechaOP = FechaOP();
            op.Almacen = Almacen();
            m_numeroOP = op.Ejecutar();
            propia->Close();
        } catch (const std::exception& e) {
            error = KxExceptionMessage(e);
        }
    }
    // Shown only here, after the block has ended the hourglass and released the connection.
    // Returning without a modal result keeps the window open for another attempt.
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    if (!m_numeroOP.isEmpty()) {
        // A try of its own, because the production order already exists at this point: a failure
        // to open its window is shown, but this window still closes with OK and does not invite a
        // second run.
        try {
            AbrirModuloVentas(this, QStringLiteral("TqzPR550"), Variant(m_numeroOP), true);
        } catch (const std::exception& e) {
            ShowError(KxExceptionMessage(e));
        }
    } else {
        ShowMessageKind(kSinConjuntosPendientesOP, QString(), TMsgDlgType::mtInformation);
    }
    SetModalResult(mrOk);
}

} // namespace sales
