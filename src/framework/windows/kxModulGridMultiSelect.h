// Unit kxModulGridMultiSelect: a grid window in which the user ticks
// several rows (a check column first, a click on it or Space) and gets their
// keys back. The ticked rows are the grid's bookmark list; the keys to tick
// at the start come from the link's input value, split at "|".
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <QPixmap>
#include <QStringList>

class TBookmarkList;
class TColumn;

class TkxModuleFormGridMultiSelect : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TkxModuleFormGridMultiSelect(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFormGridMultiSelect() override;

    // The ticked rows.
    TBookmarkList& Selection() const;
    // The keys of the link's input value, split at "|".
    const QStringList& PreselectedKeys() const { return m_preselected; }
    // The check column (the first one), once the data are open.
    TColumn* CheckColumn() const { return m_checkColumn; }
    // Ticks or unticks the current row, repaints, runs SelectionChanged.
    void ToggleCurrentRow();

    // Runs after every tick or untick (empty here).
    virtual void SelectionChanged() {}

    void mfOnCreate() override;
    // After the descendant opened its data: columns without a field go, the
    // check column comes first, the selection is emptied and the keys of
    // the input value are read.
    void OpenData() override;

    // The pictures drawn in the check column (12 x 12).
    static const QPixmap& CheckOnPicture();
    static const QPixmap& CheckOffPicture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column);

    QStringList m_preselected;
    TColumn* m_checkColumn = nullptr;
};
