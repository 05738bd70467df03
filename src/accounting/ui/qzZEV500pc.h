// The base of the chart-of-accounts screen: a tree of groups on the left, a
// search box with a fold-out options sheet on top and the list of matching
// accounts on the right, with the type-ahead search and the keys of the
// box and the list. What the screen does with them is left to nine hooks,
// empty here, that TqzZEV500 fills in.
//
// Type-ahead: a change typed into the box marks it; 250 ms after the key is
// released the marked text is searched. Enter searches a marked text, or
// opens the selected row of a non-empty list, or searches again. While the
// list is open PageUp and PageDown go to the list, End, Home, Up and Down
// move its row. In the list Enter opens the row, a typed character from
// blank to "z" goes to the box in place of its text, Backspace empties the
// box.
//
// Kept per user: the list's columns ("Grid", written whenever the user
// changes them), the tree's width ("TreeView", 190 at first) and the last
// search text ("Texto"), searched again when the window opens.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeWidget;
class TDataSet;
class TDataSource;
class TkxDataSheet;
class TkxDBGrid;
class TkxGridPanel;

namespace accounting {

class TqzZEV500pc : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TqzZEV500pc(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV500pc() override;

    QWidget* Panel = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtTexto = nullptr;
    QToolButton* SpeedButton = nullptr;
    QWidget* PanelOptions = nullptr;
    TkxDataSheet* OptionsSheet = nullptr;
    QWidget* PanelBase = nullptr;
    QWidget* TreePlanContable = nullptr;
    QTreeWidget* TreeView = nullptr;
    QSplitter* Splitter = nullptr;
    QWidget* DesignPanel = nullptr;
    TDataSource* FdsGrid = nullptr;
    TkxGridPanel* DBGrid = nullptr;
    TkxDBGrid* gridQuery = nullptr;
    QTimer* Timer = nullptr;
    QMenu* ListMenu = nullptr;

    // --- the hooks, in this order (empty here)
    virtual void Buscar(const QString& text) { Q_UNUSED(text); }
    virtual void AbrirSeleccion() {}
    virtual void OpcionesCerradas() {}
    virtual void ArbolClick() {}
    virtual void Refrescar() {}
    // 0 first, 1 prior, 2 next, 3 last row of the list.
    virtual void Navegar(int direction) { Q_UNUSED(direction); }
    virtual void AbrirCuenta() {}
    virtual void NuevaCuenta() {}
    virtual void BorrarCuenta() {}

    // Searches the text, then shows it in the box, unmarked and selected.
    void SetBusqueda(const QString& text);
    // The list's data set (nullptr before it has one).
    TDataSet* ListDataSet() const;
    // The list has an open data set.
    bool ListaAbierta() const;
    bool OpcionesAbiertas() const;
    // The options panel's button: unfolds it, or folds it, calls
    // OpcionesCerradas and searches the box's text.
    void AlternarOpciones();
    // The box's text was typed since the last search.
    bool TextoCambiado() const;
    // The tree's width.
    int AnchoArbol() const;

    // 0 new, 2 delete, 4 refresh, 7 to 10 navigation; 1 and 5 nothing;
    // any other to the common handling.
    void ExecuteCommand(uint8_t kind) override;
    // The list's search dialog.
    void Find() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    // The first show: options folded, the tree at its stored width, the
    // default columns, the stored search.
    void BeforeShowModule() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TimerTimer();
    bool TextoKeyDown(QKeyEvent* event);
    bool TextoEnter();
    bool ListaKeyPress(QKeyEvent* event);
    void PonerTexto(const QString& text);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace accounting
