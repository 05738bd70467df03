// Unit kxLocateForm: the base of the small pick-list windows.
//
// A search text on top, a result grid below and a fold-out options sheet.
// The window searches as the user types (250 ms after the last key is
// released), and Enter, F4 or a double click accepts the current row and
// hands its key back to the window that asked. The base knows nothing of
// tables: a descendant builds its query in mfOnCreate and fills RunSearch
// and AcceptRecord (and, when it offers them, the record hooks).
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QTimer;
class QToolButton;
class QWidget;
class TDataSet;
class TkxDataSheet;
class TkxDataSheetNode;
class TkxDBGrid;
class TkxGridPanel;
class TkxInputFields;

namespace kxLocateForm {
extern const QString MaxRowsCaption;  // "Nº Máx.de Filas en Resultado"
extern const QString MinRowsMessage;  // "El número minímo permitido son 100"
extern const QString MaxRowsMessage;  // "El número máximo permitido son 5000"
constexpr int DefaultMaxRows = 500;
constexpr int MinMaxRows = 100;
constexpr int MaxMaxRows = 5000;
// The fold button's caption in the Webdings font: "6" (down) folded, "5" (up) open.
extern const QString FoldedGlyph;
extern const QString OpenGlyph;
} // namespace kxLocateForm

class TkxLocateForm : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxLocateForm(QObject* caller = nullptr, bool embedded = false);
    ~TkxLocateForm() override;

    QWidget* Panel = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtTexto = nullptr;
    QToolButton* SpeedButton = nullptr;
    QWidget* PanelOptions = nullptr;
    TkxDataSheet* OptionsSheet = nullptr;
    TkxGridPanel* DBGrid = nullptr;
    TkxDBGrid* gridQuery = nullptr;
    QTabBar* mfTabSet = nullptr;
    QTimer* Timer = nullptr;
    QMenu* ListMenu = nullptr;

    // Text shown (selected) on opening when no lookup value is given; the
    // first search then runs with the empty text.
    QString InitialText;

    // --- hooks of descendants (empty here)
    virtual void RunSearch(const QString& text) { (void)text; }
    virtual void AcceptRecord() {}
    // Stores the option rows; the base stores MaxRows (descendants call it first).
    virtual void SaveOptions();
    virtual void RefreshResult(const Variant& value) { (void)value; }
    // 0 first, 1 prior, 2 next, 3 last.
    virtual void NavigateResult(int kind);
    virtual void OpenRecord() {}
    virtual void NewRecord() {}
    virtual void DeleteRecord() {}

    // --- operations for descendants
    void SetDataSet(TDataSet* dataSet);
    TDataSet* GetDataSet() const;
    void SetDefaultColumns(const QString& text);
    QString GetDefaultColumns() const;
    TkxInputFields& InputFields() const;
    // The option row "MaxRows" (100 to 5000); nullptr until added.
    TkxDataSheetNode* AddMaxRowsOption();
    TkxDataSheetNode* MaxRowsOption() const;
    int GetMaxRows() const;
    // The top-level menu "   OK   " with F4, accepting when the result is open.
    QAction* AddOkMenu();
    void Search(const QString& text);
    void SetSearchText(const QString& text);
    void AcceptIfAny();
    bool ResultOpen() const;
    bool OptionsOpen() const;
    void ToggleOptions();
    bool SearchPending() const;

    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void ExecuteCommand(uint8_t kind) override;
    void Find() override;
    void BeforeShowModule() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TimerTimer();
    bool TextKeyDown(QKeyEvent* event);
    bool TextKeyPress(QKeyEvent* event);
    bool GridKeyPress(QKeyEvent* event);
    void SetTextQuietly(const QString& text);
    void StoreGridLayout();
    struct Private;
    std::unique_ptr<Private> d;
};
