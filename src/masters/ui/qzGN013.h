// Exchange rates (menu code GN013): a query window over the rates of every
// currency. "&Insertar" enters a new rate (GN013A); choosing a result row
// opens that rate (GN013A, by its key: currency and date).
#pragma once

#include "framework/windows/kxModulQry.h"

#include <optional>

namespace masters {

class TdcMonedasCotizaciones;

class TqzGN013 : public TkxModuleQuery {
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    // The definition's query with the key columns of the rates added.
    void BuildQuery() override;
    void OpenRecord() override;
    // "&Insertar": a new rate in GN013A, shown modally.
    void InsertRate();
    TdcMonedasCotizaciones* dcMonedasCotizaciones = nullptr;
    QAction* actInsertar = nullptr;

private:
    // Shows GN013A modally, with the key when there is one, and frees it.
    void ShowRate(const std::optional<Variant>& key);
};

} // namespace masters
