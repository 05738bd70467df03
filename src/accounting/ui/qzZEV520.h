// "Buscar Asientos" (Contable › Asientos › Buscar): a query window over the
// journal entries, on a connection of its own: the headers, their lines
// (with the amount shown) and the lines' accounts, joined by company, year
// and number and by account. Choosing a row opens the entry window
// (TqzZEV521) on that line; in "LOOKUP" mode the key [Ejercicio, Numero,
// Linea] of the row goes back to the caller ("PK").
#pragma once

#include "framework/windows/kxModulQry.h"

#include <memory>

class TkxConnection;

namespace accounting {

class TdcZEVAsientosCab;
class TdcZEVAsientosLin;
class TdcZEVCuentas;

class TqzZEV520 : public TkxModuleQuery {
    Q_OBJECT
public:
    explicit TqzZEV520(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV520() override;

    void mfOnCreate() override;
    void BuildQuery() override;
    void OpenRecord() override;

    // The key [Ejercicio, Numero, Linea] of the current row (unassigned
    // without rows).
    Variant ClaveFila() const;

    TdcZEVAsientosCab* dcCabecera = nullptr;
    TdcZEVAsientosLin* dcLineas = nullptr;
    TdcZEVCuentas* dcCuentas = nullptr;

private:
    std::unique_ptr<TkxConnection> m_connection;
};

} // namespace accounting
