// The report functions that page-report expressions call: amounts and
// dates in words (Castellano and Català), a column of a declared table
// looked up by key, a date-time formatter and the absolute value. Each is a
// plain function over evaluated arguments (Variants) that gives one result;
// an expression evaluator finds them by name in ReportFunctions().
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TkxConnection;

// ---------------------------------------------------------------- in words

// The amount in words, in capitals: language 1 Castellano, 2 Català; gender
// 1 masculine, 2 feminine. The amount is taken to the cent first (1.996 is
// "DOS"), the cents follow "CON"/"AMB" in the same gender, and a negative
// amount begins with "MENOS". An amount beyond ±999 999 999 999.99, a
// language or a gender other than 1 or 2 stop the operation (EStop) with a
// message that says why.
QString Numero2Letras(Money value, int language, int gender);
// The same for a floating value (not a number stops the operation too).
QString Numero2Letras(double value, int language, int gender);

// ------------------------------------------------------------- functions

// What a report function gives: a value (integer, float, string or Boolean,
// as the Variant holds it) or an error with its text.
struct TkxReportResult {
    Variant Value;
    bool IsError = false;
    QString ErrorText;

    static TkxReportResult Error(const QString& text = QStringLiteral("Error"))
    {
        TkxReportResult r;
        r.IsError = true;
        r.ErrorText = text;
        return r;
    }
};

using TkxReportFunctionCall = std::function<TkxReportResult(const VariantList& args)>;

// One function of the library: the class that implements it, its name in
// expressions, the description the expression editor shows, the vendor and
// the argument descriptor.
struct TkxReportFunctionEntry {
    QString ClassName;
    QString Name;
    QString Description;
    QString Vendor;
    QString Arguments;
    TkxReportFunctionCall Call;
};

// The program's report functions, in their order of registration:
// kxNumberToText, kxDateToText, kxGetField, kxFormatDateTime, ABS.
class TkxReportFunctions {
public:
    // `connection` gives the connection on which kxGetField reads; without
    // it, kxGetField opens on first use a connection of its own with the
    // settings of the main connection and keeps it until it is freed.
    explicit TkxReportFunctions(std::function<TkxConnection*()> connection = {});
    ~TkxReportFunctions();
    TkxReportFunctions(const TkxReportFunctions&) = delete;
    TkxReportFunctions& operator=(const TkxReportFunctions&) = delete;

    const QList<TkxReportFunctionEntry>& Entries() const { return m_entries; }
    // The function of that name (letter case ignored); nullptr when none.
    const TkxReportFunctionEntry* Find(const QString& name) const;
    // Calls the function of that name; an error result when there is none.
    TkxReportResult Call(const QString& name, const VariantList& args) const;

private:
    TkxReportResult GetField(const VariantList& args);
    TkxConnection* GetFieldConnection();

    QList<TkxReportFunctionEntry> m_entries;
    std::function<TkxConnection*()> m_connectionSource;
    std::unique_ptr<TkxConnection> m_ownConnection;
};

// The process-wide report functions (made on first use).
TkxReportFunctions& ReportFunctions();

// The single functions, for evaluators and tests.
TkxReportResult ReportNumberToText(const VariantList& args);
TkxReportResult ReportDateToText(const VariantList& args);
TkxReportResult ReportFormatDateTime(const VariantList& args);
TkxReportResult ReportAbs(const VariantList& args);
// kxGetField on a given connection: the table and the columns must be
// declared by a registered library; the key value is bound.
TkxReportResult ReportGetField(TkxConnection& connection, const VariantList& args);
