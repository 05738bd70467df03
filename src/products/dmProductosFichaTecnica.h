// The technical sheets of a company's products: one sheet per product and
// revision (ProductosFichaTecnica) and its lines, the texts of the five
// text groups, the characteristics, the nutrition analysis and the norms;
// the option lists they show, the drop-downs of the catalogues and of the
// values used before, the nutrition figures per serving and the folder of
// linked files of a revision.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QPointer>
#include <QStringList>
#include <optional>

class TkxConnection;
class TkxQuery;

namespace products {

// ------------------------------------------------------------ option lists

// The texts of each option list, by index (the value stored).
const QStringList& GruposCaracteresFichaTecnica(); // "Organolepticos" ... "Alérgenos"
const QStringList& GruposNormasFichaTecnica();     // "Etiquetado", "Calidad", "Otras"
const QStringList& UnidadesAnalisisNutricional();  // "g", "ml"
const QStringList& EstadosFichaTecnica();          // "Edición" ... "Histórico"
const QStringList& GruposTextosFichaTecnica();     // "Descripcion" ... "Grupos Sensibles"
const QStringList& EstilosTextoFichaTecnica();     // "" (plain), "Negrito" ... "Negr., Subr. y Curs."

// The states of a sheet.
enum TEstadoFichaTecnica : int {
    kFichaEdicion = 0,
    kFichaElaborada = 1,
    kFichaAprobada = 2,
    kFichaVigente = 3,
    kFichaHistorico = 4,
};

// ------------------------------------------------------------ the sheet's folder

// The folder of a revision under the linked-files root, written with
// backslashes: "Productos\<code>\Ficha Tecnica\<revision>".
QString CarpetaFichaTecnica(const QString& codProducto, int revision);
// The full path of that folder (kxLinkedFiles: each level checked, the
// path kept under the root; EStop otherwise).
QString RutaCarpetaFichaTecnica(const QString& codProducto, int revision);
// Removes the revision's folder with everything it holds, only when it lies
// under the linked-files root (checked level by level and once resolved).
// A missing folder is fine. Returns true when nothing is left of it.
bool BorrarCarpetaFichaTecnica(const QString& codProducto, int revision);

// ------------------------------------------------------------ nutrition figures

// The calculated columns of one nutrition row.
struct TValoresRacion {
    std::optional<double> IR;        // % of the reference intake per base quantity
    std::optional<double> ValorRacion; // the value in one serving
    std::optional<double> IRRacion;  // % of the reference intake per serving
};
// valor is given per `base` (the sheet's AnalisisNutricionalCant); racion
// is the quantity of a serving. The percentages are empty when the intake
// is 0 or empty; the serving's value is empty when the base is not above 0.
TValoresRacion CalcularValoresRacion(double valor, std::optional<double> valorIRAdultos, double racion, double base);

// ------------------------------------------------------------ data components

// One sheet revision. A new one is in "Edición", its nutrition analysis
// referred to 100 ml with a serving of 200 and 0 servings per package;
// every post stamps the modification (and the creation, once) and the user.
class TdcProductosFichaTecnica : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The folder of the current record (CarpetaFichaTecnica).
    QString Carpeta() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    // First, prior, next and last revision of the same product.
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

// The text lines of the five text groups; `id` is numbered by the database.
class TdcProductosFichaTecnicaTextos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcProductosFichaTecnicaCaracteres : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The nutrition analysis. Its calculated columns CAL_IR, CAL_ValorRacion
// and CAL_IR_Racion read the sheet of FichaTecnica (not owned; without one
// the serving counts 0).
class TdcProductosFichaTecnicaAnalisisNutricional : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    QPointer<TdcProductosFichaTecnica> FichaTecnica;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnCalcFields() override;
};

class TdcProductosFichaTecnicaNormas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// ------------------------------------------------------------ drop-down lists

// The catalogues: the characteristics and norms of the group given as the
// first key value, and every nutrition type; by position, then key.
class TluFichaTecnicaCaracteres : public TkxDataComponentLookUpList {
public:
    explicit TluFichaTecnicaCaracteres(QObject* owner = nullptr);
    void RefreshList() override;
};
class TluFichaTecnicaTiposAnalisisNutricional : public TkxDataComponentLookUpList {
public:
    explicit TluFichaTecnicaTiposAnalisisNutricional(QObject* owner = nullptr);
    void RefreshList() override;
};
class TluFichaTecnicaNormas : public TkxDataComponentLookUpList {
public:
    explicit TluFichaTecnicaNormas(QObject* owner = nullptr);
    void RefreshList() override;
};

// The values used before in the sheets of the companies the user's group
// may use (every company for the administrators), distinct and sorted. The
// key values of the edited row (group, then key) reach the query as bound
// parameters.
class TkxLookUpListUsadosFichaTecnica : public TkxLookUpList {
public:
    TkxLookUpListUsadosFichaTecnica(QObject* owner, const QString& table, const QString& column,
                                    const QStringList& keyColumns);
    ~TkxLookUpListUsadosFichaTecnica() override;

    void InitList() override;
    void RefreshList() override;
    TkxQuery* ListQuery() const { return m_query; }

private:
    QString m_table, m_column;
    QStringList m_keyColumns;
    TkxQuery* m_query = nullptr;
};

class TluProductosFichaTecnicaFormatoImpresion : public TkxLookUpListUsadosFichaTecnica {
public:
    explicit TluProductosFichaTecnicaFormatoImpresion(QObject* owner = nullptr);
};
class TluProductosFichaTecnicaTextos : public TkxLookUpListUsadosFichaTecnica {
public:
    explicit TluProductosFichaTecnicaTextos(QObject* owner = nullptr);
};
class TluProductosFichaTecnicaCaracteres : public TkxLookUpListUsadosFichaTecnica {
public:
    explicit TluProductosFichaTecnicaCaracteres(QObject* owner = nullptr);
};
class TluProductosFichaTecnicaCaracteresDetalles : public TkxLookUpListUsadosFichaTecnica {
public:
    explicit TluProductosFichaTecnicaCaracteresDetalles(QObject* owner = nullptr);
};
class TluProductosFichaTecnicaNormasDetalles : public TkxLookUpListUsadosFichaTecnica {
public:
    explicit TluProductosFichaTecnicaNormasDetalles(QObject* owner = nullptr);
};

// Registers the components and lists of this unit by name.
void RegisterProductosFichaTecnica();

} // namespace products
