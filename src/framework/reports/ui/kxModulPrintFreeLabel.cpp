/*
 * Puts a memo panel between the options sheet and the foot of a label window, and builds a sheet
 * with only the view row and the report's options. Run hands over to RunLabels. The memo's text is
 * not read here, so a descendant has to turn it into records before Run is reached.
 */
#include "framework/reports/ui/kxModulPrintFreeLabel.h"

#include "framework/reports/ui/kxDesignReport.h" // the report's design host
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxProcessGui.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TkxModulePrintFreeLabel::TkxModulePrintFreeLabel(QObject* caller, bool embedded) : TkxModuleLabelBase(caller, embedded)
{
    OptionSheet->SetCaptionWidth(160);
    // The selector by object name keeps the borders on this one panel; a bare border rule would
    // also reach its child widgets.
    DataSheetPanel->setStyleSheet(
        QStringLiteral("#panDataSheet1 { border-top: 1px solid gray; border-bottom: 1px solid silver; }"));
    EditablePanel = new QWidget(DesignPanel);
    EditablePanel->setObjectName(QStringLiteral("EditablePanel"));
    EditablePanel->setFixedHeight(169);
    // A plain child widget does not paint its Window colour unless this is set, and the grey below
    // would not show.
    EditablePanel->setAutoFillBackground(true);
    QPalette palette = EditablePanel->palette();
    palette.setColor(QPalette::Window, QColor(0xE9, 0xE9, 0xE9));
    EditablePanel->setPalette(palette);
    auto* layout = new QVBoxLayout(EditablePanel);
    layout->setContentsMargins(10, 10, 10, 10);
    lblMemoLabel = new QLabel(QStringLiteral("Texto en Etiqueta:"), EditablePanel);
    lblMemoLabel->setObjectName(QStringLiteral("lblMemoLabel"));
    MemoLabel = new QPlainTextEdit(EditablePanel);
    MemoLabel->setObjectName(QStringLiteral("MemoLabel"));
    MemoLabel->setFrameShape(QFrame::Box);
    lblMemoLabel->setBuddy(MemoLabel);
    layout->addWidget(lblMemoLabel);
    layout->addWidget(MemoLabel, 1);
    // At the bottom of the design area, above the foot panel.
    auto* design = static_cast<QVBoxLayout*>(DesignPanel->layout());
    // Inserting at the foot panel's index pushes the foot down one place: with the foot at 2, the
    // memo panel takes 2 and the foot becomes 3.
    design->insertWidget(design->indexOf(FootPanel), EditablePanel);
}

TkxModulePrintFreeLabel::~TkxModulePrintFreeLabel() = default;

void TkxModulePrintFreeLabel::BuildOptionsSheet()
{
    ApplyPresetFilters();
    AddViewRow();
    CollectRecords();
    ShowInputFieldsInSheet(OptionSheet, &Report()->Options);
}

void TkxModulePrintFreeLabel::ReadOptionsSheet() { ReadInputFieldsFromSheet(OptionSheet); }

void TkxModulePrintFreeLabel::Run() { RunLabels(false); }
