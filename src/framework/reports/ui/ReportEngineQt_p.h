// The engine's colours, fonts and alignments as Qt's (private to the
// window library of the reports).
#pragma once

#include "framework/reports/ReportEngine.h"

#include <QColor>
#include <QFont>

namespace kxReportsQt {

inline QColor ToQColor(TReportColor c) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | c)); }

inline QFont ToQFont(const TReportFont& f)
{
    QFont font(f.Name);
    font.setPointSizeF(f.Size);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

inline Qt::Alignment HAlign(TReportAlignment a)
{
    switch (a) {
    case TReportAlignment::Right: return Qt::AlignRight;
    case TReportAlignment::Center: return Qt::AlignHCenter;
    case TReportAlignment::Left: break;
    }
    return Qt::AlignLeft;
}

} // namespace kxReportsQt
