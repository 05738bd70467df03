// What every window over the rows that hang off one customer keeps: the
// customer saved before a row of its own is inserted or posted, the first
// row named the customer's default (account, address) when the customer
// is the card's, and what the logged user may see and change.
#pragma once

#include "sales/pcFichaClientes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TkxDataComponent;

namespace sales {

class TdcClientes;

// True when the logged user may see the customer loaded: a user limited to
// his own sales agent's customers sees only those whose Vendedor is his.
bool ClienteVisible(const TkxDataComponent& clientes);

// Opens a customer's stored link by its kind through ExecuteLink: 1 a local
// file (a program only after the user's yes; an address of any scheme but
// "file" is refused), 2 an e-mail address, 3 a web address (only http or
// https; another scheme is refused). A refusal shows "Vínculo no válido: "
// and the target, and gives false.
bool AbrirVinculoCliente(int tipo, const QString& vinculo);

class TDetalleCliente : public QObject {
public:
    // defaultField: the customer's field that takes the code of its first
    // row (CtaPago, DirEnvio) when the customer is shared with the card;
    // empty: none.
    TDetalleCliente(TdcClientes* clientes, TkxDataComponent* detalle, bool compartido, const QString& defaultField = QString());

    // Posts the customer when it has pending changes: a new customer, or
    // one in edit with a changed field (an edit without change is left as
    // it is, nothing written).
    void GuardarCliente();

    // The rows follow the customer: `cargar` reads them again whenever the
    // customer moves to another code; a save or reread of the same customer
    // reads nothing again, so that a row being typed is kept.
    void SeguirCliente(std::function<void()> cargar);
    // Reads the rows now (opening, refreshing).
    void Cargar();

private:
    void DespuesDeGrabar();
    int CodigoCliente() const;

    std::function<void()> m_cargar;
    std::optional<int> m_leido;

    TdcClientes* m_clientes;
    TkxDataComponent* m_detalle;
    bool m_compartido;
    QString m_defaultField;
};

} // namespace sales
