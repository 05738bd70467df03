// Countries, postcodes and languages: the data components of the three
// tables shared by every company, the drop-down lists of countries and
// languages, the loading of the predefined data files (tab-separated,
// Windows-1252) and the postcode search of the postcode finder.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QStringList>
#include <array>
#include <functional>

class TkxQuery;

namespace masters {

class TdcPaises : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcCodigosPostales : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcIdiomas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Countries by code, showing code and name; "Editar..." opens TqzGN001.
class TluPaises : public TkxDataComponentLookUpList {
public:
    explicit TluPaises(QObject* owner = nullptr);
};

// Languages by code; "Editar..." opens TqzGN028.
class TluIdiomas : public TkxDataComponentLookUpList {
public:
    explicit TluIdiomas(QObject* owner = nullptr);
};

// One postcode row: country, postcode, town, province.
using TCodigoPostalRow = std::array<QString, 4>;

// The rows of a predefined data file, each with the number of its line.
struct TGeoFileRow {
    int Line = 0;
    QStringList Fields;
};

// Reads a tab-separated Windows-1252 file whole: every line split at tabs,
// fields trimmed, blank lines left out. A line with more fields than
// `maxFields` or fewer than `minFields` stops the reading with
// EkxException "Línea <n>: ..." (nothing is returned).
QList<TGeoFileRow> ReadGeoFile(const QString& fileName, int minFields, int maxFields);

// Loads a countries file (code, name). Lines without a code are skipped; a
// country that exists takes the name of the file, a new one is added. A bad
// line (a code or name the table cannot hold, a code with a character a code
// refuses) raises "Línea <n>: ..." and nothing of the file is stored: the
// whole file goes in one transaction. Returns the rows read.
int ImportPaises(TkxConnection& connection, const QString& fileName);

// Progress of a postcode load: the number of rows, then one step per row.
struct TGeoProgress {
    std::function<void(int total, const QString& task)> Start;
    std::function<void()> Step;
};

// Loads a postcodes file (country, postcode, town, province). Lines
// without a postcode are skipped. A bad line (not four fields, a value
// longer than its column, a postcode given twice for one country in the
// file) raises "Línea <n>: ..." before anything is written; a row the
// database refuses (a postcode already stored) rolls the whole file back.
// Returns the rows added.
int ImportCodigosPostales(TkxConnection& connection, const QString& fileName, const TGeoProgress& progress = {});

// Adds postcode rows in the caller's transaction (or one of its own): the
// one path by which loads write the table.
void InsertCodigosPostales(TkxConnection& connection, const std::vector<TCodigoPostalRow>& rows,
                           const std::function<void()>& step = {});

// The postcode finder's search: closes the query; a text that is blank
// after trimming runs nothing. Otherwise the pattern is the text with every
// "*" made "%" and a "%" added, bound as a parameter, matched against the
// postcode, the town and the province; rows ordered by postcode and then
// country, at most maxRows (0: no limit). Columns Codigo, Poblacion,
// Estado, Pais.
void SearchCodigosPostales(TkxConnection& connection, TkxQuery& query, const QString& text, int maxRows);

// The places a postcode names (of any country), as a card's postcode field
// reads them when typed: one fills the card, several open the picker.
struct TLugarCodigoPostal {
    QString Codigo;
    QString Poblacion;
    QString Provincia;
    QString Pais;
};
QList<TLugarCodigoPostal> LugaresCodigoPostal(TkxConnection* connection, const QString& codigo);
// The place written into the record's Poblacion and Estado, and into Pais
// while it is blank.
void RellenarLugar(TkxDataComponent& record, const TLugarCodigoPostal& lugar);

} // namespace masters
