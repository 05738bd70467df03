/*
 * Turns a list of group numbers such as "1;3;9" into nine check boxes and back again, in a modal
 * dialog. ElegirGruposAnaliticos drives it: it creates the dialog, marks the groups, shows it and
 * reads the marks only after acceptance. An empty string therefore means accepted with no group,
 * while no value means that nothing was chosen.
 */
#include "accounting/ui/qzZEVGruposAnaliticos.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

#include <QStringList>

namespace accounting {

namespace {

constexpr int kGrupos = 9;

// Both SetGrupos and GetGrupos find the rows by this name, so it must stay the one used when they
// are created.
QString FilaGrupo(int n) { return QStringLiteral("Grupo%1").arg(n); }

} // namespace

void TqzZEVGruposAnaliticos::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Grupos Analíticos"));
    OptionSheet->BeginUpdate();
    for (int n = 1; n <= kGrupos; ++n)
        OptionSheet->Add(QStringLiteral("Grupo %1").arg(n), FilaGrupo(n), ntBoolean)->SetValue(Variant(false));
    OptionSheet->EndUpdate();
}

void TqzZEVGruposAnaliticos::Execute() { SetModalResult(mrOk); }

void TqzZEVGruposAnaliticos::SetGrupos(const QString& grupos)
{
    // One slot more than the groups, so that the group number is the index; slot 0 stays unused.
    QList<bool> marcas(kGrupos + 1, false);
    for (const QString& pieza : grupos.split(u';')) {
        bool numero = false;
        const int n = pieza.trimmed().toInt(&numero);
        // Blanks, duplicates, text and numbers out of range do no harm: "3; 1;x;12;3" marks 1 and
        // 3.
        if (numero && n >= 1 && n <= kGrupos) marcas[n] = true;
    }
    // Writes the unmarked rows too, which clears earlier marks.
    for (int n = 1; n <= kGrupos; ++n) OptionSheet->NodeByName(FilaGrupo(n))->SetValue(Variant(marcas[n]));
}

QString TqzZEVGruposAnaliticos::GetGrupos() const
{
    QStringList grupos;
    // Walks the rows in order, so "3;1" comes back as "1;3".
    for (int n = 1; n <= kGrupos; ++n) {
        const Variant v = OptionSheet->NodeByName(FilaGrupo(n))->GetValue();
        if (!v.IsEmpty() && v.ToBool()) grupos << QString::number(n);
    }
    return grupos.join(u';');
}

std::optional<QString> ElegirGruposAnaliticos(const QString& grupos, QObject* caller)
{
    auto* dialog = dynamic_cast<TqzZEVGruposAnaliticos*>(CreateModule(QStringLiteral("TqzZEVGruposAnaliticos"), caller));
    // Frees the dialog on whichever return is taken, after GetGrupos has built its result.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{dialog};
    if (!dialog) return std::nullopt;
    dialog->SetGrupos(grupos);
    // A dialog of its own: its caller, the company editor, is a dialog that
    // blocks the main window's area.
    if (dialog->ShowModuleDialog() != mrOk) return std::nullopt;
    return dialog->GetGrupos();
}

} // namespace accounting
