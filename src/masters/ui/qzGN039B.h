// The postcode finder (menu code GN039B): a search text, the postcodes,
// towns and provinces that match it in a grid, the option "Nº Máx.de Filas
// en Resultado" and the "   OK   " item (F4). Opened as a lookup with the
// current postcode as link value, it returns the chosen postcode as "PK"
// result and puts [postcode, town, province, country] of the chosen row
// into the link's input value.
#pragma once

#include "framework/windows/kxModuls.h"
#include "masters/dmAuxiliaresGeo.h"

#include <memory>
#include <optional>

class QLineEdit;
class QSpinBox;
class QTableWidget;
class TkxQuery;

namespace masters {

class TqzGN039B : public TkxModuleForm {
public:
    explicit TqzGN039B(QObject* caller = nullptr, bool embedded = false);
    ~TqzGN039B() override;

    void mfOnCreate() override;
    void BeforeShowModule() override;

    // Runs the search for the text (as typing does).
    void RunSearch(const QString& text);
    // Accepts the highlighted row and closes with OK.
    void AcceptRecord();

    QLineEdit* SearchEdit() const { return m_search; }
    QTableWidget* Grid() const { return m_grid; }
    QSpinBox* MaxRows() const { return m_maxRows; }
    TkxQuery* Query() const { return m_query.get(); }

private:
    void Fill();

    QLineEdit* m_search = nullptr;
    QTableWidget* m_grid = nullptr;
    QSpinBox* m_maxRows = nullptr;
    std::unique_ptr<TkxQuery> m_query;
};

// What a caller does with an accepted postcode (`values` = [postcode,
// town, province, country]): postcode, town and province always, the
// country only when it is empty.
struct TDireccionPostal {
    QString CodigoPostal, Poblacion, Provincia, Pais;
};
void ApplyCodigoPostal(const Variant& values, TDireccionPostal& address);

// The finder shown modally on a postcode, for a card whose typed postcode
// names several places: the place chosen, or nothing when it closes
// without one.
std::optional<TLugarCodigoPostal> ElegirLugarCodigoPostal(const QString& codigo);

} // namespace masters
