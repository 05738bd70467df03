// What the label reports over an area's table share: the label design of
// one text that the program ships, the copies a label sheet prints (its
// option "Copias", 1 to 100, anything else 1), the address label sheet, and
// the quick label's report, which prints the text the user edited beside
// the record of its key.
#pragma once

#include "framework/reports/ui/kxQueryPageReport.h"

#include <functional>

class TkxDataComponent;
class TkxMemoryDataComponent;

// A label design of one text of a memory data set (its field) over the
// label, as the program ships them.
QString KxLabelTextDesign(const char* name, const char* dataSet, const char* field);

// The copies asked: 1 to 100, anything else 1.
int KxLabelCopies(int copies);
// The option "Copias" brought to KxLabelCopies (and written back).
int KxLabelCopiesOption(TkxQueryPageReport& report);
// The option "Copias" brought to KxLabelCopies and given to every selected
// record to print.
void KxApplyLabelCopies(TkxQueryPageReport& report);

// The quick label: the memory data set "Calculados" (TextoEtiqueta, "Texto
// Etiqueta") holds the text of the first record to print, beside the record
// of the source read by its key (an integer code); a record gone is
// skipped.
class TkxFreeLabelTextReport : public TkxQueryLabelPageReport {
    Q_OBJECT
public:
    TkxFreeLabelTextReport(QObject* owner, const QString& reportName, const char* designName);
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TkxMemoryDataComponent* dcCalculados = nullptr;

protected:
    // The record's component, a source whose `keyField` identifies the
    // records to print.
    void SetSource(TkxDataComponent* source, const QString& table, const QString& keyField);

private:
    TkxDataComponent* m_source = nullptr;
};

// A label sheet of addresses: the records of the source by their key (an
// integer code), "Copias" (default 1), and per record the memory data set
// "Direcciones" with its postal and fiscal address blocks (255 characters
// each, and a third text field when the sheet names one) beside the
// source's record; a record gone is skipped.
class TkxAddressLabelsReport : public TkxQueryLabelPageReport {
    Q_OBJECT
public:
    // `extraField`: the third text field of "Direcciones" (35 characters).
    explicit TkxAddressLabelsReport(QObject* owner, const QString& extraField = QString());

    void AfterCollectRecords() override { PrepareOutput(); }
    void PrepareOutput() override { KxApplyLabelCopies(*this); }
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TkxMemoryDataComponent* dcDirecciones = nullptr;

protected:
    // The record's component, ordered and identified by `keyField`, and
    // what gives its postal and fiscal blocks once it is read.
    void SetSource(TkxDataComponent* source, const QString& table, const QString& keyField,
                   std::function<void(QString& postal, QString& fiscal)> blocks);

private:
    TkxDataComponent* m_source = nullptr;
    std::function<void(QString&, QString&)> m_blocks;
};
