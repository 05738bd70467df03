// The stage of the line entry tests of quotes and orders (documentosDbTest.h)
// with a fresh component on a stored document and its lines, and numbers
// typed into a line as the grid types them.
#pragma once

#include "documentosDbTest.h"

class DocumentosLineasDbTest : public DocumentosDbTest {
protected:
    // A fresh component of the kind on the stored document, its lines
    // loaded, on a new line.
    void LineaNuevaEn(int tipo, const char* numero)
    {
        comp.reset();
        const Variant doc(QString::fromLatin1(numero));
        Componente(tipo).Cab()->SelectByPK(VarArrayOf({Variant(tipo), doc}));
        comp->Lin()->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                                 VarArrayOf({Variant(tipo), doc}),
                                 VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        comp->Lin()->Append();
    }
    // Types a number into a line field.
    void Teclear(const char* campo, const char* valor) { L(campo)->SetAsFloat(QString::fromLatin1(valor).toDouble()); }
    // A line field as plain decimal text ("0.8998", "-5").
    QString Texto4(const char* campo) { return L(campo)->AsCurrency().ToSqlText(); }
};
