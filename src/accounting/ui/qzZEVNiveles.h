// "Selector de Niveles": one yes/no row per level of the company's chart
// ("Nivel 1" ... "Nivel L (Subcuentas)"); "Aceptar" closes it with OK. The
// ticks give the level list that the level condition of the accounting
// utilities reads ("1;3;5"; the empty text when every level is ticked).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

class QWidget;

namespace accounting {

class TqzZEVNiveles : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    // "Aceptar": closes with OK.
    void Execute() override;
    // The number of level rows.
    int Niveles() const { return m_niveles; }

private:
    int m_niveles = 0;
};

// Ticks the levels of the ";"-list in a dialog not yet shown (the empty
// list ticks every level; numbers outside 1..L are skipped).
void SetNivelesSeleccionados(TqzZEVNiveles& dialog, const QString& niveles);
// The ticked levels as a list (empty when every level is ticked).
QString GetNivelesSeleccionados(const TqzZEVNiveles& dialog);
// What every caller does: the dialog with the current list, shown modally;
// on OK the list takes the ticks and the answer is true.
bool ElegirNiveles(QString& niveles, QObject* caller = nullptr);

} // namespace accounting
