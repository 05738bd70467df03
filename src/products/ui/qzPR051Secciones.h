// The section grids of a technical sheet, docked in the sheet window by its
// design: the text lines of a group (TqzPR051BaseTextos), the
// characteristics of a group (TqzPR051BaseCaracteres), the norms of a group
// (TqzPR051BaseNormas) and the nutrition analysis (TqzPR051AN), with the
// sixteen small grids that fix a group and a title. Each grid keeps its
// lines as a detail of the sheet (the host's sheet when the link hands one,
// else one of its own selected by the link key); inserting, editing or
// deleting a line posts the sheet again first, which the sheet window
// refuses outside "Edición". A sheet without lines in a characteristic
// group or without nutrition lines is filled from the catalogue only while
// it is in "Edición". Renumbering and moving write their positions in one
// transaction (rolled back whole on an error).
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "products/pcFichaTecnicaLineas.h"

#include <QPointer>

class TkxDataComponent;

namespace products {

class TdcProductosFichaTecnica;

class TqzPR051Base : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    ~TqzPR051Base() override;
    void OpenData() override;
    void Navigate(int kind) override;

    // The host's actions (the host calls them on the grid holding the
    // focused control).
    virtual void InsertarLinea();
    void SubirLinea() { Renumerar(-1); }
    void BajarLinea() { Renumerar(+1); }
    // Reads the lines again (the master change); the host calls it when the
    // sheet's quantities change.
    void Recargar();

    // Renumbers (direction 0) and moves the current line one place up (-1)
    // or down (+1), in one transaction.
    void Renumerar(int direccion);

    // The sheet is in "Edición".
    bool FichaEnEdicion() const;
    bool FichaCompartida() const { return m_compartida; }

    TkxDataComponent* dcLineas = nullptr;
    TdcProductosFichaTecnica* dcFichaTecnica = nullptr;
    // The group of the lines (-1: every line of the sheet).
    int Grupo = -1;

protected:
    // Set by the subclass's mfOnCreate, in this order.
    void Configurar(TkxDataComponent* lineas, const QString& campoGrupo, int grupo, const QString& orden,
                    const QString& columnas, int paso, const QString& titulo);
    // The field that identifies a line for renumbering.
    virtual QString CampoIdentidad() const = 0;
    // After a master change found no line.
    virtual void SinLineas(bool apertura) = 0;
    // Whether a delete renumbers.
    virtual bool RenumerarAlBorrar() const { return true; }
    virtual void DespuesDeCargar() {}
    // Appends a line with the internal flag on.
    void LineaVacia();
    // The sheet may be prefilled (not inserting, with a code and revision,
    // and in "Edición").
    bool PuedePrellenar() const;
    // Moves to the line whose identity is `valor`; false when not found.
    bool IrALinea(const Variant& valor);
    // Reads the lines again in key order: their positions and identities.
    void LeerLineas(QList<int>& posiciones, QList<Variant>& identidades);
    // Writes the changes (index into the identities) in one transaction.
    void Escribir(const QList<TCambioPosicion>& cambios, const QList<Variant>& identidades);

    QString CampoGrupo;
    QString Orden;
    int Paso = 1;
    int PosicionRecordada = 0;
    bool Interno = false;
    bool m_abriendo = false;

private:
    void CargarLineas();
    void Repostear();
    bool m_compartida = false;
    bool m_reposting = false;
};

// RAII: the internal flag on for a scope.
class TInterno {
public:
    explicit TInterno(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~TInterno() { m_flag = m_before; }

private:
    bool& m_flag;
    bool m_before;
};

class TqzPR051BaseTextos : public TqzPR051Base {
    Q_OBJECT
public:
    using TqzPR051Base::TqzPR051Base;
    void mfOnCreate() override;
    // The new line takes the current line's place; the rest move down.
    void InsertarLinea() override;

protected:
    virtual int GrupoTextos() const = 0;
    virtual QString Titulo() const { return QString(); }
    QString CampoIdentidad() const override { return QStringLiteral("id"); }
    void SinLineas(bool apertura) override;
};

class TqzPR051BaseCaracteres : public TqzPR051Base {
    Q_OBJECT
public:
    using TqzPR051Base::TqzPR051Base;
    void mfOnCreate() override;
    TkxDataComponent* dcCatalogo = nullptr;

protected:
    virtual int GrupoCaracteres() const = 0;
    virtual QString Titulo() const { return QString(); }
    virtual QString Columnas() const { return QStringLiteral("ClaveCaracter;Valor;EstiloTexto"); }
    QString CampoIdentidad() const override { return QStringLiteral("ClaveCaracter"); }
    void SinLineas(bool apertura) override;
};

class TqzPR051BaseNormas : public TqzPR051Base {
    Q_OBJECT
public:
    using TqzPR051Base::TqzPR051Base;
    void mfOnCreate() override;

protected:
    virtual int GrupoNormas() const = 0;
    virtual QString Titulo() const { return QString(); }
    QString CampoIdentidad() const override { return QStringLiteral("ClaveNorma"); }
    void SinLineas(bool apertura) override;
};

// The nutrition analysis: every line of the sheet, positions by tens, the
// column captions from the sheet's base quantity and serving.
class TqzPR051AN : public TqzPR051Base {
    Q_OBJECT
public:
    using TqzPR051Base::TqzPR051Base;
    void mfOnCreate() override;
    TkxDataComponent* dcCatalogo = nullptr;

protected:
    QString CampoIdentidad() const override { return QStringLiteral("Clave"); }
    void SinLineas(bool apertura) override;
    bool RenumerarAlBorrar() const override { return false; }
    void DespuesDeCargar() override;
};

// The sections: each fixes its group and its title.
class TqzPR051DE : public TqzPR051BaseTextos {
    Q_OBJECT
public:
    using TqzPR051BaseTextos::TqzPR051BaseTextos;

protected:
    int GrupoTextos() const override { return 0; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Descripción)"); }
};
class TqzPR051IN : public TqzPR051BaseTextos {
    Q_OBJECT
public:
    using TqzPR051BaseTextos::TqzPR051BaseTextos;

protected:
    int GrupoTextos() const override { return 1; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Ingredientes)"); }
};
class TqzPR051PP : public TqzPR051BaseTextos {
    Q_OBJECT
public:
    using TqzPR051BaseTextos::TqzPR051BaseTextos;

protected:
    int GrupoTextos() const override { return 2; }
    QString Titulo() const override { return QStringLiteral("Proceso Productivo"); }
};
class TqzPR051CL : public TqzPR051BaseTextos {
    Q_OBJECT
public:
    using TqzPR051BaseTextos::TqzPR051BaseTextos;

protected:
    int GrupoTextos() const override { return 3; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Claims)"); }
};
class TqzPR051GS : public TqzPR051BaseTextos {
    Q_OBJECT
public:
    using TqzPR051BaseTextos::TqzPR051BaseTextos;

protected:
    int GrupoTextos() const override { return 4; }
};
class TqzPR051CO : public TqzPR051BaseCaracteres {
    Q_OBJECT
public:
    using TqzPR051BaseCaracteres::TqzPR051BaseCaracteres;

protected:
    int GrupoCaracteres() const override { return 0; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Caracteres Organolépticos)"); }
};
class TqzPR051CF : public TqzPR051BaseCaracteres {
    Q_OBJECT
public:
    using TqzPR051BaseCaracteres::TqzPR051BaseCaracteres;

protected:
    int GrupoCaracteres() const override { return 1; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Caracteres Físico-Químicos)"); }
};
class TqzPR051CM : public TqzPR051BaseCaracteres {
    Q_OBJECT
public:
    using TqzPR051BaseCaracteres::TqzPR051BaseCaracteres;

protected:
    int GrupoCaracteres() const override { return 2; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Caracteres Microbiológicos)"); }
};
class TqzPR051UC : public TqzPR051BaseCaracteres {
    Q_OBJECT
public:
    using TqzPR051BaseCaracteres::TqzPR051BaseCaracteres;

protected:
    int GrupoCaracteres() const override { return 3; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Utilización y Conservación)"); }
};
class TqzPR051EN : public TqzPR051BaseCaracteres {
    Q_OBJECT
public:
    using TqzPR051BaseCaracteres::TqzPR051BaseCaracteres;

protected:
    int GrupoCaracteres() const override { return 4; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica - Envase"); }
};
class TqzPR051EM : public TqzPR051BaseCaracteres {
    Q_OBJECT
public:
    using TqzPR051BaseCaracteres::TqzPR051BaseCaracteres;

protected:
    int GrupoCaracteres() const override { return 5; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica - Embalajes"); }
};
class TqzPR051PA : public TqzPR051BaseCaracteres {
    Q_OBJECT
public:
    using TqzPR051BaseCaracteres::TqzPR051BaseCaracteres;

protected:
    int GrupoCaracteres() const override { return 6; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica - Paletización"); }
};
class TqzPR051IE : public TqzPR051BaseNormas {
    Q_OBJECT
public:
    using TqzPR051BaseNormas::TqzPR051BaseNormas;

protected:
    int GrupoNormas() const override { return 0; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Instrucciones de Etiquetado)"); }
};
class TqzPR051IC : public TqzPR051BaseNormas {
    Q_OBJECT
public:
    using TqzPR051BaseNormas::TqzPR051BaseNormas;

protected:
    int GrupoNormas() const override { return 1; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Instrucciones de Calidad)"); }
};
class TqzPR051ON : public TqzPR051BaseNormas {
    Q_OBJECT
public:
    using TqzPR051BaseNormas::TqzPR051BaseNormas;

protected:
    int GrupoNormas() const override { return 2; }
    QString Titulo() const override { return QStringLiteral("Ficha Técnica (Otras Normas)"); }
};

// The allergens: "Valor" is a yes/no column ("Contine": "no" or "SI").
class TqzPR051AL : public TqzPR051BaseCaracteres {
    Q_OBJECT
public:
    using TqzPR051BaseCaracteres::TqzPR051BaseCaracteres;
    void mfOnCreate() override;

protected:
    int GrupoCaracteres() const override { return 7; }
    QString Columnas() const override { return QStringLiteral("ClaveCaracter;Valor;Detalles;EstiloTexto"); }
};

} // namespace products
