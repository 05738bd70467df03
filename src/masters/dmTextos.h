// The fixed texts that documents print in the customer's language: one
// base text (Textos) with one translation per language (TextosIdiomas).
// Both are stored cleaned (CleanTextoBase); neither is audited.
#pragma once

#include "framework/data/kxDBComponent.h"

namespace masters {

class TdcTextos : public TkxDataComponent {
public:
    TdcTextos(QObject* owner, TkxConnection* connection, const QString& name = QString());

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcTextosIdiomas : public TkxDataComponent {
public:
    TdcTextosIdiomas(QObject* owner, TkxConnection* connection, const QString& name = QString());

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The text trimmed, without any trailing ",", ".", ":" or ";".
QString CleanTextoBase(const QString& text);

} // namespace masters
