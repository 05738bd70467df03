// Single-line texts drawn as QPainter::drawText(rect, flags, text) draws
// them, each text's layout kept for its next paint. A grid paints the same
// cell texts again and again (the row left when a line is added, the rows
// moved into sight), and drawText lays each one out and shapes its glyphs
// anew every time. A text drawn here is laid out once for its font and
// then only drawn; what needs more than one plain line (wrapping, tabs,
// mnemonics, line breaks, decorated fonts, right-to-left painting) goes to
// drawText as it is.
#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>

class QPainter;
class QRect;
class QTextLayout;

class TkxTextLayouts {
public:
    // At most `capacity` layouts are kept; when full, the half used longest
    // ago goes.
    explicit TkxTextLayouts(int capacity = 1024);
    ~TkxTextLayouts();
    TkxTextLayouts(const TkxTextLayouts&) = delete;
    TkxTextLayouts& operator=(const TkxTextLayouts&) = delete;

    // As painter->drawText(rect, flags, text).
    void DrawText(QPainter* painter, const QRect& rect, int flags, const QString& text);
    // How many layouts are kept, and how many of the texts drawn were laid
    // out again (for the tests).
    int Kept() const { return int(m_layouts.size()); }
    int LaidOut() const { return m_laidOut; }

private:
    struct TLayout;
    bool Plain(QPainter* painter, int flags, const QString& text) const;
    const TLayout& Layout(QPainter* painter, const QString& text);
    QHash<QString, std::shared_ptr<TLayout>> m_layouts;
    int m_capacity;
    int m_laidOut = 0;
    quint64 m_turn = 0;
    // The last font drawn with and its part of the key: written out once,
    // not for every text.
    QFont m_font;
    int m_dpi = -1;
    QString m_fontKey;
};
