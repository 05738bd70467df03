// Unit kxIncidences: the incidence list. Batch processes, imports and file
// generators do not stop at the first problem: they collect text lines,
// errors and warnings here and show the whole list at the end in one window
// (TkxIncidencesForm of the windows library, reached through a presenter so
// that the list itself needs no display).
#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>

// Kinds of an incidence.
inline constexpr uint8_t kxIncidenceText = 0;
inline constexpr uint8_t kxIncidenceError = 1;
inline constexpr uint8_t kxIncidenceWarning = 2;

class TkxIncidenceItem {
public:
    QString Text;     // the line to show
    uint8_t Kind = 0; // 0 text line, 1 error, 2 warning
};

class TkxIncidenceCollection {
public:
    TkxIncidenceCollection() = default;
    TkxIncidenceCollection(const TkxIncidenceCollection&) = delete;
    TkxIncidenceCollection& operator=(const TkxIncidenceCollection&) = delete;

    // Every item, text lines included, in the order added.
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxIncidenceItem& GetItem(int index);
    const TkxIncidenceItem& GetItem(int index) const;
    // Errors and warnings added since the last Clear.
    int ErrorCount() const { return m_errorCount; }
    int WarningCount() const { return m_warningCount; }

    // Removes every item and sets both counters to 0.
    void Clear();
    // Appends an item; kind 1 counts as an error, kind 2 as a warning, any
    // other kind in neither. The item stays where it is until Clear.
    TkxIncidenceItem& Add(const QString& text, uint8_t kind);

    // Shows the list in the incidences window, captioned "Incidencias".
    void Show() const;

private:
    std::deque<TkxIncidenceItem> m_items;
    int m_errorCount = 0;
    int m_warningCount = 0;
};

// Shows a list in the incidences window with a caption prefix (empty: none)
// and returns when the window closes. The windows library installs it; a
// program without windows shows nothing.
using TkxIncidencesPresenter = std::function<void(const TkxIncidenceCollection& list, const QString& captionPrefix)>;
TkxIncidencesPresenter& IncidencesPresenter();
