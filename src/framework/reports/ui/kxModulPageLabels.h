// Unit kxModulPageLabels: the label window, base of the windows that print
// sheets of labels through a label page report (TkxQueryLabelPageReport,
// with its options "Impresora" and "Iniciar en Posición"). A descendant
// creates its report in mfOnCreate and binds it (SetReport). The sheet
// lists, under "Imprimir Etiquetas de", one row per selected record with the
// number of labels to print of it; the report's options follow. Every view
// loaded starts printing at the first position of the sheet; more than 100
// labels are printed only after a confirmation; a run to the printer closes
// the window.
#pragma once

#include "framework/reports/ui/kxModulPageBase.h"

#include <QList>

class TkxRecordToPrint;

class TkxModulePageLabels : public TkxModuleLabelBase {
    Q_OBJECT
public:
    explicit TkxModulePageLabels(QObject* caller = nullptr, bool embedded = false);
    ~TkxModulePageLabels() override;

    static const QString MasterNodeName;   // "__MasterNode"
    static const QString MasterNodeCaption; // "Imprimir Etiquetas de"

    // "Iniciar en Posición" back to 1.
    void AfterLoadView() override;
    void BuildOptionsSheet() override;
    void ReadOptionsSheet() override;
    void Run() override;
};
