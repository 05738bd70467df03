// Logistics masters: the carriers of each company (Transportistas) with
// their freight tariffs by destination (TransportistasTarifas), delivery
// routes (Rutas), zones (Zonas), freight terms (Portes) and units of
// measure (UnidadesMedida); the pallet types shared by every company
// (Palets); and the drop-down lists other screens attach to fields holding
// their keys.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

namespace masters {

class TdcTransportistas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A carrier's tariff: a price for the destinations whose postcode starts
// with the tariff's code. As a detail of a carriers data set, a new tariff
// takes the carrier's code.
class TdcTransportistasTarifas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Selects the tariffs of one carrier ordered by code; true when it has any.
    bool SelectCarrier(const QString& carrier);
    // Makes current the tariff whose code is the first two characters of
    // the postcode (exact match); true when there is one. Otherwise the
    // current tariff stays.
    bool LocatePostcode(const QString& postcode);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcRutas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcZonas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcPortes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcUnidadesMedida : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcPalets : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Drop-down lists by code, showing code and description; "Editar..." opens
// the table's window. Each reads through a read-only connection of its own,
// except the pallet types, read on the program's connection.
class TluTransportistas : public TkxDataComponentLookUpList {
public:
    explicit TluTransportistas(QObject* owner = nullptr);
};
class TluRutas : public TkxDataComponentLookUpList {
public:
    explicit TluRutas(QObject* owner = nullptr);
};
class TluZonas : public TkxDataComponentLookUpList {
public:
    explicit TluZonas(QObject* owner = nullptr);
};
class TluPortes : public TkxDataComponentLookUpList {
public:
    explicit TluPortes(QObject* owner = nullptr);
};
class TluUnidadesMedida : public TkxDataComponentLookUpList {
public:
    explicit TluUnidadesMedida(QObject* owner = nullptr);
};
class TluPalets : public TkxDataComponentLookUpList {
public:
    explicit TluPalets(QObject* owner = nullptr);
    void InitList() override;
};

// Registers the components and lists of this unit by name.
void RegisterTransporte();

} // namespace masters
