// What the prints of commercial documents share, sales' and purchases'
// alike: the text of a page design written band by band as the designer
// stores it (the standard designs the program ships), an amount put into a
// report's field, the design of the chosen format, and the print options
// window of one document (print, preview, PDF signed or e-mailed).
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/ui/kxModulOptions.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

class TkxConnection;
class TkxQueryPageReport;

namespace documents {

// The text of a document page design: labels, data-bound texts and
// horizontal lines in detail, sub-detail and child bands of one report on
// an A4 page or a ticket roll.
// A column of a design: its caption, the field under it, where it stands
// and whether it is right-aligned.
struct TColumnaDiseno {
    const char* Titulo;
    const char* Campo;
    int Left, Width;
    bool Derecha;
};

// The columns of a VAT breakdown: base, VAT %, VAT quota, surcharge % and
// surcharge quota (their fields as the sales breakdown names them).
inline constexpr TColumnaDiseno kColumnasIVA[] = {
    {"Base Imponible", "Base", 210, 130, true}, {"% IVA", "PorcIVA", 340, 60, true}, {"Cuota IVA", "CuotaIVA", 400, 90, true},
    {"% RE", "PorcRE", 490, 60, true},          {"Cuota RE", "CuotaRE", 550, 90, true},
};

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

    // The captions of the lines' columns at `y` over a rule, the end of
    // the band, then the sub-detail "Lineas" over `lin` with each column's
    // field.
    void ColumnasLineas(int y, const QString& lin, std::initializer_list<TColumnaDiseno> columnas)
    {
        for (const TColumnaDiseno& c : columnas)
            Etiqueta(c.Left, y, c.Width, 18, QString::fromUtf8(c.Titulo), true, 0, c.Derecha);
        Linea(0, y + 18, 640);
        FinBanda();
        SubDetalle(QStringLiteral("Lineas"), 18, lin);
        for (const TColumnaDiseno& c : columnas)
            Campo(c.Left, 0, c.Width, 18, lin, QString::fromLatin1(c.Campo), c.Derecha);
        FinBanda();
    }
    // "Pie", printed once after the lines over `dataSet`: a rule, the
    // caption and the field `campo` under the amounts.
    void Pie(const QString& dataSet, const QString& titulo, const QString& campo)
    {
        SubDetalle(QStringLiteral("Pie"), 30, dataSet);
        Linea(0, 2, 640);
        Etiqueta(400, 8, 150, 18, titulo, true);
        Campo(550, 8, 90, 18, dataSet, campo, true, true);
        FinBanda();
    }
    // The captions of the VAT breakdown after "Pie" ("TitulosIVA") over
    // their rule.
    void TitulosIVA()
    {
        Hija(QStringLiteral("TitulosIVA"), 34, QStringLiteral("Pie"), true);
        for (const TColumnaDiseno& c : kColumnasIVA) Etiqueta(c.Left, 14, c.Width, 18, QString::fromUtf8(c.Titulo), true, 0, true);
        Linea(210, 32, 430);
        FinBanda();
    }
    // One row of the VAT breakdown per record of `dataSet` ("Desglose").
    void DesgloseIVA(const QString& dataSet)
    {
        SubDetalle(QStringLiteral("Desglose"), 18, dataSet);
        for (const TColumnaDiseno& c : kColumnasIVA) Campo(c.Left, 0, c.Width, 18, dataSet, QString::fromLatin1(c.Campo), true);
        FinBanda();
    }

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

// The design of the format `formato` for a document report of the class
// `claseDiseno`: the report's stored design of that name, else the design
// of the document format for the kind, else the program's `programa`. An
// empty format: the program's.
void CargarDisenoDocumento(TkxQueryPageReport& informe, TkxConnection* connection, const QString& claseDiseno,
                           const QString& formato, TDocumentKind kind, const QString& programa);

// The print options of one document, "Formato" its one row (a document
// format, default "Estandard"). SetDocumento takes the document's series,
// party (customer or supplier) and number (or the link value [series,
// party, number] when the window opens) and proposes the party's print
// format, e-mail address and language; the buttons print (on the chosen
// printer, the copies of the kind proposed), preview, or preview and then
// write the PDF named by the document word, number and company, signed or
// e-mailed as asked. The window closes with OK after a run.
class TqzImprimirDocumento : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;

    void SetDocumento(int serie, int parte, const QString& numero);
    // Creates the report once; gives it the format and the number; no
    // printer chosen.
    void PrepararInforme();

    QString Formato() const;
    const QString& Numero() const { return m_numero; }

    // What tells the windows apart.
    virtual QString Titulo() const = 0;
    virtual QString PalabraDocumento() const = 0; // "Pedido", "Presupuesto": the PDF's name
    virtual QString TipoDocumentoPDF() const = 0; // "PedidoV", "PresupuestoC"
    virtual int CopiasDocumento() const = 0;      // the company's copies of the kind
    // The kind of document the e-mail's subject names; PalabraDocumento.
    virtual QString AsuntoDocumento() const { return PalabraDocumento(); }

protected:
    // The party's print format for the series, e-mail address and language,
    // into the "Formato" row (SetFormato), EmailAddress, Language and the
    // e-mail lookup of the PDF options.
    virtual void LeerParte(int serie, int parte) = 0;
    virtual TkxQueryPageReport* CrearInforme() = 0;
    // The document's number and the format, into the report.
    virtual void PrepararDocumento(TkxQueryPageReport* informe, const QString& formato, const QString& numero) = 0;
    void SetFormato(const QString& formato);
    // The report, once made (owned by the window).
    TkxQueryPageReport* InformeDocumento() const { return m_informe; }

private:
    TkxQueryPageReport* m_informe = nullptr;
    QString m_numero;
};

} // namespace documents
