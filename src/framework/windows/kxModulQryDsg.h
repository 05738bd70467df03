// Unit kxModulQryDsg: "Diseñar Consulta", the dialog of the query window's
// "Diseñar..." in which the user chooses the filter rows, the columns and
// the order of the active view, each through its selector (kxModInputUtils.h)
// over the design query maker's sources and calculated columns.
#pragma once

#include <QDialog>

class QPushButton;
class TkxCustomQueryMaker;

class TkxModuleQueryDesign : public QDialog {
    Q_OBJECT
public:
    explicit TkxModuleQueryDesign(QWidget* parent = nullptr);

    TkxCustomQueryMaker* QueryMaker = nullptr;
    bool ColumnsChanged = false;
    bool FiltersChanged = false;
    bool OrderChanged = false;

    QPushButton* btnFiltros = nullptr;
    QPushButton* btnColumnas = nullptr;
    QPushButton* btnOrden = nullptr;

    // Clears the flags and shows the dialog modally; true.
    bool Execute();

    void btnFitrosClick();
    void btnColumnasClick();
    void btnOrdenClick();
};
