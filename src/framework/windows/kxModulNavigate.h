// Unit kxModulNavigate: the base of the "Explorar" windows.
//
// The user picks a subject and options in a small property sheet at the
// top, presses "Explorar", and gets one summary line per kind of related
// item (documents, movements, bills ...) with its number of records, amount
// and last date; Enter or a double click on a line opens the items behind
// it. A descendant adds its option rows to OptionSheet (mfOnCreate), fills
// the summary table in OpenData and opens the items in OpenItem.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <QColor>

#include <functional>
#include <memory>

class QPushButton;
class QSplitter;
class QWidget;
class TDataSource;
class TkxDataSheet;
class TkxDBGrid;
class TkxGridPanel;
class TkxMemoryDataSet;

class TkxModuleNavigateForm : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleNavigateForm(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleNavigateForm() override;

    // The option sheet ("DataSheetPanel"), the button "Explorar", the top
    // panel whose height the splitter changes, and the summary grid.
    TkxDataSheet* OptionSheet = nullptr;
    QPushButton* btnExecute = nullptr;
    QWidget* Panel2 = nullptr;
    QSplitter* Splitter = nullptr;
    TkxGridPanel* DBGrid = nullptr;
    TkxDBGrid* gridQuery = nullptr;

    // The summary table: Codigo, Descripcion, Registros, Unidades, Importe,
    // Fecha, Libre (see the constructor).
    TkxMemoryDataSet* Table() const;
    // Appends one summary line (a helper for descendants' OpenData).
    void AppendLine(int codigo, const QString& descripcion, qint64 registros, const Variant& importe,
                    const Variant& fecha, const Variant& unidades = Variant(), const Variant& libre = Variant());

    // Fills and shows the summary ("Explorar", Enter in the option sheet,
    // the Refresh command).
    void RefreshData();
    // Binds the grid to the set (nullptr unbinds and hides it).
    void SetGridDataSet(TkxMemoryDataSet* dataSet);
    // The text colour of each summary line, asked as its cells are painted
    // (selected too); an invalid colour leaves the grid's own.
    void SetLineColour(std::function<QColor(int row)> colour);

    // Hooks of the descendant.
    virtual void OpenData() {}
    virtual void OpenItem() {}

    void ExecuteCommand(uint8_t kind) override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void AfterShowModule() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StoreGridLayout();
    struct Private;
    std::unique_ptr<Private> d;
};
