// "Grupos Analíticos": which groups of the chart (the first digit of an
// account code, 1 to 9) carry analytic accounting, one yes/no row each
// ("Grupo 1" ... "Grupo 9"); "Aceptar" closes it with OK. The company
// editor's "Grupos" button opens it with the row's text ("6;7") and takes
// back what it returns.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <optional>

class QObject;

namespace accounting {

class TqzZEVGruposAnaliticos : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    // "Aceptar": closes with OK.
    void Execute() override;

    // Every ";"-piece that is a number from 1 to 9 switches that group on,
    // the others off; other pieces are ignored.
    void SetGrupos(const QString& grupos);
    // The groups switched on, ascending, joined with ";" (empty: none).
    QString GetGrupos() const;
};

// The dialog shown modally with the groups; the groups it returns on OK,
// nothing when it was cancelled.
std::optional<QString> ElegirGruposAnaliticos(const QString& grupos, QObject* caller = nullptr);

} // namespace accounting
