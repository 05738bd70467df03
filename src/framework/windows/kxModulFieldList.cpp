/*
 * Lists the fields of one dataset as rows of a property sheet. The constructor lays out the sheet
 * and ties it to the form's own data source; SetDataSet then swaps the dataset, empties the sheet,
 * rebinds the source and fills the rows. The dataset belongs to someone else, so a connection to
 * its destroyed signal clears what still refers to it.
 */
#include "framework/windows/kxModulFieldList.h"

#include "framework/data/kxDataSource.h"
#include "framework/windows/kxDSheet.h"

#include <QAction>
#include <QVBoxLayout>

TkxModuleFieldList::TkxModuleFieldList(QObject* caller, bool embedded)
    : TkxModuleDBForm(caller, embedded), m_source(new TDataSource(this))
{
    resize(336, 313);
    m_source->setObjectName(QStringLiteral("dsPV"));
    BottomBar()->show();
    auto* panel = new QWidget(ClientArea());
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xE9, 0xE9, 0xE9));
    panel->setPalette(pal);
    auto* clientLayout = new QVBoxLayout(ClientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sheet = new TkxDataSheet(panel);
    m_sheet->setObjectName(QStringLiteral("DataSheet"));
    m_sheet->SetFixedFont(font());
    m_sheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    m_sheet->setFrameShape(QFrame::NoFrame);
    m_sheet->SetDataSource(m_source);
    layout->addWidget(m_sheet);
}

TkxModuleFieldList::~TkxModuleFieldList()
{
    // The handler uses members that are gone before the QObject destructor would drop the
    // connection, so it is cut here.
    QObject::disconnect(m_destroyed);
}

void TkxModuleFieldList::PrepareShow()
{
    TkxModuleDBForm::PrepareShow();
    // Set after the base has run, so that these states stand; an action may be null.
    for (QAction* a : {actNew, actSave, actDelete})
        if (a) a->setEnabled(false);
    for (QAction* a : {actSaveAndClose, actZoom, actRefresh})
        if (a) a->setEnabled(true);
}

void TkxModuleFieldList::SetDataSet(TDataSet* dataSet)
{
    // The former set's connection goes first, or its later destruction would empty the list of the
    // new set.
    QObject::disconnect(m_destroyed);
    m_dataSet = dataSet;
    if (dataSet)
        m_destroyed = QObject::connect(dataSet, &QObject::destroyed, this, [this] {
            // The set is going: the list empties instead of reading it.
            m_dataSet = nullptr;
            m_sheet->Clear();
            m_source->SetDataSet(nullptr);
        });
    m_sheet->Clear();
    m_source->SetDataSet(dataSet);
    if (dataSet) BuildFieldRows();
}

void TkxModuleFieldList::BuildFieldRows()
{
    if (!m_dataSet) return;
    m_sheet->BeginUpdate();
    try {
        for (TField* field : m_dataSet->Fields()) {
            if (!field->Visible()) continue;
            TkxDataSheetNode* node = m_sheet->Add(field->DisplayLabel(), field->FieldName(), ntString);
            node->SetField(field);
        }
    } catch (...) {
        // BeginUpdate needs its EndUpdate even when adding a row fails; the error then goes on to
        // the caller.
        m_sheet->EndUpdate();
        throw;
    }
    m_sheet->EndUpdate();
}
