// Banks by BIC (BancosBIC, shared by every company): the data component,
// its drop-down list and the loading of the predefined file of banks.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "masters/dmAuxiliaresGeo.h"

namespace masters {

// True when the text has the shape of a BIC (ISO 9362): 8 or 11
// characters, six letters (institution and country) followed by two letters
// or digits (location) and, in an 11-character code, three more (branch).
// Lower case counts as upper case; blanks around are ignored.
bool IsValidBIC(const QString& bic);

// A bank: its BIC (the key, upper case, refused when it has not the shape
// of a BIC), the four-character entity code of Spanish account numbers and
// the name.
class TdcBancosBIC : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
};

// All banks by BIC, showing BIC and name, on the program's connection;
// "Editar..." opens TqzGN044.
class TluBancosBIC : public TkxDataComponentLookUpList {
public:
    explicit TluBancosBIC(QObject* owner = nullptr);
};

// Loads a file of banks: tab-separated Windows-1252 lines of BIC, Spanish
// entity code and name (each trimmed, the name cut to its first 100
// characters). Lines without a BIC are skipped. Every line is checked before
// anything is written: a line of more than three fields, a BIC that has not
// the shape of a BIC, an entity code longer than four characters or a BIC
// given twice raise "Línea <n>: ...". The rows are then added in one
// transaction (an empty code or name as null); a row the database refuses
// (a BIC already stored) rolls the whole file back with "Línea <n>: " and
// the database's message. The progress gets the count of lines read and one
// step per line. Returns the banks added.
int ImportBancosBIC(TkxConnection& connection, const QString& fileName, const TGeoProgress& progress = {});

// Registers the component and the list by name.
void RegisterAuxiliaresBancos();

} // namespace masters
