/*
 * Turns a ";"-list of chart levels into ticked rows and the ticks back into a list. ElegirNiveles
 * runs the sequence: create the dialog, load the list, show it modally, read the rows after OK.
 * Both helpers find the rows by the name FilaNivelZEV builds, so mfOnCreate must have added them
 * first; the list syntax itself is left to MarcasNiveles and ListaNiveles.
 */
#include "accounting/ui/qzZEVNiveles.h"

#include "accounting/zevBuscarCuentas.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

namespace accounting {

namespace {
QString FilaNivelZEV(int n) { return QStringLiteral("Nivel%1").arg(n); }
} // namespace

void TqzZEVNiveles::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Selector de Niveles"));
    // Read once and kept: the loops that load and read the rows run to this count, so it must
    // match the rows added here.
    m_niveles = NivelesPlanContable();
    OptionSheet->BeginUpdate();
    for (int n = 1; n <= m_niveles; ++n) {
        QString caption = QStringLiteral("Nivel %1").arg(n);
        if (n == m_niveles) caption += QStringLiteral(" (Subcuentas)");
        OptionSheet->Add(caption, FilaNivelZEV(n), ntBoolean)->SetValue(Variant(false));
    }
    OptionSheet->EndUpdate();
}

void TqzZEVNiveles::Execute() { SetModalResult(mrOk); }

void SetNivelesSeleccionados(TqzZEVNiveles& dialog, const QString& niveles)
{
    const QList<bool> marcas = MarcasNiveles(niveles, dialog.Niveles());
    for (int n = 1; n <= dialog.Niveles(); ++n) dialog.OptionSheet->NodeByName(FilaNivelZEV(n))->SetValue(Variant(marcas[n - 1]));
}

QString GetNivelesSeleccionados(const TqzZEVNiveles& dialog)
{
    QList<bool> marcas;
    for (int n = 1; n <= dialog.Niveles(); ++n) {
        const Variant v = dialog.OptionSheet->NodeByName(FilaNivelZEV(n))->GetValue();
        // A row without a value counts as not ticked.
        marcas << (!v.IsEmpty() && v.ToBool());
    }
    return ListaNiveles(marcas);
}

bool ElegirNiveles(QString& niveles, QObject* caller)
{
    auto* dialog = dynamic_cast<TqzZEVNiveles*>(CreateModule(QStringLiteral("TqzZEVNiveles"), caller));
    // Frees the dialog on each way out, also when a call below throws.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{dialog};
    if (!dialog) return false;
    SetNivelesSeleccionados(*dialog, niveles);
    // On cancel the caller's list stays as it was.
    if (dialog->ShowModuleModal() != mrOk) return false;
    niveles = GetNivelesSeleccionados(*dialog);
    return true;
}

} // namespace accounting
