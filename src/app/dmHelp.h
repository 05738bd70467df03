// The help texts of the program, kept in the database per language: a
// window's text and notes (HelpModulo), a text per topic of a window
// (HelpModuloTemas), per table (HelpTabla) and per field of a table
// (HelpTablaCampos). The texts are rich text.
#pragma once

#include "framework/data/kxDBComponent.h"

namespace app {

// The language of the texts the help window writes.
inline const QString kHelpLanguage = QStringLiteral("ESP");

class TdcHelpModulo : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcHelpModuloTemas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcHelpTabla : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcHelpTablaCampos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Stores a text by its full key (key columns in the table's key order):
// the row found is edited, a missing one appended with its key; the row is
// posted. Other columns of an existing row (a window's notes) stay.
void StoreHelpText(TkxDataComponent* dc, const QStringList& key, const QString& text);
// The text of a row by its full key; empty when there is none.
QString HelpText(TkxDataComponent* dc, const QStringList& key, const QString& column = QStringLiteral("Texto"));

// The table a data component's name stands for: the name without a
// leading "dc" (any letter case).
QString HelpTableOfComponent(const QString& componentName);

} // namespace app
