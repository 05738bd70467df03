// The VAT and equivalence-surcharge percentages of a sales line.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <memory>

class TkxConnection;

namespace masters {
class TdcTiposIVA;
}

namespace sales {

class TqzVentasBuscarIVA : public QObject {
public:
    // Reads through `connection`; without one, through a read-only
    // connection of its own.
    explicit TqzVentasBuscarIVA(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzVentasBuscarIVA() override;

    // Both percentages start at 0. False for an empty VAT type or one the
    // company does not have; else the type's VAT % and, only in the
    // equivalence-surcharge regime (1), its surcharge %.
    bool Execute(int regimenIVA, const QString& tipoIVA, Money& iva, Money& re);

private:
    std::unique_ptr<TkxConnection> m_own;
    masters::TdcTiposIVA* m_tipos;
};

} // namespace sales
