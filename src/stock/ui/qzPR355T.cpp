/*
 * Collects the data of a one-line batch transfer on an option sheet and has it written. The
 * constants below are the keys of the sheet's nodes: mfOnCreate adds those nodes, so it has to run
 * before the other methods, which fetch them by name. Preparar fills in the values of the line,
 * the user settings supply the destination, and Datos turns the sheet into a TTraspasoLote.
 * Execute hands that to GenerarTraspasoLote, keeps the number returned and shows the transfer.
 */
#include "stock/ui/qzPR355T.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmAlmacenes.h"
#include "stock/pcGenerarTraspasoLote.h"

namespace stock {

namespace {
const QString kFechaT = QStringLiteral("FechaTraspaso");
const QString kProductoT = QStringLiteral("CodigoProducto");
const QString kCantidadT = QStringLiteral("Cantidad");
const QString kLoteT = QStringLiteral("Lote");
const QString kCaducidadT = QStringLiteral("FechaCaducidad");
const QString kOrigenT = QStringLiteral("AlmacenOrigen");
const QString kDestinoT = QStringLiteral("AlmacenDestino");

// Tries the formats in turn and takes the first that fits the whole trimmed text: 31/12/2025 fails
// on dd-MM-yyyy and is read by dd/MM/yyyy. A text that fits none gives an invalid QDateTime.
QDateTime FechaDeTexto(const QString& texto)
{
    for (const char* f : {"dd-MM-yyyy", "dd/MM/yyyy", "dd-MM-yyyy HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(texto.trimmed(), QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}
} // namespace

void TqzPR355T::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Generar Traspaso"));
    SetButtonsMode(1);
    resize(420, 260);
    OptionSheet->Add(QStringLiteral("Fecha Traspaso"), kFechaT, ntDate)->SetValue(Variant(QDateTime(CurrentDate(), QTime(0, 0))));
    OptionSheet->Add(QStringLiteral("Código Producto"), kProductoT, ntString);
    OptionSheet->Add(QStringLiteral("Cantidad"), kCantidadT, ntCurrency);
    OptionSheet->Add(QStringLiteral("Lote"), kLoteT, ntString);
    // A text node, as Preparar puts a QString in it; Datos parses it with FechaDeTexto.
    OptionSheet->Add(QStringLiteral("Fecha Caducidad"), kCaducidadT, ntString);
    for (const auto& [titulo, nombre] : {std::pair{QStringLiteral("Almacen Origen"), kOrigenT}, std::pair{QStringLiteral("Almacen Destino"), kDestinoT}})
        OptionSheet->Add(titulo, nombre, ntString)->LookupListClass = [](QObject* owner) { return new products::TluAlmacenes(owner); };
}

void TqzPR355T::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->NodeByName(kDestinoT)->SetValue(Variant(ReadUserString(kDestinoT, QString())));
}

void TqzPR355T::SaveUserSettings()
{
    TkxModuleOptionsForm::SaveUserSettings();
    // Goes through Datos, so the destination is stored trimmed.
    WriteUserString(kDestinoT, Datos().AlmacenDestino);
}

void TqzPR355T::Preparar(const QString& almacenOrigen, const QString& producto, const QString& lote, const QString& fechaCaducidad,
                         const Money& cantidad)
{
    OptionSheet->NodeByName(kOrigenT)->SetValue(Variant(almacenOrigen));
    OptionSheet->NodeByName(kProductoT)->SetValue(Variant(producto));
    OptionSheet->NodeByName(kLoteT)->SetValue(Variant(lote));
    OptionSheet->NodeByName(kCaducidadT)->SetValue(Variant(fechaCaducidad));
    OptionSheet->NodeByName(kCantidadT)->SetValue(Variant(cantidad));
}

TTraspasoLote TqzPR355T::Datos() const
{
    // An empty node gives an empty string; blanks around a typed code are cut off.
    const auto texto = [this](const QString& n) {
        const Variant v = OptionSheet->NodeByName(n)->GetValue();
        return v.IsEmpty() ? QString() : v.ToString().trimmed();
    };
    TTraspasoLote d;
    const Variant fecha = OptionSheet->NodeByName(kFechaT)->GetValue();
    // An empty date means today; a filled one loses its time of day.
    d.Fecha = fecha.IsEmpty() ? CurrentDate() : fecha.ToDateTime().date();
    d.Producto = texto(kProductoT);
    const Variant cantidad = OptionSheet->NodeByName(kCantidadT)->GetValue();
    d.Cantidad = cantidad.IsEmpty() ? Money() : cantidad.ToMoney();
    d.Lote = texto(kLoteT);
    const QString caducidad = texto(kCaducidadT);
    if (!caducidad.isEmpty()) d.FechaCaducidad = FechaDeTexto(caducidad);
    d.AlmacenOrigen = texto(kOrigenT);
    d.AlmacenDestino = texto(kDestinoT);
    return d;
}

void TqzPR355T::Execute()
{
    QString error;
    {
        // The inner block ends the hourglass before an error message or the window of the transfer
        // comes up.
        TkxHourglass reloj;
        try {
            // Numero changes only if the call returns; an exception leaves it as it was and puts
            // its text in error.
            Numero = GenerarTraspasoLote(*MainConnection(), Datos());
        } catch (const std::exception& e) {
            error = KxExceptionMessage(e);
        }
    }
    if (!error.isEmpty()) {
        ShowError(error);
        // Returns before SetModalResult, so a failed transfer never ends with mrOk.
        return;
    }
    if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR335"), this)) {
        // The key has to be on the link before the window is shown. If CreateModule gives null,
        // the transfer is already made and the form still ends with mrOk.
        w->Link().InputValue = Variant(Numero);
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModuleModal();
        FreeModule(w);
    }
    SetModalResult(mrOk);
}

} // namespace stock
