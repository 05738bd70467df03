#include "sales/ui/embalajesTotales_p.h"

#include <QLabel>
#include <QLocale>
#include <QStatusBar>

namespace sales {

namespace {

constexpr int kAnchoPanelUnidad = 120;
constexpr int kAnchoPanelTotal = 150;

QString TextoTotal(Money valor)
{
    QString s = valor.ToSqlText();
    s.replace(u'.', QLocale().decimalPoint());
    return s;
}

QList<QLabel*> Paneles(QStatusBar* bar)
{
    return bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void MostrarTotalesEmbalaje(QStatusBar* bar, const TTotalesEmbalaje& totales, int blancos)
{
    if (!bar) return;
    for (QLabel* panel : Paneles(bar)) {
        bar->removeWidget(panel);
        delete panel;
    }
    int i = 0;
    for (const TTotalEnbalaje& t : totales.Unidades) {
        auto* panel = new QLabel(t.Unidad + QStringLiteral(": ") + TextoTotal(t.Total), bar);
        panel->setObjectName(QStringLiteral("panUnidad%1").arg(i++));
        panel->setFixedWidth(kAnchoPanelUnidad);
        bar->addWidget(panel);
    }
    auto* total = new QLabel(QStringLiteral("TOTAL:   ") + TextoTotal(totales.Total) + QString(blancos, u' '), bar);
    total->setObjectName(QStringLiteral("panTotal"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The bar's room left by the other panels, and the gaps the bar keeps
    // between its panels: it follows every resize of the bar.
    total->setMinimumWidth(kAnchoPanelTotal);
    bar->addWidget(total, 1);
}

} // namespace sales
