/*
 * Runs the search dialog, a single window shared by the searches that bind to it. Bind loads a
 * search's fields and settings into the controls; the two search buttons read the controls back,
 * record the text in the history and call FindFirst or FindNext. The outcome chooses the default
 * button, so pressing Enter repeatedly goes from the first match to the following ones and, after
 * a miss, back to the start. With no search bound the buttons only record the text. The free
 * functions at the end create, look up and close the shared window.
 */
#include "framework/windows/kxDBSeaF.h"

#include "framework/data/kxDataSet.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDBSear.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

// Becomes null by itself when the dialog is deleted, so the functions below never hand out a dead
// pointer.
QPointer<TkxDBSearchForm> g_form;

// The magnifying glass of the dialog (its picture and icon).
QPixmap SearchPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 60, 120), 3));
    painter.setBrush(QColor(200, 225, 255));
    painter.drawEllipse(QRectF(4, 4, 17, 17));
    painter.setPen(QPen(QColor(90, 60, 30), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(20, 20), QPointF(28, 28));
    return pixmap;
}

}  // namespace

// Puts the dialog 40 pixels right of and 60 below the owner's origin, or against the screen's edge
// where it would not fit.
QPoint kxSearchFormPosition(QPoint ownerOrigin, QSize dialogSize, const QRect& screen)
{
    int left = ownerOrigin.x() + 40;
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, an owner
    // at 1500 and a dialog 401 wide need 1941 pixels, more than 1920, so left becomes 1920 - 401 =
    // 1519.
    if (screen.right() + 1 < ownerOrigin.x() + dialogSize.width() + 40) left = screen.right() + 1 - dialogSize.width();
    int top = ownerOrigin.y() + 60;
    if (screen.bottom() + 1 < ownerOrigin.y() + dialogSize.height() + 40)
        top = screen.bottom() + 1 - dialogSize.height();
    return {left, top};
}

TkxDBSearchForm::TkxDBSearchForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Buscar"));
    // Enter in the text searches (the default button), as in every search box.
    SetEnterPressesDefault(this);
    // Changing the window flags hides a widget that is showing, so this belongs here, before the
    // first show.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(401, 340);
    setSizeGripEnabled(true);

    panTop = new QWidget(this);
    panTop->setGeometry(0, 0, 401, 110);
    ImgSearch = new QLabel(panTop);
    ImgSearch->setObjectName(QStringLiteral("ImgSearch"));
    ImgSearch->setPixmap(SearchPicture());
    ImgSearch->setGeometry(10, 10, 32, 32);
    setWindowIcon(QIcon(SearchPicture()));
    Label2 = new QLabel(QStringLiteral("&Texto:"), panTop);
    Label2->setGeometry(52, 8, 200, 16);
    cmbText = new QComboBox(panTop);
    cmbText->setObjectName(QStringLiteral("cmbText"));
    cmbText->setGeometry(52, 26, 242, 22);
    edtText = new QLineEdit(panTop);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setGeometry(52, 26, 222, 22);
    // The edit lies over the combo box and is 20 pixels narrower, which leaves only the drop-down
    // arrow visible: the two look like one field with a history. It must stay on top.
    edtText->raise();
    Label2->setBuddy(edtText);
    btnOk = new QPushButton(QStringLiteral("Primero"), panTop);
    btnOk->setGeometry(306, 8, 85, 25);
    btnNext = new QPushButton(QStringLiteral("&Siguiente"), panTop);
    btnNext->setGeometry(306, 38, 85, 25);
    Button1 = new QPushButton(QStringLiteral("Avanzado"), panTop);
    Button1->setGeometry(306, 68, 85, 25);
    Button1->hide();
    btnOk->setEnabled(false);
    btnNext->setEnabled(false);
    SetDefaultButton(btnOk);

    panBottom = new QWidget(this);
    panBottom->setGeometry(0, 110, 401, 230);
    Label1 = new QLabel(QStringLiteral("&En:"), panBottom);
    Label1->setGeometry(10, 8, 40, 16);
    cmbFields = new QComboBox(panBottom);
    cmbFields->setObjectName(QStringLiteral("cmbFields"));
    cmbFields->setGeometry(52, 6, 242, 22);
    Label1->setBuddy(cmbFields);
    gbxWatch = new QGroupBox(panBottom);
    gbxWatch->setGeometry(52, 34, 242, 110);
    rbtBeginning = new QRadioButton(QStringLiteral("&Comienzo de la columna"), gbxWatch);
    rbtBeginning->setGeometry(8, 8, 230, 20);
    rbtAnywhere = new QRadioButton(QStringLiteral("Cu&alquier parte de la columna"), gbxWatch);
    rbtAnywhere->setGeometry(8, 30, 230, 20);
    // The three radio buttons exclude each other because they share the group box as parent.
    rbtAnywhere->setChecked(true);
    rbtExact = new QRadioButton(QStringLiteral("Contenido Exact&o"), gbxWatch);
    rbtExact->setGeometry(8, 52, 230, 20);
    chkCaseInsensitive = new QCheckBox(QStringLiteral("&Mayúsculas y minúsculas"), gbxWatch);
    chkCaseInsensitive->setGeometry(8, 80, 230, 20);
    chkCaseInsensitive->setChecked(true);
    Label3 = new QLabel(QStringLiteral("NOTA: Si busca en campos númericos introduzca el texto igual a como aparece en "
                                       "la ventana, con sus puntos y comas correspondientes"),
                        panBottom);
    Label3->setWordWrap(true);
    Label3->setGeometry(10, 150, 284, 60);
    btnCancel = new QPushButton(QStringLiteral("Cerrar"), panBottom);
    btnCancel->setGeometry(306, 6, 85, 25);

    // The form's own columns until a search fills the list.
    cmbFields->addItem(QStringLiteral("Todas las columnas visibles"));
    cmbFields->addItem(QStringLiteral("Todas las columnas de la tabla"));
    cmbFields->setCurrentIndex(0);

    connect(btnOk, &QPushButton::clicked, this, &TkxDBSearchForm::btnOkClick);
    connect(btnNext, &QPushButton::clicked, this, &TkxDBSearchForm::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, &TkxDBSearchForm::btnCancelClick);
    connect(edtText, &QLineEdit::textChanged, this, &TkxDBSearchForm::edtTextChange);
    // The activated signal comes only from the user's choice, so index changes made by code do not
    // overwrite the text.
    connect(cmbText, qOverload<int>(&QComboBox::activated), this, &TkxDBSearchForm::cmbTextChange);
    edtText->installEventFilter(this);
    cmbText->installEventFilter(this);
    // While the list is open the keys go to its view and not to the combo box, so the view needs
    // the filter too.
    if (cmbText->view()) cmbText->view()->installEventFilter(this);
}

QStringList TkxDBSearchForm::History() const
{
    QStringList texts;
    for (int i = 0; i < cmbText->count(); ++i) texts.append(cmbText->itemText(i));
    return texts;
}

// Makes the dialog work for the given search, which must not be null, and replaces whatever the
// controls showed for the previous one.
void TkxDBSearchForm::Bind(TkxDBSearch* search)
{
    m_search = search;
    // The columns, sorted; the "all columns" entry (blank first) sorts first.
    struct TEntry {
        QString caption;
        TField* field;
    };
    QList<TEntry> entries;
    for (TField* field : search->OfferedFields())
        if (field) entries.append({field->DisplayLabel(), field});
    // The sort is stable: fields with equal captions keep the order in which the search offers
    // them.
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        return QString::localeAwareCompare(a.caption, b.caption) < 0;
    });
    cmbFields->clear();
    // Added at index 0 ahead of the sorted fields and without data, which SettingsFromDialog reads
    // back as no field.
    cmbFields->addItem(QStringLiteral(" (Todas las columnas) "));
    for (const TEntry& entry : entries)
        cmbFields->addItem(entry.caption, QVariant::fromValue(static_cast<QObject*>(entry.field)));
    // Index 0, all columns, stays chosen when the search names no field or one that is not
    // offered.
    int current = 0;
    if (!search->FieldName.isEmpty())
        for (int i = 1; i < cmbFields->count(); ++i) {
            auto* field = static_cast<TField*>(cmbFields->itemData(i).value<QObject*>());
            if (field && field->FieldName().compare(search->FieldName, Qt::CaseInsensitive) == 0) {
                current = i;
                break;
            }
        }
    cmbFields->setCurrentIndex(current);
    edtText->setText(search->Text);
    // setText signals only a real change, so the call is repeated here: binding with the same text
    // must still set the buttons' state.
    edtTextChange();
    rbtBeginning->setChecked(search->MatchMode == kxMatchBeginning);
    rbtExact->setChecked(search->MatchMode == kxMatchExact);
    // Any other mode value falls to this button, so exactly one of the three is switched on and
    // the group unchecks the rest.
    rbtAnywhere->setChecked(search->MatchMode != kxMatchBeginning && search->MatchMode != kxMatchExact);
    chkCaseInsensitive->setChecked(search->IgnoreCase);
}

// The position is worked out at each show, so a dialog the user dragged away returns to its owner
// when shown again.
void TkxDBSearchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TkxDBSearchForm::FormShow()
{
    QWidget* owner = m_search ? m_search->OwnerForm() : nullptr;
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // Without any screen an area of 1024 by 768 is assumed, so that the position can still be
    // computed.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    if (owner)
        move(kxSearchFormPosition(owner->mapToGlobal(QPoint(0, 0)), frameGeometry().size(), area));
    else
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void TkxDBSearchForm::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (!visible) return;
    // After the dialog's own focus handling, which would select the text.
    edtText->setFocus();
    // A single character stays unselected with the cursor behind it, so typing continues it: "a"
    // then "b" gives "ab". Longer text is selected, and the next character replaces it.
    if (edtText->text().size() == 1) {
        edtText->deselect();
        edtText->setCursorPosition(1);
    } else {
        edtText->selectAll();
    }
}

// Sets both flags each time, so the two search buttons are never the default together.
void TkxDBSearchForm::SetDefaultButton(QPushButton* button)
{
    btnOk->setDefault(button == btnOk);
    btnNext->setDefault(button == btnNext);
}

void TkxDBSearchForm::edtTextChange()
{
    const bool any = !edtText->text().isEmpty();
    btnOk->setEnabled(any);
    btnNext->setEnabled(any);
    // Changed text means a new search, so Enter starts again from the first match.
    if (any) SetDefaultButton(btnOk);
}

// The combo box holds the history itself: its items are read out, updated with the current text
// and put back.
void TkxDBSearchForm::AddToHistory()
{
    QStringList texts = History();
    kxAddSearchHistory(texts, edtText->text());
    const QSignalBlocker block(cmbText);
    cmbText->clear();
    cmbText->addItems(texts);
    // Filling an empty combo box selects its first item; -1 leaves no entry chosen.
    cmbText->setCurrentIndex(-1);
}

void TkxDBSearchForm::SettingsFromDialog(QString& fieldName, QString& text, bool& ignoreCase, int& mode) const
{
    // Entries without data give a null field and so an empty field name, which stands for all
    // columns.
    auto* field = static_cast<TField*>(cmbFields->currentData().value<QObject*>());
    fieldName = field ? field->FieldName() : QString();
    text = edtText->text();
    ignoreCase = chkCaseInsensitive->isChecked();
    mode = rbtBeginning->isChecked() ? kxMatchBeginning : rbtExact->isChecked() ? kxMatchExact : kxMatchAnywhere;
}

void TkxDBSearchForm::btnOkClick()
{
    AddToHistory();
    if (!m_search) return;
    QString fieldName, text;
    bool ignoreCase = true;
    int mode = kxMatchAnywhere;
    SettingsFromDialog(fieldName, text, ignoreCase, mode);
    // After a hit Enter goes on to the next match; a miss leaves the default button as it was.
    if (m_search->FindFirst(fieldName, text, ignoreCase, mode)) SetDefaultButton(btnNext);
}

void TkxDBSearchForm::btnNextClick()
{
    AddToHistory();
    if (!m_search) return;
    QString fieldName, text;
    bool ignoreCase = true;
    int mode = kxMatchAnywhere;
    SettingsFromDialog(fieldName, text, ignoreCase, mode);
    // After a miss Enter starts over with the first match.
    if (!m_search->FindNext(fieldName, text, ignoreCase, mode)) SetDefaultButton(btnOk);
}

void TkxDBSearchForm::btnCancelClick()
{
    close();
}

void TkxDBSearchForm::FocusText()
{
    edtText->setFocus();
    edtText->selectAll();
}

void TkxDBSearchForm::cmbTextChange(int index)
{
    if (index < 0) return;
    // This also runs edtTextChange, which enables the buttons and makes the first search the
    // default again.
    edtText->setText(cmbText->itemText(index));
    // While the list is still open the focus stays with it; eventFilter returns it to the edit
    // when Enter or Escape closes the list.
    if (!cmbText->view() || !cmbText->view()->isVisible()) FocusText();
}

bool TkxDBSearchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The edit covers the combo box and has the focus, so the usual shortcut for opening a
        // list is passed on by hand.
        if (watched == edtText && key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            cmbText->showPopup();
            return true;
        }
        if (watched == cmbText || (cmbText->view() && watched == cmbText->view())) {
            // Escape closes only the list. It is consumed here because the dialog would take it as
            // a request to close itself.
            if (key->key() == Qt::Key_Escape) {
                cmbText->hidePopup();
                FocusText();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The highlighted row is read before the list closes. With no highlight and no
                // current item the row is -1, and the text stays as it was.
                const int row = cmbText->view() && cmbText->view()->currentIndex().isValid()
                                    ? cmbText->view()->currentIndex().row()
                                    : cmbText->currentIndex();
                cmbText->hidePopup();
                // The key is consumed, so the combo box does not see this Enter and the text has
                // to be copied here.
                if (row >= 0) edtText->setText(cmbText->itemText(row));
                FocusText();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Creates the dialog on the first call, or again after it was deleted, so the result is never
// null.
TkxDBSearchForm* SearchForm()
{
    if (!g_form) g_form = new TkxDBSearchForm();
    return g_form;
}

// Returns null while no dialog exists, so asking does not create one.
TkxDBSearchForm* ExistingSearchForm()
{
    return g_form;
}

void CloseSearchForm()
{
    // The constructor does not ask for deletion on close, so closing only hides the dialog and its
    // history is there the next time.
    if (g_form) g_form->close();
}
