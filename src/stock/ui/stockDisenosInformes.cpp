/*
 * Builds the text of a report design line by line in one string list. The constructor writes the
 * form and page header, Banda opens a band, Rotulo and Dato put items in the open band, and Texto
 * closes what is open and joins the lines. Banda has to come before the items, since they are
 * nested by position only and nothing checks it.
 */
#include "stock/ui/stockDisenosInformes.h"

namespace stock {

namespace {

// Inner quotes are doubled so that the literal does not end early: D'or becomes 'D''or'.
QString Entre(const QString& t) { return u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\''; }

} // namespace

TDisenoPagina::TDisenoPagina(const QString& nombre)
{
    m_l << QStringLiteral("object %1_Form: TkxDesignReport").arg(nombre) << QStringLiteral("  object Report: TkxQuickReport")
        << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20") << QStringLiteral("    Page.TopMargin = 20")
        << QStringLiteral("    Page.RightMargin = 20") << QStringLiteral("    Page.BottomMargin = 20");
}

void TDisenoPagina::Banda(const QString& nombre, int alto, const QString& dataSet)
{
    // A band stays open for the items that follow; it is closed here by the next band, or by Texto
    // for the last one.
    if (m_banda) m_l << QStringLiteral("    end");
    m_banda = true;
    if (dataSet.isEmpty()) {
        m_l << QStringLiteral("    object %1: TkxQRBand").arg(nombre) << QStringLiteral("      Height = %1").arg(alto)
            << QStringLiteral("      BandType = rbDetail") << QStringLiteral("      ForceNewPage = True");
    } else {
        m_l << QStringLiteral("    object %1: TkxQRSubDetail").arg(nombre) << QStringLiteral("      Height = %1").arg(alto)
            << QStringLiteral("      DataSet = ") + dataSet << QStringLiteral("      DataSetName = ") + Entre(dataSet);
    }
}

void TDisenoPagina::Caja(int x, int y, int ancho)
{
    // Leaves the object open: the caller adds its own properties and the closing "end".
    m_l << QStringLiteral("        Left = %1").arg(x) << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(ancho)
        << QStringLiteral("        Height = 18") << QStringLiteral("        AutoSize = False");
}

void TDisenoPagina::Rotulo(int x, int y, int ancho, const QString& texto)
{
    // Labels and data texts share one counter, so a label followed by a field gives qrLabel1 and
    // qrDBText2.
    m_l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++m_n);
    Caja(x, y, ancho);
    m_l << QStringLiteral("        Caption = ") + Entre(texto) << QStringLiteral("        Font.Style = [fsBold]") << QStringLiteral("      end");
}

void TDisenoPagina::Dato(int x, int y, int ancho, const QString& dataSet, const QString& campo)
{
    m_l << QStringLiteral("      object qrDBText%1: TkxQRDBText").arg(++m_n);
    Caja(x, y, ancho);
    m_l << QStringLiteral("        DataSet = ") + dataSet << QStringLiteral("        DataField = ") + Entre(campo)
        << QStringLiteral("        DataSetName = ") + Entre(dataSet) << QStringLiteral("      end");
}

QString TDisenoPagina::Texto(const QStringList& dataSets)
{
    // The closing lines go on a copy, so m_l keeps its open band and Texto can be called again.
    QStringList l = m_l;
    if (m_banda) l << QStringLiteral("    end");
    l << QStringLiteral("  end");
    for (const QString& ds : dataSets) l << QStringLiteral("  object %1: TkxDesignDataSet").arg(ds) << QStringLiteral("  end");
    l << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace stock
