// The lines' grid of a ledger window (the account statement, the product
// stock ledger): read-only, without editing, a hand cursor, light yellow
// while it has the focus and white without it, and every key pressed in it
// or in its editors offered first to the window's handler.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class TkxDBGrid;

class TkxRejillaExtracto : public QObject {
public:
    // `tecla` answers true for a key it took (the grid then never sees it).
    TkxRejillaExtracto(TkxDBGrid* grid, std::function<bool(QKeyEvent*)> tecla);
    // The grid's colour as with the focus or without it.
    void Color(bool foco);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TkxDBGrid* m_grid;
    std::function<bool(QKeyEvent*)> m_tecla;
};
