/*
 * Writes a form design as text, one property per line, and stores it for a window that lacks one.
 * DisenoConPaneles computes the layout from the number of fields and panels; AsegurarDiseno takes
 * a finished text and does the storing.
 */
#include "products/ui/kxDisenosVariantes.h"

#include "framework/data/kxDCForms.h"

namespace products {

QString DisenoConPaneles(const QString& className, const QString& dataSource, const QList<QPair<QString, QString>>& fields,
                         const QStringList& docked)
{
    // Three fields and three panels give a width of 3 * 208 + 8 = 632, panels from 12 + 72 + 8 =
    // 92 down and a height of 352. With two panels the sum is 424, so the minimum width of 560
    // holds.
    const int panelWidth = 200, gap = 8;
    const int width = std::max(560, static_cast<int>(docked.size()) * (panelWidth + gap) + gap);
    const int top = 12 + static_cast<int>(fields.size()) * 24 + 8;
    const int height = top + 260;
    QStringList l;
    l << QStringLiteral("object %1_Form: TkxDesignDBForm").arg(className) << QStringLiteral("  Width = %1").arg(width)
      << QStringLiteral("  Height = %1").arg(height) << QStringLiteral("  object DesignerArea: TPanel")
      << QStringLiteral("    Align = alClient");
    int y = 12;
    for (int i = 0; i < fields.size(); ++i) {
        // A quote inside the caption is doubled, or it would end the quoted text early. The
        // replacement works on a copy, so the caller's list keeps its captions.
        l << QStringLiteral("    object kxLabel%1: TkxLabel").arg(i + 1) << QStringLiteral("      Left = 10")
          << QStringLiteral("      Top = %1").arg(y + 2) << QStringLiteral("      Width = 130")
          << QStringLiteral("      Caption = '%1:'").arg(QString(fields[i].second).replace(u'\'', QStringLiteral("''")))
          << QStringLiteral("    end");
        l << QStringLiteral("    object %1: TkxDBEdit").arg(fields[i].first) << QStringLiteral("      Left = 150")
          << QStringLiteral("      Top = %1").arg(y) << QStringLiteral("      Width = 220") << QStringLiteral("      Height = 19")
          << QStringLiteral("      TabOrder = %1").arg(i) << QStringLiteral("      DataSource = ") + dataSource
          << QStringLiteral("      DataField = '%1'").arg(fields[i].first) << QStringLiteral("    end");
        y += 24;
    }
    for (int i = 0; i < docked.size(); ++i) {
        l << QStringLiteral("    object Panel%1: TkxDockPanel").arg(i + 1)
          << QStringLiteral("      Left = %1").arg(gap + i * (panelWidth + gap)) << QStringLiteral("      Top = %1").arg(top)
          << QStringLiteral("      Width = %1").arg(panelWidth) << QStringLiteral("      Height = 240")
          << QStringLiteral("      Module = '%1'").arg(docked[i]) << QStringLiteral("    end");
    }
    l << QStringLiteral("  end") << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void AsegurarDiseno(TkxConnection* connection, const QString& className, const QString& design)
{
    TkxDCFormStore store(connection);
    TkxDCFormStore::Design stored;
    // The read and the write must name the same form and number; if they differed, the check would
    // miss what was stored and the design would be written again on the next call.
    if (store.ReadDesign(className, QStringLiteral("Form"), 1, stored) && !stored.Object.trimmed().isEmpty()) return;
    store.WriteDesign(className, QStringLiteral("Form"), design, 1);
}

} // namespace products
