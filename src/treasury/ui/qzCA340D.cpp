/*
 * Asks for one date in a modal options dialog. Pedir passes the proposed date in and gets the
 * accepted one back through the same reference, while Mostrar handles creating, showing and
 * freeing the window.
 */
#include "treasury/ui/qzCA340D.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

namespace treasury {

namespace {

const QString kCa340FechaAsiento = QStringLiteral("FechaAsiento");

// Runs antes before the dialog is shown and despues only after an OK, while the window still
// exists. False means cancelled or not created.
template <class T>
bool Mostrar(QObject* caller, const QString& clase, const std::function<void(T*)>& antes, const std::function<void(T*)>& despues)
{
    auto* w = dynamic_cast<T*>(CreateModule(clase, caller));
    if (!w) return false;
    antes(w);
    const bool ok = w->ShowModuleDialog() == mrOk;
    if (ok) despues(w);
    FreeModule(w);
    return ok;
}

} // namespace

void TqzCA340D::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Contabilizar Pagos"));
    resize(420, 160);
    OptionSheet->Add(QStringLiteral("Fecha Asiento"), kCa340FechaAsiento, ntDate);
}

// Accepting only closes the dialog; the caller acts on the date.
void TqzCA340D::Execute() { SetModalResult(mrOk); }

QDate TqzCA340D::FechaAsiento() const
{
    // An emptied field gives a null QDate, so Pedir can return true with an invalid date.
    const Variant v = OptionSheet->NodeByName(kCa340FechaAsiento)->GetValue();
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

void TqzCA340D::SetFechaAsiento(const QDate& fecha)
{
    OptionSheet->NodeByName(kCa340FechaAsiento)->SetValue(Variant(QDateTime(fecha, QTime(0, 0))));
}

bool TqzCA340D::Pedir(QObject* caller, QDate& fecha)
{
    // If 5 March is proposed and the user accepts 7 March, fecha becomes 7 March; on cancel it
    // stays 5 March.
    return Mostrar<TqzCA340D>(
        caller, QStringLiteral("TqzCA340D"), [&](TqzCA340D* d) { d->SetFechaAsiento(fecha); },
        [&](TqzCA340D* d) { fecha = d->FechaAsiento(); });
}

} // namespace treasury
