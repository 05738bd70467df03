// The pictures of a technical sheet (PR051I and its three kinds): one JPEG
// file of each kind in the sheet revision's folder of linked files
// ("Productos\<code>\Ficha Tecnica\<revision>"). The link component is the
// host's sheet (shared) or else a sheet of the window's own selected by the
// link key (CodProducto;Revision). The picture is read on opening and on
// every move of the sheet. Outside "Edición" the picture can be neither
// deleted nor pasted over; saving and copying it out stay free.
#pragma once

#include "framework/windows/kxModulVinculoJPG.h"

#include <QPointer>

class TDataSet;

namespace products {

class TdcProductosFichaTecnica;

class TqzPR051I : public TkxFormVinculoJPG {
    Q_OBJECT
public:
    using TkxFormVinculoJPG::TkxFormVinculoJPG;
    ~TqzPR051I() override;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;
    QString ImageFileName() const override { return QStringLiteral("Imagen.jpg"); }
    bool CanDeleteImage() override { return EnEdicion(); }
    bool CanReplaceImage() override { return EnEdicion(); }

    // The sheet is in "Edición".
    bool EnEdicion() const;

    TdcProductosFichaTecnica* dcFichaTecnica = nullptr;

protected:
    virtual QString Titulo() const { return QStringLiteral("Imagen Ficha Técnica"); }

private:
    void Mostrar();
    QPointer<TDataSet> m_escuchado;
    int m_listener = 0;
    bool m_propio = false;
    bool m_abierta = false;
};

class TqzPR051IL : public TqzPR051I {
    Q_OBJECT
public:
    using TqzPR051I::TqzPR051I;
    QString ImageFileName() const override { return QStringLiteral("Logo.jpg"); }
};

class TqzPR051IP : public TqzPR051I {
    Q_OBJECT
public:
    using TqzPR051I::TqzPR051I;
    QString ImageFileName() const override { return QStringLiteral("EsquemaPaletizacion.jpg"); }

protected:
    QString Titulo() const override { return QStringLiteral("Imagen Esquema Paletizacion Ficha Técnica"); }
};

class TqzPR051IIN : public TqzPR051I {
    Q_OBJECT
public:
    using TqzPR051I::TqzPR051I;
    QString ImageFileName() const override { return QStringLiteral("InformacionNutricional.jpg"); }

protected:
    QString Titulo() const override { return QStringLiteral("Imagen Información Nutricional Ficha Técnica"); }
};

} // namespace products
