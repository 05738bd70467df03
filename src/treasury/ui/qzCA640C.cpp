/*
 * Runs two small option dialogs, one asking for a destination folder and the other for an entry
 * date and a yes/no choice. Callers use the static Pedir of each class, which creates the dialog
 * through the module factory, fills in the starting values, shows it and reads the answers back
 * after an OK. The values live in the option sheet's nodes, found by the name constants below, so
 * mfOnCreate has to add a node before an accessor asks for it.
 */
#include "treasury/ui/qzCA640C.h"

#include "framework/windows/kxDSheet.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsFactory.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <memory>

namespace treasury {

namespace {

const QString kCarpetaDestino = QStringLiteral("CarpetaDestino");
const QString kFechaAsiento = QStringLiteral("FechaAsiento");
const QString kDeudas = QStringLiteral("GenerarDeudasPorEfectos");

// Creates the module by its class name and frees it with FreeModule when the pointer goes out of
// scope, on each return path of Pedir. If the module is not a T the pointer is empty, which the
// callers test before using it.
template <class T>
std::unique_ptr<T, void (*)(T*)> Dialogo(QObject* caller, const QString& clase)
{
    auto* w = dynamic_cast<T*>(CreateModule(clase, caller));
    return std::unique_ptr<T, void (*)(T*)>(w, [](T* d) { FreeModule(d); });
}

} // namespace

void TqzCA640C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QString::fromUtf8("Remesa Báncaria"));
    resize(560, 130);
    TkxDataSheetNode* carpeta = OptionSheet->Add(QStringLiteral("Carpeta Destino"), kCarpetaDestino, ntString);
    carpeta->OnButtonClick = [this](TkxDataSheetNode* node) {
        // The browser starts at the folder now in the cell. Cancelling it returns an empty string,
        // and the cell then keeps its value.
        const QString elegida = QFileDialog::getExistingDirectory(this, QStringLiteral("Carpeta Destino"), CarpetaDestino());
        if (!elegida.isEmpty()) node->SetValue(Variant(QDir::toNativeSeparators(elegida)));
    };
}

QString TqzCA640C::CarpetaDestino() const
{
    const Variant v = OptionSheet->NodeByName(kCarpetaDestino)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

void TqzCA640C::Execute()
{
    // Saved on acceptance, so a cancelled dialog leaves the remembered folder alone.
    WriteUserString(kCarpetaDestino, CarpetaDestino());
    SetModalResult(mrOk);
}

// On false, carpeta is untouched. On true it holds the trimmed text of the cell, which may be
// empty because nothing here demands a folder.
bool TqzCA640C::Pedir(QObject* caller, QString& carpeta)
{
    auto dialogo = Dialogo<TqzCA640C>(caller, QStringLiteral("TqzCA640C"));
    if (!dialogo) return false;
    // The user's folder, proposed from his documents folder the first time.
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialogo->OptionSheet->NodeByName(kCarpetaDestino)->SetValue(Variant(dialogo->ReadUserString(kCarpetaDestino, documentos)));
    if (dialogo->ShowModuleDialog() != mrOk) return false;
    carpeta = dialogo->CarpetaDestino();
    return true;
}

void TqzCA640D::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Contabilizar Remesa"));
    resize(480, 150);
    OptionSheet->Add(QStringLiteral("Fecha Asiento"), kFechaAsiento, ntDate);
    OptionSheet->Add(QStringLiteral("Crear Apuntes Deudas Entidades de Credito (520)"), kDeudas, ntBoolean)->SetValue(Variant(false));
}

QDate TqzCA640D::FechaAsiento() const
{
    const Variant v = OptionSheet->NodeByName(kFechaAsiento)->GetValue();
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

// A valid date is stored as midnight of that day and an invalid one as null, which leaves the cell
// blank.
void TqzCA640D::SetFechaAsiento(const QDate& fecha)
{
    OptionSheet->NodeByName(kFechaAsiento)->SetValue(fecha.isValid() ? Variant(QDateTime(fecha, QTime(0, 0))) : Variant::Null());
}

bool TqzCA640D::GenerarDeudasPorEfectos() const { return OptionSheet->NodeByName(kDeudas)->GetValue().ToBool(); }

void TqzCA640D::SetGenerarDeudasPorEfectos(bool generar) { OptionSheet->NodeByName(kDeudas)->SetValue(Variant(generar)); }

void TqzCA640D::Execute() { SetModalResult(mrOk); }

// Both references carry the proposal in and the answer out, and they change only on an OK. A true
// result can come with an invalid fecha when the date cell was left blank, so the caller has to
// check it.
bool TqzCA640D::Pedir(QObject* caller, QDate& fecha, bool& deudasPorEfectos)
{
    auto dialogo = Dialogo<TqzCA640D>(caller, QStringLiteral("TqzCA640D"));
    if (!dialogo) return false;
    dialogo->SetFechaAsiento(fecha);
    dialogo->SetGenerarDeudasPorEfectos(deudasPorEfectos);
    if (dialogo->ShowModuleDialog() != mrOk) return false;
    fecha = dialogo->FechaAsiento();
    deudasPorEfectos = dialogo->GenerarDeudasPorEfectos();
    return true;
}

} // namespace treasury
