// The analytic and asset tables: analytic centres (ZEVCentros) with the
// distribution of the indirect ones (ZEVCentrosIndirectosReparto), fixed
// assets (ZEVInmovilizado) and account budgets (ZEVCuentasPresupuesto).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxMoney.h"

#include <memory>

namespace accounting {

// Sum of PorcentajeReparto of an indirect centre of the current company:
// one query prepared on the connection given (none: a read-only one of its
// own) and re-run for each code.
class TNURCentrosBuscarTotalRepartoFijo : public QObject {
public:
    TNURCentrosBuscarTotalRepartoFijo(QObject* owner, TkxConnection* connection = nullptr);
    ~TNURCentrosBuscarTotalRepartoFijo() override;
    // 0 for an empty code or when there is no row.
    Money Buscar(const QString& codigo);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query;
};

// Distribution rows of an indirect centre x 100 / active direct centres of
// the current company (100: one row per active direct centre); two queries
// prepared once and re-run.
class TNURCentrosBuscarTotalRepartoVariable : public QObject {
public:
    TNURCentrosBuscarTotalRepartoVariable(QObject* owner, TkxConnection* connection = nullptr);
    ~TNURCentrosBuscarTotalRepartoVariable() override;
    // 0 for an empty code or when there is no active direct centre.
    Money Buscar(const QString& codigo);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_filas;
    TkxQuery* m_directos;
};

// Analytic centres, key Codigo; Tipo 0 "Directo", 1 "Indirecto". CALReparto
// tells whether an indirect centre's distribution is complete, computed
// only while CalcularReparto is on (the centres window switches it on).
class TdcZEVCentros : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    bool CalcularReparto = false;
    // Formula is not blank after trimming (a variable distribution).
    bool TieneFormula() const;
    // The distribution look-ups, made on the component's connection on the
    // first row whose state is computed (nullptr before).
    TNURCentrosBuscarTotalRepartoFijo* RepartoFijo() const { return m_fijo; }
    TNURCentrosBuscarTotalRepartoVariable* RepartoVariable() const { return m_variable; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void OnCalcFields() override;
    void OnNewRecord() override;
    void AfterPost() override { m_nuevo = false; }
    void AfterCancel() override { m_nuevo = false; }

private:
    bool m_nuevo = false; // the record being inserted is not stored yet
    TNURCentrosBuscarTotalRepartoFijo* m_fijo = nullptr;
    TNURCentrosBuscarTotalRepartoVariable* m_variable = nullptr;
};

// The share of an indirect centre given to a direct one, key
// CentroIndirecto;CentroDirecto.
class TdcZEVCentrosIndirectosReparto : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The company's direct centres (Tipo 0) ordered by Codigo, on a read-only
// connection of its own; "Editar..." opens TqzZEV581.
class TluZEVCentrosDirectos : public TkxDataComponentLookUpList {
public:
    explicit TluZEVCentrosDirectos(QObject* owner = nullptr);
    void RefreshList() override;
};

// Fixed assets, key Codigo. CALEstado 1 ("Cancelado") once fully amortised.
class TdcZEVInmovilizado : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforePost() override;
    void OnCalcFields() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override;
};

// The categories already used by the company's assets.
class TluZEVInmovilizadoCategorias : public TkxLookUpListFieldDistinct {
public:
    explicit TluZEVInmovilizadoCategorias(QObject* owner = nullptr) : TkxLookUpListFieldDistinct(owner) {}

protected:
    void GetParams(QString& listTableName, QString& listColumn) override;
};

// Budgeted debit and credit of an account by centre and month, key
// Ejercicio;Cuenta;Centro;Mes.
class TdcZEVCuentasPresupuesto : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace accounting
