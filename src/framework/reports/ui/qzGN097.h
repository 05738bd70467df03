// "Diseño Documentos" (module GN097): the document print formats, one
// format (code and description) at a time with its designs, one per kind of
// document. A design is drawn in the page-report designer, loaded from or
// saved to a ".fmt" file, or copied from another format; all formats are
// exchanged as one XML file.
//
// A design the designer cannot read is reported and left as stored: the
// designer does not open on an empty report that would overwrite it.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TdcFormatosDocumentosCab;
class TdcFormatosDocumentosLin;
class TDataSource;
class TkxDBGrid;
class TkxDesignReport;

// One file dialog of the window: what it proposes; the answer is the chosen
// file, empty when cancelled.
struct TkxFormatFileRequest {
    bool Save = false;
    QString Folder;      // where it starts
    QString FileName;    // the proposed file, empty: none
    QString DefaultExt;  // "FMT", "XML"
    QString Filter;      // "Ficheros Formatos (*.fmt)|*.FMT"
    bool AskOverwrite = false;
};
using TkxFormatFileDialog = std::function<QString(const TkxFormatFileRequest&)>;
// Shows the request in a file dialog.
QString RunFormatFileDialog(const TkxFormatFileRequest& request, QWidget* parent);

// "Primero seleccione el documento que desea utilizar"
extern const QString kSelectDocumentFirst;
// "ATENCION: Todos los Reports actuales seran sustituidos. ¿Esta Seguro?"
extern const QString kReplaceAllFormatsQuestion;

// The data sets of the sample document of a document kind (0..8), owned by
// `owner`, that the formats designer binds a design to.
using TkxFormatSampleDataSets = std::function<QList<TDataSet*>(int kind, QObject* owner)>;
// The library of a kind of document registers its sample document when it
// joins the program (a later registration of the kind replaces it; an
// empty one removes it).
void RegisterFormatSampleDataSets(int kind, TkxFormatSampleDataSets dataSets);
// The sample data sets registered for the kind; empty when none is.
QList<TDataSet*> FormatSampleDataSets(int kind, QObject* owner);

class TqzGN097 : public TkxMFData {
    Q_OBJECT
public:
    using TkxMFData::TkxMFData;
    ~TqzGN097() override;

    void mfOnCreate() override;
    void OpenData() override;
    void Find() override;
    void ReloadData() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void DataChanged() override {}
    void Navigate(int kind) override;
    void FitToContent() override;

    // Shows the format of the code with its designs.
    void ShowFormat(const QString& code);
    // The designs of the current format, by kind.
    void LoadLines();

    // The "&Formato" operations; each starts by checking that the focus is
    // on the designs.
    void DesignFormat();
    void ImportFormatFile();
    void ExportFormatFile();
    void CopyFormatFrom();
    // The "&XML" operations.
    void ExportAllFormats();
    void ImportAllFormats();

    TdcFormatosDocumentosCab* dcCab = nullptr;
    TdcFormatosDocumentosLin* dcLin = nullptr;
    QAction* actDesignFormat = nullptr;
    QAction* actImportFormatFile = nullptr;
    QAction* actExportFormatFile = nullptr;
    QAction* actCopyFormatFrom = nullptr;
    QAction* actExportAll = nullptr;
    QAction* actImportAll = nullptr;
    // The designs of the format.
    TkxDBGrid* gridLines = nullptr;

    // The file dialogs (tests answer them here); empty: the real dialog.
    TkxFormatFileDialog FileDialog;
    // Whether the designs have the focus (tests set it); empty: the dataset
    // of the focused data control is the designs'.
    std::function<bool()> LinesSelected;
    // Runs the designer on the loaded design (tests draw here); empty: the
    // designer until it is closed.
    std::function<void(TkxDesignReport*)> RunDesigner;
    // The data sets of the sample document of a kind (0..8) that a design
    // binds to; empty: those the kind's library registered
    // (RegisterFormatSampleDataSets); none: the designer offers none.
    TkxFormatSampleDataSets SampleDataSets;
    // The host of the last design (nullptr before the first).
    TkxDesignReport* DesignHost() const { return m_design; }

private:
    bool CheckSelection();
    QString AskFile(TkxFormatFileRequest request);
    void DeleteLinesOfHeader();
    void EditLine();

    TdcFormatosDocumentosLin* m_model = nullptr;
    TdcFormatosDocumentosLin* m_deleting = nullptr;
    QPointer<TkxDesignReport> m_design;
    QObject* m_sample = nullptr;
    TDataSource* m_linesSource = nullptr;
};
