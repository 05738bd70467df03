// Unit kxModulPrintFreeLabel: the free-label window, base of the windows
// that print a label whose text the user writes: below the options sheet
// the memo "Texto en Etiqueta:", which a descendant fills and, in
// BeforeRun, turns into the report's records to print. Views and a user's
// values of a view work as in the label window; there is no list of
// records on the sheet, no question for large numbers of labels, and the
// start position is left as the user set it.
#pragma once

#include "framework/reports/ui/kxModulPageBase.h"

class QLabel;
class QPlainTextEdit;

class TkxModulePrintFreeLabel : public TkxModuleLabelBase {
    Q_OBJECT
public:
    explicit TkxModulePrintFreeLabel(QObject* caller = nullptr, bool embedded = false);
    ~TkxModulePrintFreeLabel() override;

    QWidget* EditablePanel = nullptr;
    QLabel* lblMemoLabel = nullptr;        // "Texto en Etiqueta:"
    QPlainTextEdit* MemoLabel = nullptr;

    void BuildOptionsSheet() override;
    void ReadOptionsSheet() override;
    void Run() override;
};
