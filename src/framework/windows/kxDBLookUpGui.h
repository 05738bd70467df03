// The drop-down of a lookup list: a frameless popup table under the edit
// control that shows the list's columns, follows its incremental search and
// offers the list's "Editar..." item on the right button.
#pragma once

#include "framework/data/kxVariant.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class QMenu;
class QTableWidget;
class TkxLookUpList;

class TkxLookUpListPopup : public QFrame {
public:
    // The list is not owned (the field or the edit control owns it).
    explicit TkxLookUpListPopup(TkxLookUpList* list, QWidget* parent = nullptr);
    ~TkxLookUpListPopup() override;

    TkxLookUpList* List() const;
    QTableWidget* View() const { return m_view; }
    // The popup menu built from the list's items; nullptr when it has none.
    QMenu* PopupMenu() const { return m_menu; }

    // Prepares the list (its query runs again), positions it on value and
    // shows it under control, as wide as the list's width rule says and
    // RowCount rows high.
    void DropDown(QWidget* control, const Variant& value = Variant());
    // Hides the list and lets it close its data; with accept, OnAccept
    // receives the selected key value.
    void CloseUp(bool accept);
    std::function<void(const Variant& keyValue)> OnAccept;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void SelectCurrentRow();
    void ShowMenu(const QPoint& globalPos);

    // The list may be freed before the popup (its field's owner goes first).
    QPointer<TkxLookUpList> m_list;
    QTableWidget* m_view;
    QMenu* m_menu = nullptr;
    bool m_syncing = false;
};

// True when control is set and is not the list's popup menu: the focus
// went somewhere outside the drop-down.
bool IsOutsideList(const TkxLookUpListPopup* list, const QObject* control);
