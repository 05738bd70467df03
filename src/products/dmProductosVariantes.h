// Variants of products: the values each product allows in each of its up
// to three variant dimensions (ProductosVariantes), the data of each
// combination of values under its variant key (ProductosVariantesPrecios),
// the variant templates with their dimension names
// (ProductosVariantesPlantillas) and the values each template proposes
// (ProductosVariantesPlantillasAtributos), the last two shared by every
// company; the lookup lists of a dimension's values and of the templates,
// the check of a variant's values, the variant key and the predefined
// templates.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <array>

class TkxQuery;

namespace products {

// The variant key of a combination: value 1, then ":" + value 2 when it is
// not empty, then ":" + value 3 when it is not empty ("M", "", "Rojo" give
// "M:Rojo").
QString JoinAtributosVariante(const QString& value1, const QString& value2, const QString& value3);
// The three values of a variant key: its trimmed parts between ":" from the
// left; value 2 only when value 1 is not empty and value 3 only when value
// 2 is not (a key that begins with ":" gives three empty values).
std::array<QString, 3> SplitClaveVariante(const QString& key);

class TdcProductosVariantes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcProductosVariantesPrecios : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// Every post stamps FechaModificado and OperadorModificado (the current
// user); FechaCreado and OperadorCreado take them when they are empty, so
// they keep whoever created the template. Navigation steps by Codigo.
class TdcProductosVariantesPlantillas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

class TdcProductosVariantesPlantillasAtributos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The distinct values of one dimension in the open company, by Atributo,
// on the program's connection; when the lookup key is set, of the product
// whose code is its first value.
class TluVarianteBase : public TkxLookUpList {
public:
    TluVarianteBase(int dimension, QObject* owner);
    ~TluVarianteBase() override;

    void InitList() override;
    void RefreshList() override;
    TkxQuery* ListQuery() const { return m_query; }

private:
    int m_dimension;
    TkxQuery* m_query = nullptr;
};

class TluVariante1 : public TluVarianteBase {
public:
    explicit TluVariante1(QObject* owner = nullptr) : TluVarianteBase(1, owner) {}
};
class TluVariante2 : public TluVarianteBase {
public:
    explicit TluVariante2(QObject* owner = nullptr) : TluVarianteBase(2, owner) {}
};
class TluVariante3 : public TluVarianteBase {
public:
    explicit TluVariante3(QObject* owner = nullptr) : TluVarianteBase(3, owner) {}
};

// The templates by Codigo, on the program's connection; an empty table
// gets the predefined templates first. "Editar..." opens TqzPR035.
class TluProductosVariantesPlantillas : public TkxLookUpList {
public:
    explicit TluProductosVariantesPlantillas(QObject* owner = nullptr);
    ~TluProductosVariantesPlantillas() override;

    void InitList() override;
    void RefreshList() override;
    TkxQuery* ListQuery() const { return m_query; }

private:
    TkxQuery* m_query = nullptr;
};

// Whether the values form a variant of a product in the open company.
class TqzExisteVariante : public QObject {
public:
    // connection: none, the program's connection.
    explicit TqzExisteVariante(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzExisteVariante() override;

    // The product and the values trimmed: false when the product or value 1
    // is empty or the filled values do not fit the number of dimensions (1:
    // values 2 and 3 empty; 2: value 2 filled, 3 empty; 3: both filled; any
    // other number: false), all without reading the database. Else true
    // when the product has values and each given value is one of its
    // dimension's (letter case ignored).
    bool Execute(const QString& product, const QString& value1, const QString& value2, const QString& value3,
                 int dimensions);

private:
    TkxQuery* m_query;
};

// Appends and posts the eight predefined templates (colours, shoes, sizes,
// trousers, bras) and their values through the templates' components on
// the connection (none: the program's).
void CrearPlantillasPredefinidas(TkxConnection* connection = nullptr);

// Registers the components and the lists of this unit by name.
void RegisterProductosVariantes();

} // namespace products
