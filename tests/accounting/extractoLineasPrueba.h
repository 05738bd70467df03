// The lines of an account statement written by hand, as the statement
// holds them: the columns of its lines query plus Saldo (the balance after
// the line) and Contador; marker rows have no date, Numero 0 and their own
// Concepto and Documento. The tests of the statement's print and open items
// build them here, row by row, in the order the grid shows them.
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

// The more-lines marker's texts.
inline QString KxMarcadorConcepto() { return QStringLiteral("[F9] Más Lineas ") + QString(100, u'='); }
inline QString KxMarcadorDocumento() { return QString(100, u'='); }

class TmdLineasExtractoPrueba : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddSmallintField(QStringLiteral("Ejercicio"))->SetDisplayLabel(QStringLiteral("Ejercicio"));
        AddIntegerField(QStringLiteral("Numero"))->SetDisplayLabel(QStringLiteral("Asiento"));
        AddDateTimeField(QStringLiteral("Fecha"))->SetDisplayLabel(QStringLiteral("Fecha"));
        AddStringField(QStringLiteral("Comentario"), 100);
        AddSmallintField(QStringLiteral("CreadoPor"));
        AddIntegerField(QStringLiteral("Linea"));
        AddStringField(QStringLiteral("Cuenta"), 12);
        AddStringField(QStringLiteral("Concepto"), 200)->SetDisplayLabel(QStringLiteral("Concepto"));
        AddStringField(QStringLiteral("Documento"), 100)->SetDisplayLabel(QStringLiteral("Documento"));
        AddStringField(QStringLiteral("Signo"), 1);
        AddBCDField(QStringLiteral("Importe"));
        for (const char* n : {"Debe", "Haber"}) {
            TField* f = AddBCDField(QLatin1String(n));
            f->SetDisplayFormat(QStringLiteral("#,##0.00##;; "));
            f->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        AddStringField(QStringLiteral("Centro"), 10);
        AddSmallintField(QStringLiteral("Punteo"))->SetDisplayWidth(5);
        AddDateTimeField(QStringLiteral("FechaValor"));
        AddSmallintField(QStringLiteral("FacturaLibro"));
        AddIntegerField(QStringLiteral("FacturaNumero"));
        AddStringField(QStringLiteral("Proyecto"), 10);
        AddStringField(QStringLiteral("LibreClave1"), 20);
        AddSmallintField(QStringLiteral("Tipo"));
        TField* saldo = AddBCDField(QStringLiteral("Saldo"));
        saldo->SetDisplayFormat(QStringLiteral("#,##0.00##;;"));
        saldo->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AddIntegerField(QStringLiteral("Contador"));
    }
};

// One row: a null date makes a marker row (Numero 0, no amounts). Debe and
// Haber as texts ("" for none); Documento nullptr for a null document.
struct TKxLineaExtracto {
    QDate Fecha;
    const char* Documento;
    const char* Debe;
    const char* Haber;
    const char* Saldo;
    int Punteo = 0;
    const char* Concepto = nullptr;
};

// An amount written "1234.5".
inline Money KxImporte(const char* texto) { return Money::FromSqlText(QString::fromLatin1(texto)).value_or(Money()); }

inline void KxAnadirLineaExtracto(TDataSet* ds, const TKxLineaExtracto& l, int linea)
{
    ds->Append();
    const auto set = [&](const char* campo, const Variant& v) { ds->FieldByName(QLatin1String(campo))->SetValue(v); };
    if (l.Fecha.isValid()) {
        set("Ejercicio", Variant(l.Fecha.year()));
        set("Numero", Variant(linea));
        set("Fecha", Variant(QDateTime(l.Fecha, QTime(0, 0))));
        set("Linea", Variant(10000));
        set("Cuenta", Variant(QStringLiteral("43000001")));
        set("Tipo", Variant(1));
        set("Punteo", Variant(l.Punteo));
        const bool debe = l.Debe && *l.Debe;
        set("Signo", Variant(debe ? QStringLiteral("D") : QStringLiteral("H")));
        const char* importe = debe ? l.Debe : l.Haber;
        if (importe && *importe) set("Importe", Variant(KxImporte(importe)));
        if (debe) set("Debe", Variant(KxImporte(l.Debe)));
        if (l.Haber && *l.Haber) set("Haber", Variant(KxImporte(l.Haber)));
    } else {
        set("Numero", Variant(0));
    }
    if (l.Concepto) set("Concepto", Variant(QString::fromUtf8(l.Concepto)));
    else if (l.Fecha.isValid()) set("Concepto", Variant(QStringLiteral("Linea %1").arg(linea)));
    if (l.Documento) set("Documento", Variant(QString::fromUtf8(l.Documento)));
    if (l.Saldo && *l.Saldo) set("Saldo", Variant(KxImporte(l.Saldo)));
    ds->Post();
}

// A dataset of the rows in the order given (the grid's order: the oldest
// first); Contador counts down to 1 at the last row, as the statement
// numbers its rows newest first.
inline TDataSet* KxLineasExtracto(QObject* owner, const QList<TKxLineaExtracto>& lineas)
{
    auto* dc = CreateMemoryDataComponent<TmdLineasExtractoPrueba>(owner, QStringLiteral("DSExtractoLin"));
    TDataSet* ds = dc->DataSet();
    ds->Open();
    int n = 0;
    for (const TKxLineaExtracto& l : lineas) {
        ++n;
        KxAnadirLineaExtracto(ds, l, n);
        ds->Edit();
        ds->FieldByName(QStringLiteral("Contador"))->SetAsInteger(lineas.size() - n + 1);
        ds->Post();
    }
    ds->First();
    return ds;
}
