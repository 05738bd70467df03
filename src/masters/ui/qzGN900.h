// The company chooser (menu code GN900): a search text, the companies the
// user's group may open in a grid, the option "Nº Máx.de Filas en
// Resultado", the "   OK   " item (F4) that accepts the highlighted row,
// and "Opciones" / "Establecer empresa inicial". The chosen company comes
// back in the link's result (kind "PK") with the modal result OK.
#pragma once

#include "framework/windows/kxModuls.h"

#include <memory>

class QLineEdit;
class QSpinBox;
class QTableWidget;
class TkxQuery;

namespace masters {

class TqzGN900 : public TkxModuleForm {
public:
    explicit TqzGN900(QObject* caller = nullptr, bool embedded = false);
    ~TqzGN900() override;

    void mfOnCreate() override;
    void BeforeShowModule() override;

    // Runs the search for the text (as typing does).
    void RunSearch(const QString& text);
    // Accepts the highlighted row: its number in the link, closed with OK.
    void AcceptRecord();
    // "Establecer empresa inicial": asks, then saves the highlighted company
    // as the one opened at start and accepts it.
    void SetInitialCompany();

    QLineEdit* SearchEdit() const { return m_search; }
    QTableWidget* Grid() const { return m_grid; }
    QSpinBox* MaxRows() const { return m_maxRows; }
    // The numbers listed, in order; the highlighted one (-1: none).
    QList<int> Listed() const;
    int Highlighted() const;
    void Highlight(int company);

private:
    void Fill();

    QLineEdit* m_search = nullptr;
    QTableWidget* m_grid = nullptr;
    QSpinBox* m_maxRows = nullptr;
    std::unique_ptr<TkxQuery> m_query;
    bool m_firstSearch = true;
};

} // namespace masters
