// The text of a document page design as the designer stores it, written
// band by band by the sales reports that ship a standard design: labels,
// data-bound texts and horizontal lines in detail, sub-detail and child
// bands of one report on an A4 page or a ticket roll.
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"

#include <QString>
#include <QStringList>

namespace sales {

class TDisenoInforme {
public:
    // The design's root object on an A4 page with 20 mm margins.
    explicit TDisenoInforme(const QString& nombre)
    {
        l << QStringLiteral("object %1: TkxDesignReport").arg(nombre) << QStringLiteral("  object Report: TkxQuickReport")
          << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20")
          << QStringLiteral("    Page.TopMargin = 20") << QStringLiteral("    Page.RightMargin = 20")
          << QStringLiteral("    Page.BottomMargin = 20");
    }
    // On a roll of paper `anchoMM` wide (a ticket printer's), with margins
    // of `margenMM`.
    TDisenoInforme(const QString& nombre, int anchoMM, int largoMM, int margenMM)
    {
        l << QStringLiteral("object %1: TkxDesignReport").arg(nombre) << QStringLiteral("  object Report: TkxQuickReport")
          << QStringLiteral("    Page.PaperSize = Custom") << QStringLiteral("    Page.Width = %1").arg(anchoMM)
          << QStringLiteral("    Page.Length = %1").arg(largoMM);
        for (const char* margen : {"Left", "Top", "Right", "Bottom"})
            l << QStringLiteral("    Page.%1Margin = %2").arg(QLatin1String(margen)).arg(margenMM);
    }

    // A detail band, one record a page.
    void Detalle(const QString& nombre, int height)
    {
        l << QStringLiteral("    object %1: TkxQRBand").arg(nombre) << QStringLiteral("      Height = %1").arg(height)
          << QStringLiteral("      BandType = rbDetail") << QStringLiteral("      ForceNewPage = True");
    }
    // A band printed once per record of the data set.
    void SubDetalle(const QString& nombre, int height, const QString& dataSet)
    {
        l << QStringLiteral("    object %1: TkxQRSubDetail").arg(nombre) << QStringLiteral("      Height = %1").arg(height)
          << QStringLiteral("      DataSet = ") + dataSet << QStringLiteral("      DataSetName = ") + Quoted(dataSet);
    }
    // A band after `padre`: always, or only when one of its data texts has
    // something to print.
    void Hija(const QString& nombre, int height, const QString& padre, bool siempre)
    {
        l << QStringLiteral("    object %1: TkxQRChildBand").arg(nombre) << QStringLiteral("      Height = %1").arg(height)
          << QStringLiteral("      ParentBand = ") + padre;
        if (siempre) l << QStringLiteral("      PrintIfEmpty = True");
    }
    void FinBanda() { l << QStringLiteral("    end"); }

    void Etiqueta(int x, int y, int w, int h, const QString& caption, bool bold = false, int height = 0, bool derecha = false)
    {
        l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++n);
        Posicion(x, y, w, h);
        l << QStringLiteral("        AutoSize = False");
        if (derecha) l << QStringLiteral("        Alignment = taRightJustify");
        l << QStringLiteral("        Caption = ") + Quoted(caption);
        Fuente(bold, height);
        l << QStringLiteral("      end");
    }
    void Campo(int x, int y, int w, int h, const QString& dataSet, const QString& field, bool derecha = false, bool bold = false,
               int height = 0)
    {
        l << QStringLiteral("      object qrDBText%1: TkxQRDBText").arg(++n);
        Posicion(x, y, w, h);
        l << QStringLiteral("        AutoSize = False");
        if (derecha) l << QStringLiteral("        Alignment = taRightJustify");
        l << QStringLiteral("        DataSet = ") + dataSet << QStringLiteral("        DataField = ") + Quoted(field)
          << QStringLiteral("        DataSetName = ") + Quoted(dataSet);
        Fuente(bold, height);
        l << QStringLiteral("      end");
    }
    void Linea(int x, int y, int w)
    {
        l << QStringLiteral("      object qrShape%1: TkxQRShape").arg(++n);
        Posicion(x, y, w, 2);
        l << QStringLiteral("        Shape = qrsHorLine") << QStringLiteral("      end");
    }

    QString Texto() const
    {
        QStringList t = l;
        t << QStringLiteral("  end") << QStringLiteral("end");
        return t.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }

private:
    static QString Quoted(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }
    void Posicion(int x, int y, int w, int h)
    {
        l << QStringLiteral("        Left = %1").arg(x) << QStringLiteral("        Top = %1").arg(y)
          << QStringLiteral("        Width = %1").arg(w) << QStringLiteral("        Height = %1").arg(h);
    }
    void Fuente(bool bold, int height)
    {
        if (height) l << QStringLiteral("        Font.Height = -%1").arg(height);
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
    }

    QStringList l;
    int n = 0;
};

// An amount into a field of a report's data set; with vacioSiCero a zero
// leaves it empty (a child band of it then prints nothing).
inline void PonerImporteInforme(TDataSet* ds, const QString& campo, Money valor, bool vacioSiCero)
{
    TField* f = ds->FieldByName(campo);
    if (vacioSiCero && valor.IsZero())
        f->Clear();
    else
        f->SetAsCurrency(valor);
}

} // namespace sales
