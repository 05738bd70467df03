// The code tables of the products' technical sheets, shared by every
// company: the characteristics of each group (FichaTecnicaCaracteres), the
// nutrition analysis types with the reference intake of adults
// (FichaTecnicaTiposAnalisisNutricional) and the standards
// (FichaTecnicaNormas). The standard rows of the first two are written
// here, through the component itself so that they show where it is shown.
#pragma once

#include "framework/data/kxDBComponent.h"

#include <QList>

namespace products {

// One row of the characteristics data file.
struct TCaracterFileRow {
    int Line = 0; // line number in the file, from 1
    int Grupo = -1;
    QString Clave;
    int Posicion = 0;
};

// Reads the characteristics data file (tab-separated, Windows-1252): the
// first line is a header and always skipped; every further line holds the
// group number, the key and the position. A group that is not a whole
// number reads -1, a position that is not one reads 0. A line without a
// key, or with a key longer than `keySize` characters (0: no limit), is
// refused with an EkxException naming its line number. Blank lines are
// left out. A file that cannot be opened raises the text file's error.
QList<TCaracterFileRow> ReadCaracteresFile(const QString& fileName, int keySize = 0);

class TdcFichaTecnicaCaracteres : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Loads the characteristics data file through this component: the whole
    // file is read and checked first (ReadCaracteresFile), so a bad line
    // stores nothing; then every row whose group is 0 or more is appended
    // and posted, and a row whose post fails (a repeated key) is cancelled
    // and skipped. The component's controls are disabled meanwhile. Returns
    // how many rows were stored.
    int LoadFromFile(const QString& fileName);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcFichaTecnicaTiposAnalisisNutricional : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    struct TStandardType {
        const char* Clave;
        double ValorIRAdultos;
    };
    // The nine standard nutrition types, in order.
    static const QList<TStandardType>& StandardTypes();
    // Appends and posts the nine standard types through this component,
    // with positions 10, 20, 30 ...; its controls are disabled meanwhile.
    // Returns how many were written.
    int SeedStandardTypes();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcFichaTecnicaNormas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Registers the components of this unit by name.
void RegisterFichaTecnica();

} // namespace products
