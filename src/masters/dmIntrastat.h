// Foreign-trade codes shared by every company: the Intrastat commodity
// codes (IntraestatCodigosNC), transport modes (IntrastatModoTransporte),
// transaction natures (IntrastatNaturalezaTransaccion) and ports
// (IntrastatPuerto), and the Incoterms delivery terms (Incoterms); with
// their drop-down lists and the standard rows three of them start with.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QStringList>

namespace masters {

// The standard rows of a table: its columns, and each row's values in
// the columns' order, in insertion order.
struct TStandardRows {
    QStringList Fields;
    QList<QStringList> Rows;
};

// Appends and posts the rows one by one through the component (opened on
// all its rows when closed, so that they show in whatever shows it), with its controls disabled until the end. A
// row the database refuses is cancelled and its error goes on; the rows
// posted before stay. Returns the rows written.
int AppendStandardRows(TkxDataComponent& dc, const TStandardRows& rows);

class TdcIntraestatCodigosNC : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcIntrastatModoTransporte : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // The 8 transport modes (there is no mode 6).
    static const TStandardRows& StandardRows();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcIntrastatNaturalezaTransaccion : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // The 29 transaction natures; the codes are text ("7" and "70" differ).
    static const TStandardRows& StandardRows();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcIntrastatPuerto : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcIncoterms : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // The 11 Incoterms with their English and Spanish descriptions.
    static const TStandardRows& StandardRows();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Drop-down lists by code, showing code and description, each on a
// read-only connection of its own; "Editar..." opens the table's window.
class TluIntraestatCodigosNC : public TkxDataComponentLookUpList {
public:
    explicit TluIntraestatCodigosNC(QObject* owner = nullptr);
};
class TluIntrastatModoTransporte : public TkxDataComponentLookUpList {
public:
    explicit TluIntrastatModoTransporte(QObject* owner = nullptr);
};
class TluIntrastatNaturalezaTransaccion : public TkxDataComponentLookUpList {
public:
    explicit TluIntrastatNaturalezaTransaccion(QObject* owner = nullptr);
};
class TluIntrastatPuerto : public TkxDataComponentLookUpList {
public:
    explicit TluIntrastatPuerto(QObject* owner = nullptr);
};
class TluIncoterms : public TkxDataComponentLookUpList {
public:
    explicit TluIncoterms(QObject* owner = nullptr);
};

// Registers the components and lists of this unit by name.
void RegisterIntrastat();

} // namespace masters
