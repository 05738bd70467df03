// The entry models (ZEVModelosAsientoCab with their lines ZEVModelosAsientoLin),
// the financial report definitions (ZEVInformesCab, ZEVInformesLin), both
// shared by every company, and the company's free codes (ZEVTablaLibre1)
// that journal-entry lines carry in LibreClave1.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <memory>

class TkxQuery;

namespace accounting {

// The number of lines of an entry model, as the text the models' list shows:
// one counting query, prepared on the first call on the connection given (none:
// a read-only one of its own) and re-run for every further model.
class TNURBuscarLineas : public QObject {
public:
    explicit TNURBuscarLineas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURBuscarLineas() override;
    // Empty for model 0; else "<n> Líneas" ("0 Líneas" when it has none).
    void GetTextoLineas(int codigo, QString& texto);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query;
};

// The header of an entry model, key Codigo (1 to 32767); creation and
// modification stamps. CALLineas tells how many lines the model has while
// ContarLineas is on (the models' window switches it on); off it is empty.
class TdcZEVModelosAsientoCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    bool ContarLineas = false;
    // The line counter, made on the component's connection on the first row
    // counted (nullptr before).
    TNURBuscarLineas* BuscarLineas() const { return m_buscarLineas; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    void OnCalcFields() override;
    void OnNewRecord() override;

private:
    TNURBuscarLineas* m_buscarLineas = nullptr;
};

// The lines of an entry model, key Codigo;Linea: account, side, amount
// formula and what the generated line records (VAT book, VAT kind,
// portfolio, condition).
class TdcZEVModelosAsientoLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The header of a financial report definition, key Codigo; stamped like
// the models.
class TdcZEVInformesCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    void OnNewRecord() override;
};

// The lines of a report definition, key Codigo;Linea: a text and a formula
// for each half of the printed line, when each half prints, the lettering.
class TdcZEVInformesLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

// The company's free codes, key Codigo.
class TdcZEVTablaLibre1 : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Every entry model (Codigo;Descripcion) by Codigo; "Editar..." opens TqzZEV513.
class TluZEVModelosAsientoCab : public TkxDataComponentLookUpList {
public:
    explicit TluZEVModelosAsientoCab(QObject* owner = nullptr);
};

// Every report definition (Nombre) by Codigo.
class TluZEVInformesCab : public TkxDataComponentLookUpList {
public:
    explicit TluZEVInformesCab(QObject* owner = nullptr);
};

// The company's free codes (Codigo;Descripcion) by Codigo; "Editar..."
// opens TqzZEV524.
class TluZEVTablaLibre1 : public TkxDataComponentLookUpList {
public:
    explicit TluZEVTablaLibre1(QObject* owner = nullptr);
};

} // namespace accounting
