// Document counters (table Contadores): every numbered thing of the program
// takes its number from the counter row valid on its date for its kind and
// series. Numbers are texts: an optional prefix of capital letters followed
// by zero-padded digits (A000123).
//
// Drawing a number is safe when several programs share the table. Once the
// component holds the counter's row (from an earlier draw or select), a draw
// is one statement that writes the next number, worked out by the database
// from the row as it is, and returns it: the row stays locked for that
// statement only, so simultaneous draws queue for the shortest time. Any
// other draw (the first one, a counter to create, another row valid on the
// date, an error to raise) runs in one transaction that holds the counter's
// rows locked from its read to its write (the whole embedded database on
// SQLite). When a draw still meets a conflict (two programs create the same
// new counter, a lock wait longer than ConflictTimeLimit, a deadlock), it is
// repeated from the row as it now is, after a short random pause, until it
// succeeds or ConflictTimeLimit runs out.
#pragma once

#include "framework/data/kxDBComponent.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class TkxSmallintField;
class TkxStringField;
class TkxDateTimeField;

namespace masters {

// ------------------------------------------------------------ number texts

// A number text read into its parts: the leading capitals A to Z, the value
// of the digits 0 to 9 that follow them and the count of those digits.
struct TCounterNumber {
    QString Prefix;
    int64_t Number = 0;
    int Width = 0;
};

// Reads a number text; anything after the digits is ignored, a text without
// digits reads as number 0 of width 0. A digit run too long for a 64-bit
// number throws EConvertError.
TCounterNumber SplitCounterNumber(const QString& text);
// The prefix followed by the number right-aligned in the width with leading
// zeros; a number with more digits than the width is written whole. A
// negative number is written as 0.
QString ComposeCounterNumber(const QString& prefix, int64_t number, int width);
// The text with its number moved by step, same prefix and width. Decrement
// stops at 0.
QString IncrementCounterNumber(const QString& text, int step);
QString DecrementCounterNumber(const QString& text, int step);
// A typed number text as it is stored: empty stays empty, anything else is
// upper-cased, read and written back (a12 gives A12, a0012x gives A0012).
QString NormalizeCounterNumber(const QString& text);

// ------------------------------------------------------------ kinds and series

// The names of the counter kinds 0 to 50 (empty for the codes without one);
// the option texts of Codigo.
const QStringList& CounterKindNames();
// The name of a kind; empty for an unnamed or unknown code.
QString CounterKindName(int kind);
// "A" to "Z" for the series 1 to 26, empty for any other series.
QString CounterSeriesLetter(int series);
// The counter as messages name it: [Factura Ventas] for series 0,
// [Factura Ventas Serie "A"] for series 1.
QString CounterDescription(int kind, int series);

// ------------------------------------------------------------ the component

class TdcContadores : public TkxDataComponent {
public:
    TdcContadores(QObject* owner, TkxConnection* connection, const QString& name = QString());

    // Draws the next number of the counter of the kind and series valid on
    // the date (null: today) of the company (0: the current one) and returns
    // it. Creates the counter when the kind and series have no row at all
    // (its digits are initialTail when given). Returns an empty text when
    // series 0 has no valid counter; raises EkxException when another series
    // has none, or when checkChronology is set and the counter's last number
    // was given on a later date.
    QString GetNextNumber(uint8_t kind, int32_t series, QDate date = QDate(), bool checkChronology = false,
                          const QString& initialTail = QString(), int company = 0);
    // Gives the number back when it is still the last one given by the
    // counter valid on the date (taken as it is: a null date finds no
    // counter); true when it was given back.
    bool ReturnNumber(uint8_t kind, int32_t series, QDate date, const QString& number);
    // True when a counter of the kind and series is valid on the date (null: today).
    bool ExistsCounter(uint8_t kind, int32_t series, QDate date = QDate());
    // The counter of the kind and series valid on the date (of the current
    // company) takes the date as the date of its last number; nothing
    // happens when none is valid then.
    void SetLastUsedDate(uint8_t kind, int32_t series, const QDate& date);

    // Deferred draws, for a run that draws many numbers inside a
    // transaction of the caller's. The first draw of a counter in the run
    // locks the counter's rows and writes as usual; the draws that follow
    // count on in memory, and WriteDeferredDraws writes each counter's last
    // number once, before the caller commits. The rows stay locked until
    // then, so no other program draws from them meanwhile. Outside a
    // transaction, while changes are audited or while a customer's script
    // handles the post, every draw writes as usual. EndDeferredDraws ends
    // the mode and forgets what was not written (the caller rolls back).
    void BeginDeferredDraws();
    void WriteDeferredDraws();
    void EndDeferredDraws();

    // Milliseconds during which a draw that meets another program's change
    // of the same counter is repeated before the error reaches the caller.
    int ConflictTimeLimit = 60000;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void Validate() override;

private:
    // Selects the rows of the kind and series, newest start first, and moves
    // to the valid one; false when none is valid on the date.
    bool SelectCounter(uint8_t kind, int32_t series, const QDate& date, int company);
    bool LocateValidCounter(const QDate& date);
    QString DrawNumber(uint8_t kind, int32_t series, const QDate& date, bool checkChronology,
                       const QString& initialTail, int company);
    // The draw in one statement that writes the next number and returns it,
    // on the counter row the component holds (from its last draw or
    // select), while that row is the one valid on the date: the row is
    // locked for that statement only. Empty when the full draw must run
    // (no row held, another row valid now, the chronology broken, a number
    // that would not fit).
    std::optional<QString> DrawOnHeldCounter(uint8_t kind, int32_t series, const QDate& date, bool checkChronology,
                                             int company);
    TkxQuery* m_draw = nullptr;

    // A counter drawn in deferred mode: its rows, newest start first, as
    // the run has drawn them so far.
    struct TDeferredRow {
        QDateTime FechaInicio;
        bool Activo = false;
        QString UltimoUsado;
        QDateTime FechaUltUsado;
        int Incremento = 0;
        bool Written = true;
    };
    struct TDeferredCounter {
        int Company = 0;
        int Kind = 0;
        int Series = 0;
        std::vector<TDeferredRow> Rows;
    };
    bool m_deferred = false;
    std::vector<TDeferredCounter> m_deferredCounters;
    bool DeferringDraws();
    TDeferredCounter* DeferredCounter(int company, int kind, int series);
    // The next number from memory; empty when the draw must go to the
    // database (the counter not drawn yet in the run, no row valid on the
    // date, the chronology broken, a number that would not fit).
    std::optional<QString> DrawDeferred(uint8_t kind, int32_t series, const QDate& date, bool checkChronology,
                                        int company);
    // The counter as the run holds it, read and locked first when the run
    // has not drawn from it yet.
    TDeferredCounter& LoadDeferredCounter(uint8_t kind, int32_t series);
    // The counter's row valid on the date; null when none is.
    static TDeferredRow* DeferredValidRow(TDeferredCounter& counter, const QDate& date);
    // Keeps the rows the component holds after a draw as the counter's.
    void RememberCounterRows(int company, uint8_t kind, int32_t series);
    // Writes the counter's numbers drawn in memory and forgets the counter.
    void WriteDeferredCounter(const TDeferredCounter& counter);
    // Selects every row of the kind and series of the company (0: the
    // current one), newest start first.
    void SelectCounterRows(uint8_t kind, int32_t series, int company);
    bool GiveBack(uint8_t kind, int32_t series, const QDate& date, const QString& number);
    // Posts the pending edit; a failed post cancels it.
    void PostOrCancel();
    // Runs work in one transaction (or the caller's) in which the counter
    // rows it selects stay locked.
    template <class F>
    auto UnderCounterLock(F&& work) -> decltype(work());
    bool m_lockRows = false;

    TkxSmallintField* m_codigo = nullptr;
    TkxSmallintField* m_serie = nullptr;
    TkxDateTimeField* m_fechaInicio = nullptr;
    TkxStringField* m_ultimoUsado = nullptr;
    TkxDateTimeField* m_fechaUltUsado = nullptr;
    TkxSmallintField* m_incremento = nullptr;
    TkxSmallintField* m_activo = nullptr;
    TkxDateTimeField* m_actualizado = nullptr;
    TkxSmallintField* m_operador = nullptr;
};

} // namespace masters
